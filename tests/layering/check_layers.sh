#!/usr/bin/env bash
# Fails when a source file of a layer includes a header of a layer above it, when the core includes
# Qt or QScintilla, or when a layer other than the platform includes GLib. The layers, lowest first:
# core, platform, tags, documents, app.
# Usage: check_layers.sh <src folder>
set -euo pipefail
src=${1:?usage: check_layers.sh <src folder>}
layers=(core platform tags documents app)
status=0
for ((i = 0; i < ${#layers[@]}; i++)); do
    for ((j = i + 1; j < ${#layers[@]}; j++)); do
        if grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]${layers[j]}/" "$src/${layers[i]}"; then
            echo "layering: ${layers[i]} includes ${layers[j]} (above it)" >&2
            status=1
        fi
    done
done
if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(Q|Qsci/)' "$src/core"; then
    echo "layering: the core includes Qt" >&2
    status=1
fi
if grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<(gio|glib)[/.-]' "$src" | grep -v "^$src/platform/"; then
    echo "layering: GLib outside the platform layer" >&2
    status=1
fi
exit "$status"
