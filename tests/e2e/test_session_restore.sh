#!/usr/bin/env bash
# "Reopen the documents of the last session": on, the documents open when the main window closed come
# back at the next start, each with its caret and the one in front again in front, a file deleted
# meanwhile named in one message; off (an older settings file), a start opens none of them and the
# settings file gains nothing.
# Usage: test_session_restore.sh /path/to/scrivlet
. "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"

start() {
    if ! e2e_start_app "$@"; then
        e2e_fail "main window appears" "$(cat "$E2E_TMP/app.log")"
        e2e_finish
        exit 1
    fi
    sleep 1
    xdotool windowactivate --sync "$E2E_WIN" 2>/dev/null
    sleep 0.3
}
quit() {
    e2e_key ctrl+q
    e2e_check "$1: the program ends with nothing to ask" e2e_wait_exit 10
}

# On.
ON="$E2E_TMP/on"
mkdir -p "$ON"
printf '[Options]\nBlankFile=1\nReopenSession=1\n' >"$ON/scrivlet.ini"
for n in a b c; do printf '<p>%s</p>' "$n" >"$ON/$n.htm"; done
start "$ON" a.htm b.htm c.htm
# c is in front; the next window is a, whose caret goes to the end of its line.
e2e_key ctrl+F6 End
quit "on, first run"
e2e_check "on: closing records the session in the settings file" grep -q '^\[Session\]' "$ON/scrivlet.ini"

rm "$ON/b.htm"
start "$ON"
if wait_other_window; then
    e2e_pass "on: the deleted file is named in a message"
    xdotool windowactivate --sync "$(other_windows | head -n1)" 2>/dev/null
    e2e_key Return
else
    e2e_fail "on: the deleted file is named in a message"
fi
sleep 0.5
xdotool windowactivate --sync "$E2E_WIN" 2>/dev/null
e2e_type x
e2e_key ctrl+s
e2e_check "on: the document in front comes back in front, its caret where it was" saved_as "$ON/a.htm" '<p>a</p>x'
# Closing it shows the other document of the session, its caret at the start.
e2e_key ctrl+w
e2e_type y
e2e_key ctrl+s
e2e_check "on: the other document comes back too" saved_as "$ON/c.htm" 'y<p>c</p>'
# With both closed nothing is left to type into: had a start-up document been made besides them, it
# would take the "q" and Ctrl+Q would ask about it.
e2e_key ctrl+w
e2e_type q
quit "on, second run, no start-up document besides them"

# Off: an older settings file without the key.
OFF="$E2E_TMP/off"
mkdir -p "$OFF"
printf '[Options]\nBlankFile=0\n' >"$OFF/scrivlet.ini"
printf '<p>a</p>' >"$OFF/a.htm"
start "$OFF" a.htm
quit "off, first run"
start "$OFF"
e2e_type z
e2e_key ctrl+s
sleep 0.5
e2e_check "off: the file of the last run does not open again" test "$(cat "$OFF/a.htm")" = '<p>a</p>'
quit "off, second run"
e2e_check "off: the settings file gains neither the option nor a session" \
    test -z "$(grep -e '^ReopenSession' -e '^\[Session\]' "$OFF/scrivlet.ini")"

e2e_finish
