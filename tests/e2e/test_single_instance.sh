#!/usr/bin/env bash
# One editor per user and display: a later start hands its files to the running editor, which opens
# them and comes to the front, and ends with status 0 (also when opening them asks or shows progress); "--new-instance" runs a program of its own; a
# socket left by a killed program does not block a start; two starts at the same moment end in one
# editor holding both files. The window's class is the one the desktop entry names, so task bars
# group the window under the launcher.
# Usage: test_single_instance.sh /path/to/scrivlet /path/to/org.scrivlet.Scrivlet.desktop
. "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
DESKTOP_ENTRY=${2:-}
[ -f "$DESKTOP_ENTRY" ] || { echo "usage: $0 /path/to/scrivlet /path/to/desktop-entry" >&2; exit 2; }

export XDG_RUNTIME_DIR="$E2E_TMP/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"
START="$E2E_TMP/start"
OTHER="$E2E_TMP/other"
mkdir -p "$START" "$OTHER"
INI="$START/scrivlet.ini"
printf '[Options]\nBlankFile=0\n' >"$INI" # no start-up document: Ctrl+Q ends with nothing to ask
for n in one two three four; do printf '<p>%s</p>' "$n" >"$OTHER/$n.htm"; done

# later DIR ARG...: runs a later start from DIR; sets LATER_STATUS (124: it did not end in 10 s).
later() {
    local dir=$1 began ended
    shift
    began=$(date +%s%N)
    (cd "$dir" && timeout 10 "$E2E_BIN" "$@" >>"$E2E_TMP/later.log" 2>&1)
    LATER_STATUS=$?
    ended=$(date +%s%N)
    e2e_log "later start $* ended with $LATER_STATUS after $(((ended - began) / 1000000)) ms"
}
is_active() {
    local i
    for i in $(seq 50); do [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return 0; sleep 0.1; done
    return 1
}
ini_has() { tr -d '\r' <"$INI" | grep -qx "$1"; }

if ! e2e_start_app "$START"; then
    e2e_fail "main window appears" "$(cat "$E2E_TMP/app.log")"
    e2e_finish
    exit 1
fi
e2e_pass "main window appears"
FIRST_PID=$E2E_APP_PID
wm_class=$(xprop -id "$E2E_WIN" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
entry_class=$(sed -n 's/^StartupWMClass=//p' "$DESKTOP_ENTRY")
e2e_log "WM_CLASS class \"$wm_class\", desktop entry StartupWMClass \"$entry_class\""
e2e_check "the window's class is the desktop entry's StartupWMClass" test -n "$wm_class" -a "$wm_class" = "$entry_class"
e2e_check "the socket is in the runtime folder" test -S "$XDG_RUNTIME_DIR/scrivlet-_${DISPLAY#:}"

# A later start with a relative file name, from another folder, while the editor is minimized.
xdotool windowminimize --sync "$E2E_WIN" 2>/dev/null
later "$OTHER" one.htm
e2e_check "a start with a file ends with status 0" test "$LATER_STATUS" -eq 0
e2e_check "the running editor comes to the front, active" is_active "$E2E_WIN"
e2e_type x
e2e_key ctrl+s
e2e_check "the file opened in the running editor: typing and Ctrl+S save into it" saved_as "$OTHER/one.htm" 'x<p>one</p>'

# A later start with no file only brings the editor back.
xdotool windowminimize --sync "$E2E_WIN" 2>/dev/null
later "$OTHER"
e2e_check "a start without files ends with status 0" test "$LATER_STATUS" -eq 0
e2e_check "a start without files activates the running editor" is_active "$E2E_WIN"

# Files whose opening shows a message or progress, handed over while the editor runs: the start ends
# at once, and the editor lives on and opens them, whenever the start's connection goes.
printf '<meta charset="utf-8"><p>caf\xe9</p>' >"$OTHER/mixed.htm" # not all the charset it declares
mkfifo "$OTHER/pipe.htm"
yes '<p>A line of a large page.</p>' | head -c 100000000 >"$OTHER/large.htm"
for file in mixed.htm pipe.htm /dev/zero; do
    later "$OTHER" "$file"
    e2e_check "handing over $file ends the start with status 0" test "$LATER_STATUS" -eq 0
    e2e_check "the editor shows what opening $file says" wait_other_window 20
    e2e_check "the editor lives on while $file asks" kill -0 "$FIRST_PID"
    e2e_key Return
    e2e_check "the message of $file goes" e2e_wait_gone_other 10
    if [ "$file" = mixed.htm ]; then
        e2e_type m
        e2e_key ctrl+s
        e2e_check "$file opened as its bytes and saves back with the key typed" \
            saved_as "$OTHER/mixed.htm" "$(printf 'm<meta charset="utf-8"><p>caf\xe9</p>')"
    fi
done
later "$OTHER" large.htm
e2e_check "handing over a 100 MB page ends the start with status 0" test "$LATER_STATUS" -eq 0
# Its progress shows after half a second, unless the load is done by then: typed before it ends, the
# key would go to the progress window.
wait_other_window 3 || true
e2e_check "its progress ends and the editor lives on" e2e_wait_gone_other 60
e2e_check "the editor lives on after the 100 MB page" kill -0 "$FIRST_PID"
e2e_type z
e2e_key ctrl+s
e2e_check "the 100 MB page opened: the key typed is saved into it" saved_as_start "$OTHER/large.htm" 'z<p>A'

# An independent program on request.
(cd "$OTHER" && exec "$E2E_BIN" --new-instance two.htm >"$E2E_TMP/own.log" 2>&1) &
OWN_PID=$!
E2E_PIDS+=("$OWN_PID")
OWN_WIN=$(timeout 20 xdotool search --all --sync --onlyvisible --pid "$OWN_PID" --name '^Scrivlet' 2>/dev/null | head -n1)
e2e_check "--new-instance starts a program of its own" test -n "$OWN_WIN"
kill "$OWN_PID" 2>/dev/null
wait "$OWN_PID" 2>/dev/null

# The editor is killed: its socket stays behind, and the next start becomes the editor all the same.
kill -9 "$FIRST_PID"
wait "$FIRST_PID" 2>/dev/null
e2e_check "a killed editor leaves its socket" test -S "$XDG_RUNTIME_DIR/scrivlet-_${DISPLAY#:}"
if e2e_start_app "$OTHER" two.htm; then
    e2e_pass "a stale socket does not block a start"
    sleep 0.5
    xdotool windowactivate --sync "$E2E_WIN" 2>/dev/null
    e2e_type y
    e2e_key ctrl+s
    e2e_check "the start's own file opens" saved_as "$OTHER/two.htm" 'y<p>two</p>'
    e2e_key ctrl+q
    e2e_check "the editor ends" e2e_wait_exit 10
else
    e2e_fail "a stale socket does not block a start" "$(cat "$E2E_TMP/app.log")"
fi

# Two starts at the same moment, from the start folder: one editor remains with both files.
(cd "$START" && exec "$E2E_BIN" "$OTHER/three.htm" >"$E2E_TMP/race1.log" 2>&1) &
RACE1=$!
(cd "$START" && exec "$E2E_BIN" "$OTHER/four.htm" >"$E2E_TMP/race2.log" 2>&1) &
RACE2=$!
E2E_PIDS+=("$RACE1" "$RACE2")
ended=
for i in $(seq 200); do
    if ! kill -0 "$RACE1" 2>/dev/null; then ended=$RACE1; E2E_APP_PID=$RACE2; break; fi
    if ! kill -0 "$RACE2" 2>/dev/null; then ended=$RACE2; E2E_APP_PID=$RACE1; break; fi
    sleep 0.1
done
if [ -n "$ended" ]; then
    wait "$ended"
    e2e_check "of two starts at the same moment one hands over and ends with status 0" test $? -eq 0
    E2E_WIN=$(e2e_wait_window '^Scrivlet' 20)
    e2e_check "the other is the editor" test -n "$E2E_WIN"
    sleep 1
    xdotool windowactivate --sync "$E2E_WIN" 2>/dev/null
    e2e_key ctrl+q
    e2e_check "the editor ends with nothing to ask" e2e_wait_exit 10
    # Both files went through the one editor: its recent list holds them, in either order.
    recent=$(tr -d '\r' <"$INI" | sed -n 's/^MRU[01]=//p' | sort | tr '\n' ' ')
    e2e_check "both files opened in the one editor" test "$recent" = "$OTHER/four.htm $OTHER/three.htm "
else
    e2e_fail "of two starts at the same moment one hands over and ends"
fi

e2e_finish
