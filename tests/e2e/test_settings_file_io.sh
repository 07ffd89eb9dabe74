#!/usr/bin/env bash
# The real program, traced by strace: opening the File menu with ten recent files reads the settings
# file once, and closing the main window replaces it with one rename that holds all six options.
# Usage: test_settings_file_io.sh /path/to/scrivlet
. "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"
command -v strace >/dev/null || { echo "missing tool: strace (scripts/setup.sh installs it)" >&2; exit 2; }

START="$E2E_TMP/start"
mkdir -p "$START"
INI="$START/scrivlet.ini"
TRACE="$E2E_TMP/strace.log"
{
    printf '[Options]\nLCaseTag=0\nBlankFile=0\nSysBrowser=1\nMRUSize=10\nHColor=1\nBrowserPath=\n\n[MRU]\nCount=10\n'
    for i in 0 1 2 3 4 5 6 7 8 9; do printf 'MRU%d=%s/page%d.htm\n' "$i" "$START" "$i"; done
} >"$INI"

# A sanitized build cannot look for leaks under a tracer; everything else it checks still runs.
[ -n "${ASAN_OPTIONS:-}" ] && export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0"
# -I 1: the tracer takes SIGTERM at any time (with -o it would block it), so that the test can end it.
(cd "$START" && exec strace -I 1 -f -ttt -qq -y -o "$TRACE" -e trace=open,openat,rename,renameat,renameat2,fsync \
    "$E2E_BIN" >"$E2E_TMP/app.log" 2>&1) &
TRACER=$!
E2E_PIDS+=("$TRACER")
WIN=$(timeout 30 xdotool search --all --sync --onlyvisible --name '^Scrivlet$' 2>/dev/null | head -n1)
if [ -z "$WIN" ]; then
    e2e_fail "main window appears under strace" "$(cat "$E2E_TMP/app.log")"
    e2e_finish
    exit 1
fi
E2E_APP_PID=$(xdotool getwindowpid "$WIN")
e2e_pass "main window appears under strace"
xdotool windowactivate --sync "$WIN" 2>/dev/null
sleep 1

# syscalls FROM TO CALL TEXT: how many traced calls whose name holds CALL, made between the two times,
# hold TEXT. A call that strace splits (another thread's call in between) counts by its first half.
syscalls() {
    awk -v from="$1" -v to="$2" -v call="$3" -v text="$4" '
        $2 + 0 >= from + 0 && $2 + 0 <= to + 0 && index($3, call) == 1 && index($0, text) { n++ }
        END { print n + 0 }' "$TRACE"
}
now() { date +%s.%N; }
# ini_calls FROM TO CALL LEAD: the calls that name the settings file, by its path (LEAD before it: ", "
# for a rename's target) or, relative to its opened folder, by its name (-y shows the folder's path).
ini_calls() {
    echo $(($(syscalls "$1" "$2" "$3" "$4\"$INI\"") + $(syscalls "$1" "$2" "$3" "$START>, \"scrivlet.ini\"")))
}

MENU_FROM=$(now)
e2e_key alt+f
sleep 1
e2e_key Escape
MENU_TO=$(now)

CLOSE_FROM=$(now)
xdotool windowactivate --sync "$WIN" 2>/dev/null
e2e_key alt+F4
if e2e_wait_exit 15; then e2e_pass "Alt+F4 closes the program"; else e2e_fail "Alt+F4 closes the program"; fi
# The program has ended, but strace -f also follows what it started, and that may outlive it: with no
# session bus set, Qt's D-Bus library runs "dbus-launch --autolaunch" (where dbus-x11 is installed),
# whose bus lives as long as the X display, as a session bus of a desktop would. The trace is complete
# once the program is gone, so the tracer lets go of the rest and ends.
kill -TERM "$TRACER" 2>/dev/null
wait "$TRACER" 2>/dev/null
CLOSE_TO=$(now)

menu_reads=$(ini_calls "$MENU_FROM" "$MENU_TO" open "")
close_reads=$(ini_calls "$CLOSE_FROM" "$CLOSE_TO" open "")
close_renames=$(ini_calls "$CLOSE_FROM" "$CLOSE_TO" rename ", ")
e2e_log "start-up: $(ini_calls 0 "$MENU_FROM" open "") opens, $(ini_calls 0 "$MENU_FROM" rename ", ") renames onto it"
e2e_log "File menu: $menu_reads opens of the settings file; close: $close_reads opens, $close_renames renames onto it, $(syscalls "$CLOSE_FROM" "$CLOSE_TO" fsync "") fsyncs"
e2e_check "opening the File menu with ten recent files reads the settings file once" test "$menu_reads" -eq 1
e2e_check "closing the main window reads the settings file once" test "$close_reads" -eq 1
e2e_check "closing the main window replaces the settings file with one rename" test "$close_renames" -eq 1
e2e_check "the one replacement holds all six options and keeps the list" \
    grep -qx "MRU9=$START/page9.htm" "$INI"
for key in LCaseTag=0 BlankFile=0 SysBrowser=1 MRUSize=10 HColor=1 BrowserPath=; do
    grep -qx "$key" "$INI" || e2e_fail "option $key written back at close"
done
[ -z "$(find "$START" -name '.scrivlet.ini.tmp*')" ] || e2e_fail "no temporary file is left behind"

e2e_finish
