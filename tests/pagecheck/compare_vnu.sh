#!/usr/bin/env bash
# Compares the page check with the W3C checker (vnu.jar from npm) on the seeded corpus: vnu must
# find each seeded fault at its line and nothing on the valid pages (so the corpus is right), and the
# page check must report each seeded fault at that line, on no line vnu finds fine, with at most two
# rows per fault, and nothing on the valid pages. Prints the rows of both, file by file.
# Usage: compare_vnu.sh <checkcorpus binary> <build folder>
set -euo pipefail
checker=${1:?usage: compare_vnu.sh <checkcorpus binary> <build folder>}
build=${2:?usage: compare_vnu.sh <checkcorpus binary> <build folder>}
here=$(cd "$(dirname "$0")" && pwd)
corpus="$here/corpus"
jar=$("$here/vnu.sh" "$build")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

files=()
while read -r file line; do
    case $file in '#'*|'') continue ;; esac
    files+=("$corpus/$file")
    echo "$file $line" >>"$work/expected"
done <"$corpus/expected.txt"

# gnu format: "file":LINE.COL-LINE.COL: error: message
java -jar "$jar" --format gnu --errors-only "${files[@]}" 2>"$work/vnu" || true
"$checker" "${files[@]}" >"$work/ours"

status=0
fail() { echo "FAIL: $*"; status=1; }
total_rows=0
faults=0
while read -r file line; do
    vnu_lines=$({ grep -F "/$file\"" "$work/vnu" || true; } | sed -E 's/^"[^"]*":([0-9]+)\..*/\1/' | sort -un | tr '\n' ' ') 
    our_lines=$({ grep -F "/$file:" "$work/ours" || true; } | sed -E 's/^[^:]*:([0-9]+):.*/\1/' | sort -un | tr '\n' ' ') 
    rows=$(grep -cF "/$file:" "$work/ours" || true)
    printf '%-28s seeded %-3s vnu lines [%s] ours [%s] rows %s\n' "$file" "$line" "$vnu_lines" "$our_lines" "$rows"
    if [ "$line" = 0 ]; then
        [ -z "$vnu_lines" ] || fail "$file: vnu finds errors on a page meant to be valid"
        [ "$rows" = 0 ] || fail "$file: the page check reports a valid page"
        continue
    fi
    faults=$((faults + 1))
    total_rows=$((total_rows + rows))
    [[ " $vnu_lines " == *" $line "* ]] || fail "$file: vnu does not find the seeded fault at line $line"
    [[ " $our_lines " == *" $line "* ]] || fail "$file: the page check misses the seeded fault at line $line"
    for l in $our_lines; do
        [[ " $vnu_lines " == *" $l "* ]] || fail "$file: the page check reports line $l, where vnu finds nothing"
    done
    [ "$rows" -le 2 ] || fail "$file: $rows rows for one seeded fault"
done <"$work/expected"
echo "rows for $faults seeded faults: $total_rows"
echo "--- vnu"; sed "s|$corpus/||" "$work/vnu"
echo "--- page check"; sed "s|$corpus/||" "$work/ours"
exit "$status"
