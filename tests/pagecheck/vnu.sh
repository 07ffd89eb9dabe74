#!/usr/bin/env bash
# Prints the path of the W3C checker's vnu.jar under <build folder>/vnu, installing it from npm there
# first when it is missing. Usage: vnu.sh <build folder>
set -euo pipefail
build=${1:?usage: vnu.sh <build folder>}
mkdir -p "$build/vnu"
jar="$build/vnu/node_modules/vnu-jar/build/dist/vnu.jar"
if [ ! -f "$jar" ]; then
    (cd "$build/vnu" && npm install --no-audit --no-fund --silent vnu-jar >&2)
fi
[ -f "$jar" ] || { echo "vnu.sh: no vnu.jar after npm install" >&2; exit 1; }
echo "$jar"
