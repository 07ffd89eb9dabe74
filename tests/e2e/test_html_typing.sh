#!/usr/bin/env bash
# The real program under a private X server, typed at with real key events: a start tag's ">" adds its
# end tag, "</" completes the open element, a list of element names is typed through and taken with
# Return, a character reference is typed straight through its list, and Ctrl+Shift+M jumps to the
# matching tag. The saved bytes show each of it.
# Usage: test_html_typing.sh /path/to/scrivlet
. "$(dirname "$0")/lib.sh"
e2e_init "${1:-}"

START="$E2E_TMP/start"
mkdir -p "$START"
SAVED="$START/page.htm"

if ! e2e_start_app "$START"; then
    e2e_fail "main window appears" "$(cat "$E2E_TMP/app.log")"
    e2e_finish
    exit 1
fi
e2e_pass "main window appears"
xdotool windowactivate --sync "$E2E_WIN" 2>/dev/null
sleep 0.3

# The start-up document holds a single blank with the caret before it; it stays at the end.
e2e_type '<ul>'                  # <ul>|</ul>
e2e_key Return
e2e_type '<li>one'               # <li>one|</li></ul>
e2e_key Delete Delete Delete Delete Delete
e2e_type '</'                    # <li>one</li>|</ul>
e2e_key Return
e2e_type '<'                     # the list of elements shows
e2e_type 'str'
e2e_key Return                   # takes "strong", no line break
e2e_type '>x'                    # <strong>x|</strong>
e2e_key Right Right Right Right Right Right Right Right Right
e2e_type '&amp;'                 # typed straight through the list of references
e2e_key Escape
e2e_key ctrl+Home                # in <ul>
e2e_key ctrl+shift+m             # to </ul>
e2e_type 'Z'

e2e_key ctrl+s
DIALOG=$(e2e_wait_window '^Save As$')
if [ -n "$DIALOG" ]; then
    e2e_type page
    e2e_key Return
    e2e_check "save dialog closes after Return" e2e_wait_gone '^Save As$'
else
    e2e_fail "Ctrl+S on a new document opens the save dialog"
fi
for i in $(seq 50); do [ -s "$SAVED" ] && break; sleep 0.1; done
printf '<ul>\r\n<li>one</li>\r\n<strong>x</strong>&amp;Z</ul> ' >"$E2E_TMP/expected"
if [ -f "$SAVED" ] && cmp -s "$E2E_TMP/expected" "$SAVED"; then
    e2e_pass "the page holds the closed tags, the completed names, the typed reference and the jump's Z"
else
    e2e_fail "the page holds the closed tags, the completed names, the typed reference and the jump's Z" "$SAVED"
    [ -f "$SAVED" ] && e2e_show_bytes "$E2E_TMP/expected" "$SAVED"
fi
e2e_finish
