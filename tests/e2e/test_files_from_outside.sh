#!/usr/bin/env bash
# The real program started with files on its command line: each opens in a document window of its
# own (a relative name from the start folder, a missing one with the read message), no start-up
# document besides them; typing and Ctrl+S save the file in front, Ctrl+W closes documents, Ctrl+Q
# ends the program, and the settings file lists the files as recent ones.
# Usage: test_files_from_outside.sh /path/to/scrivlet
. "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"

START="$E2E_TMP/start"
mkdir -p "$START/sub"
INI="$START/scrivlet.ini"
printf '[Options]\nBlankFile=1\n' >"$INI" # files given: no start-up document all the same
printf '<p>a</p>' >"$START/a.htm"
printf '<p>b</p>' >"$START/sub/b.htm"


no_other_window() {
    local i
    for ((i = 0; i < ${1:-10} * 10; i++)); do
        [ -z "$(other_windows)" ] && return 0
        sleep 0.1
    done
    return 1
}

# The missing file first: its message comes before the others open.
if ! e2e_start_app "$START" gone.htm a.htm "$START/sub/b.htm"; then
    e2e_fail "main window appears" "$(cat "$E2E_TMP/app.log")"
    e2e_finish
    exit 1
fi
e2e_pass "main window appears"
# The main window is the widest of the program's windows (the message box may be up already).
widest=0
for w in $(xdotool search --all --onlyvisible --pid "$E2E_APP_PID" --name '^Scrivlet' 2>/dev/null); do
    width=$(xdotool getwindowgeometry --shell "$w" | sed -n 's/^WIDTH=//p')
    if [ "${width:-0}" -gt "$widest" ]; then widest=$width; E2E_WIN=$w; fi
done

if wait_other_window 10; then
    e2e_pass "a missing file on the command line gives the read message"
    xdotool windowactivate --sync "$(other_windows | head -n1)" 2>/dev/null
    e2e_key Return
    e2e_check "the message closes" no_other_window 10
else
    e2e_fail "a missing file on the command line gives the read message"
fi
sleep 1
xdotool windowactivate --sync "$E2E_WIN" 2>/dev/null
sleep 0.3

# The last file named is in front: typing goes into it, Ctrl+S writes it back.
e2e_type x
e2e_key ctrl+s
for i in $(seq 50); do [ "$(cat "$START/sub/b.htm")" = 'x<p>b</p>' ] && break; sleep 0.1; done
if [ "$(cat "$START/sub/b.htm")" = 'x<p>b</p>' ]; then
    e2e_pass "Ctrl+S saves the typed text into the file named last"
else
    e2e_fail "Ctrl+S saves the typed text into the file named last" "$(od -c "$START/sub/b.htm")"
fi
e2e_check "the file named by a relative path is untouched" test "$(cat "$START/a.htm")" = '<p>a</p>'

# Three documents, none modified: three Ctrl+W close them without a question. Had a start-up
# document been made too, it would take the typed "q", and Ctrl+Q would ask about it.
e2e_key ctrl+w ctrl+w ctrl+w
e2e_type q
e2e_key ctrl+q
if e2e_wait_exit 10; then
    e2e_pass "Ctrl+Q ends the program with nothing to ask: no start-up document besides the files"
else
    e2e_fail "Ctrl+Q ends the program with nothing to ask: no start-up document besides the files"
    [ -n "$(other_windows)" ] && e2e_key n
fi

# The recent files: the one named last on top, each as an absolute path, the missing one included.
ini_has() { tr -d '\r' <"$INI" | grep -qx "$1"; }
e2e_check "recent file 1 is the file named last" ini_has "MRU0=$START/sub/b.htm"
e2e_check "recent file 2 is the relative name made absolute" ini_has "MRU1=$START/a.htm"
e2e_check "recent file 3 is the missing file, as Open would list it" ini_has "MRU2=$START/gone.htm"
e2e_check "no fourth recent file" test -z "$(tr -d '\r' <"$INI" | grep '^MRU3=')"

e2e_finish
