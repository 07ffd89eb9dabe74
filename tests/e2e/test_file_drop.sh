#!/usr/bin/env bash
# A file dragged from another program and dropped on the real program's main window, over X's
# drag-and-drop protocol: it opens as a document, as File > Open would; typing and Ctrl+S save it,
# and the settings file lists it as the most recent file. Dropped on the start-up document's editor
# and on the empty document area alike.
# Usage: test_file_drop.sh /path/to/scrivlet /path/to/e2e_dragsource
. "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
DRAG_SOURCE=${2:-}
if [ -z "$DRAG_SOURCE" ] || [ ! -x "$DRAG_SOURCE" ]; then
    echo "usage: $0 /path/to/scrivlet /path/to/e2e_dragsource" >&2
    exit 2
fi

# drop_on WHAT BLANKFILE [KEYS]: starts the program in a fresh folder with the start-up document
# option BLANKFILE, sends KEYS, drops a file on the middle of its main window and checks that it opens.
drop_on() {
    local what=$1 blank=$2 keys=${3:-}
    START="$E2E_TMP/$blank${keys:+-closed}"
    mkdir -p "$START/files"
    INI="$START/scrivlet.ini"
    printf '[Options]\nBlankFile=%s\n' "$blank" >"$INI"
    DROPPED="$START/files/dropped.htm"
    printf '<p>d</p>' >"$DROPPED"

    if ! e2e_start_app "$START"; then
        e2e_fail "$what: main window appears" "$(cat "$E2E_TMP/app.log")"
        return
    fi
    if [ -n "$keys" ]; then
        sleep 0.5
        e2e_key $keys
    fi

    "$DRAG_SOURCE" "$DROPPED" >"$E2E_TMP/drag.log" 2>&1 &
    DRAG_PID=$!
    E2E_PIDS+=("$DRAG_PID")
    DRAG_WIN=$(timeout 10 xdotool search --all --sync --onlyvisible --pid "$DRAG_PID" --name '^drag source$' 2>/dev/null | head -n1)
    if [ -z "$DRAG_WIN" ]; then
        e2e_fail "$what: the drag source appears" "$(cat "$E2E_TMP/drag.log")"
        return
    fi
    sleep 0.5

    read -r from_x from_y < <(centre "$DRAG_WIN")
    read -r to_x to_y < <(centre "$E2E_WIN")
    e2e_log "$what: dragging from $from_x,$from_y to $to_x,$to_y"

    # A press on the source starts the drag; the moves in small steps, with pauses, let the two
    # programs exchange their drag-and-drop messages before the release drops the file.
    xdotool mousemove --sync "$from_x" "$from_y"
    sleep 0.3
    xdotool mousedown 1
    sleep 0.3
    for step in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove "$((from_x + (to_x - from_x) * step / 10))" "$((from_y + (to_y - from_y) * step / 10))"
        sleep 0.2
    done
    xdotool mousemove "$((to_x + 5))" "$((to_y + 5))"
    sleep 0.3
    xdotool mouseup 1

    for i in $(seq 50); do grep -q dropped "$E2E_TMP/drag.log" && break; sleep 0.1; done
    e2e_check "$what: the drop reaches the main window" grep -qx 'dropped' "$E2E_TMP/drag.log"

    # The dropped file is the active document: typing goes into it, Ctrl+S writes it back.
    sleep 0.5
    xdotool windowactivate --sync "$E2E_WIN" 2>/dev/null
    sleep 0.3
    e2e_type x
    e2e_key ctrl+s
    for i in $(seq 50); do [ "$(cat "$DROPPED")" = 'x<p>d</p>' ] && break; sleep 0.1; done
    if [ "$(cat "$DROPPED")" = 'x<p>d</p>' ]; then
        e2e_pass "$what: the dropped file opens: typing and Ctrl+S save into it"
    else
        printf 'x<p>d</p>' >"$E2E_TMP/expected"
        e2e_fail "$what: the dropped file opens: typing and Ctrl+S save into it" "$(e2e_show_bytes "$E2E_TMP/expected" "$DROPPED")"
    fi

    e2e_key ctrl+q
    e2e_check "$what: the program ends with nothing to ask" e2e_wait_exit 10
    e2e_check "$what: recent file 1 is the dropped file" ini_has "MRU0=$DROPPED"
    kill "$DRAG_PID" 2>/dev/null
    wait "$DRAG_PID" 2>/dev/null
}

# Prints the centre of a window as "X Y".
centre() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$((X + WIDTH / 2)) $((Y + HEIGHT / 2))"
}
ini_has() { tr -d '\r' <"$INI" | grep -qx "$1"; }

drop_on "on the start-up document" 1
drop_on "on the empty document area" 0
drop_on "on the document area after its last document closed" 1 ctrl+w

e2e_finish
