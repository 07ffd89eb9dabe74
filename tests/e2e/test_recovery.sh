#!/usr/bin/env bash
# Unsaved typing survives the program's end: SIGTERM writes the recovery copies before the program
# exits, and a kill -9 a few seconds after typing finds them written already. The next start offers
# them in one dialog, centred on the main window; Recover (Return) brings the document back with its
# file name, and Save writes exactly the bytes that were typed. Discard deletes the copies.
# Usage: test_recovery.sh /path/to/scrivlet
. "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"

START="$E2E_TMP/start"
mkdir -p "$START"
PAGE="$START/page.htm"
printf '<p>old</p>\r\n' >"$PAGE"
printf '[Options]\nBlankFile=0\n\n[MRU]\nCount=1\nMRU0=%s\n' "$PAGE" >"$START/scrivlet.ini"
RECOVERY="$XDG_STATE_HOME/scrivlet/recovery"

copies() { find "$RECOVERY" -name '*.rec' 2>/dev/null | wc -l; }

# Waits for the recovery dialog: a second window captioned exactly "Scrivlet".
wait_dialog() {
    local i
    for ((i = 0; i < 100; i++)); do
        [ "$(xdotool search --all --onlyvisible --pid "$E2E_APP_PID" --name '^Scrivlet$' 2>/dev/null | wc -l)" -ge 1 ] &&
            [ "$(xdotool search --all --onlyvisible --pid "$E2E_APP_PID" --name '^Scrivlet' 2>/dev/null | wc -l)" -ge 2 ] &&
            return 0
        sleep 0.1
    done
    return 1
}

# Succeeds when the program's smallest window (the dialog) stands centred on its largest (the main
# window), within a window frame's width; the main window may still be taking its maximized size.
dialog_centred() {
    local i id main_cx main_cy dialog_cx dialog_cy largest smallest area WINDOW X Y WIDTH HEIGHT SCREEN
    for ((i = 0; i < 30; i++)); do
        largest=0
        smallest=
        for id in $(xdotool search --all --onlyvisible --pid "$E2E_APP_PID" --name '^Scrivlet' 2>/dev/null); do
            eval "$(xdotool getwindowgeometry --shell "$id")"
            area=$((WIDTH * HEIGHT))
            if [ "$area" -gt "$largest" ]; then
                largest=$area
                main_cx=$((X + WIDTH / 2))
                main_cy=$((Y + HEIGHT / 2))
            fi
            if [ -z "$smallest" ] || [ "$area" -lt "$smallest" ]; then
                smallest=$area
                dialog_cx=$((X + WIDTH / 2))
                dialog_cy=$((Y + HEIGHT / 2))
            fi
        done
        if [ -n "$smallest" ] && [ "$smallest" -lt "$largest" ] &&
            [ $((main_cx - dialog_cx)) -le 30 ] && [ $((dialog_cx - main_cx)) -le 30 ] &&
            [ $((main_cy - dialog_cy)) -le 30 ] && [ $((dialog_cy - main_cy)) -le 30 ]; then
            return 0
        fi
        sleep 0.1
    done
    echo "  dialog centre $dialog_cx,$dialog_cy, main window centre $main_cx,$main_cy"
    return 1
}

start() {
    if ! e2e_start_app "$START"; then
        e2e_fail "main window appears" "$(cat "$E2E_TMP/app.log")"
        e2e_finish
        exit 1
    fi
    sleep 0.5
}

# recover_and_save EXPECTED_FILE LABEL: answers the dialog with Return, saves, compares the bytes.
recover_and_save() {
    if wait_dialog; then e2e_pass "$2: the next start offers the document"; else e2e_fail "$2: the next start offers the document"; fi
    e2e_check "$2: the offer stands centred on the main window" dialog_centred
    e2e_key Return
    sleep 0.5
    # Save goes straight to the page (an untitled document would ask for a name): the name came back.
    e2e_key ctrl+s
    sleep 0.5
    if cmp -s "$1" "$PAGE"; then e2e_pass "$2: Save writes the exact bytes"; else
        e2e_fail "$2: Save writes the exact bytes"; e2e_show_bytes "$1" "$PAGE"; fi
    e2e_check "$2: the old copies are gone after recovery and save" test "$(copies)" -eq 0
}

# SIGTERM right after typing: the copy is written on the way out.
start
e2e_key alt+f
e2e_key 1
sleep 0.5
e2e_type Hello
kill -TERM "$E2E_APP_PID"
if e2e_wait_exit 10; then e2e_pass "SIGTERM ends the program"; else e2e_fail "SIGTERM ends the program"; fi
e2e_check "SIGTERM left one recovery copy" test "$(copies)" -eq 1
printf 'Hello<p>old</p>\r\n' >"$E2E_TMP/expected1"
start
recover_and_save "$E2E_TMP/expected1" "after SIGTERM"

# kill -9 a few seconds after typing: the copy was written when the typing paused.
e2e_key ctrl+End
e2e_type World
sleep 5
kill -9 "$E2E_APP_PID"
e2e_wait_exit 10
e2e_check "kill -9 after a pause left one recovery copy" test "$(copies)" -eq 1
printf 'Hello<p>old</p>\r\nWorld' >"$E2E_TMP/expected2"
start
recover_and_save "$E2E_TMP/expected2" "after kill -9"

# Discard deletes the copies; the next start asks nothing.
e2e_key ctrl+End
e2e_type Gone
sleep 5
kill -9 "$E2E_APP_PID"
e2e_wait_exit 10
start
if wait_dialog; then e2e_pass "the dialog is offered again"; else e2e_fail "the dialog is offered again"; fi
e2e_key alt+d
sleep 0.5
e2e_check "Discard deletes the copies" test "$(copies)" -eq 0
e2e_check "Discard leaves the file as saved" cmp -s "$E2E_TMP/expected2" "$PAGE"
kill -TERM "$E2E_APP_PID"
e2e_wait_exit 10
start
sleep 1
e2e_check "nothing to recover: no dialog" test "$(xdotool search --all --onlyvisible --pid "$E2E_APP_PID" --name '^Scrivlet' 2>/dev/null | wc -l)" -eq 1

e2e_finish
