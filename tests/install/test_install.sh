#!/usr/bin/env bash
# Installs the built program into a scratch prefix and builds its Debian package, then checks what a
# desktop and a Debian system would see: the files in place and nothing else, valid desktop entry
# and AppStream metainfo that agree with each other, a package holding the same files with the
# dependencies the program needs, and a program that starts from the installed files. The package
# built after the install leaves the install's manifest alone, and the uninstall target removes
# exactly what the install put there.
# Usage: test_install.sh BUILD_DIR VERSION
set -uo pipefail

build=${1:?build folder}
version=${2:?project version}
id=org.scrivlet.Scrivlet
sizes=(16 22 24 32 48 64 128 256)

work=$(mktemp -d)
pids=()
# The build folder's manifest of a real install is put back afterwards.
manifest=$build/install_manifest.txt
[ -f "$manifest" ] && cp -p "$manifest" "$work/real-manifest"
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    if [ -f "$work/real-manifest" ]; then cp -p "$work/real-manifest" "$manifest"; else rm -f "$manifest"; fi
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The files the program installs, relative to the prefix.
expected=(
    bin/scrivlet
    "share/applications/$id.desktop"
    "share/metainfo/$id.metainfo.xml"
    "share/icons/hicolor/scalable/apps/$id.svg"
)
for s in "${sizes[@]}"; do expected+=("share/icons/hicolor/${s}x${s}/apps/$id.png"); done
# Anything else must be a private shared library the program needs: no headers, static libraries,
# CMake packages, tests or benchmarks.
private_library='^lib/scrivlet/[^/]+\.so(\.[0-9]+)*$'

# Checks the tree under $1 holds exactly the program's files; $2 names it in messages.
check_tree() {
    local root=$1 what=$2 f
    for f in "${expected[@]}"; do
        [ -f "$root/$f" ] || fail "$what lacks $f"
    done
    [ -x "$root/bin/scrivlet" ] || fail "$what: bin/scrivlet is not executable"
    while IFS= read -r f; do
        local known=0 e
        for e in "${expected[@]}"; do [ "$f" = "$e" ] && known=1; done
        [[ $known = 1 || $f =~ $private_library ]] || fail "$what holds $f, which is not part of the program"
    done < <(cd "$root" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)
}

# Starts $1 for two seconds on the offscreen platform in an empty folder (it writes its settings
# file into the current folder); it must still be running, and have said nothing of missing libraries.
check_starts() {
    local binary=$1 what=$2 run
    run=$(mktemp -d -p "$work")
    (cd "$run" && exec env QT_QPA_PLATFORM=offscreen "$binary" >"$run/out.log" 2>&1) &
    local pid=$!
    pids+=("$pid")
    sleep 2
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"; wait "$pid" 2>/dev/null
    else
        wait "$pid"; fail "$what exited at start-up with status $?: $(cat "$run/out.log")"
    fi
    if grep -q 'error while loading shared libraries' "$run/out.log"; then
        fail "$what misses a shared library: $(cat "$run/out.log")"
    fi
}

# --- cmake --install --------------------------------------------------------------------------
prefix=$work/prefix
if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
    cat "$work/install.log"; fail "cmake --install failed"; exit 1
fi
check_tree "$prefix" "the installed tree"

for s in "${sizes[@]}"; do
    png=$prefix/share/icons/hicolor/${s}x${s}/apps/$id.png
    [ -f "$png" ] && [[ "$(file -b "$png")" != "PNG image data, $s x $s,"* ]] \
        && fail "the ${s}x${s} icon is not a $s x $s PNG: $(file -b "$png")"
done

desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the metainfo"
# The tree as a whole: the metainfo's launchable names the installed desktop entry.
appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli rejects the installed tree"

# The desktop entry and metainfo against what is installed. Each row: label | test.
key() { sed -n "s/^$1=//p" "$desktop"; }
while IFS='|' read -r label check; do
    eval "$check" || fail "$label"
done <<EOF
the menu starts the installed command, with the files to open|[ "\$(key Exec)" = "scrivlet %F" ]
the menu icon names the installed icon|[ "\$(key Icon)" = "$id" ]
the file manager offers the program for HTML files|[ "\$(key MimeType)" = 'text/html;application/xhtml+xml;' ]
the software centre shows the version being installed|grep -q '<release version="$version"' "$metainfo"
EOF

check_starts "$prefix/bin/scrivlet" "the installed program"

# --- cpack -G DEB -------------------------------------------------------------------------------
pkgdir=$work/package
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$pkgdir" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"; fail "cpack -G DEB failed"; exit 1
fi
debs=("$pkgdir"/scrivlet_"$version"_*.deb)
[ -f "${debs[0]}" ] || { ls "$pkgdir"; fail "no scrivlet_${version}_*.deb was made"; exit 1; }
deb=${debs[0]}

# dpkg-deb -c lists the package's files; a copy unpacked from it shows the same tree.
dpkg-deb -c "$deb" >"$work/contents.txt"
for f in "${expected[@]}"; do
    grep -q " \./usr/$f\$" "$work/contents.txt" || fail "the package's file list lacks /usr/$f"
done
dpkg-deb -x "$deb" "$work/unpacked"
check_tree "$work/unpacked/usr" "the package"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
depends_on() { tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//' | grep -x "$1" >/dev/null; }
[ -n "$depends" ] || fail "the package declares no dependencies"
depends_on libqt6widgets6 || fail "the package does not depend on libqt6widgets6"
depends_on libqt6svg6 || fail "the package does not depend on libqt6svg6, whose plugins draw the SVG icons"
# Every library the program links to is in the package itself, or comes from a package it depends on.
while read -r lib; do
    [ -e "$work/unpacked/usr/lib/scrivlet/$lib" ] && continue
    path=$(ldconfig -p | awk -v l="$lib" '$1 == l && /x86-64/ { print $NF; exit }')
    [ -n "$path" ] || { fail "$lib is neither a system library nor in the package"; continue; }
    owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | head -n1 | cut -d: -f1)
    [ -n "$owner" ] || owner=$(dpkg -S "$path" 2>/dev/null | head -n1 | cut -d: -f1)
    [ -n "$owner" ] || { fail "no package owns $path"; continue; }
    depends_on "$owner" || fail "the program links to $lib from $owner, which the package does not depend on"
done < <(readelf -d "$work/unpacked/usr/bin/scrivlet" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')

check_starts "$work/unpacked/usr/bin/scrivlet" "the packaged program"

# --- the manifest and the uninstall target --------------------------------------------------------
# The package's staging install must not have replaced the list of the real install.
grep -qx "$prefix/bin/scrivlet" "$manifest" || fail "after cpack the install manifest no longer lists the install: $(head -n3 "$manifest")"
grep -q "_CPack_Packages" "$manifest" && fail "after cpack the install manifest lists cpack's staging files"
if cmake --build "$build" --target uninstall >"$work/uninstall.log" 2>&1; then
    left=$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||')
    [ -z "$left" ] || fail "the uninstall target left files of the install: $left"
else
    cat "$work/uninstall.log"; fail "the uninstall target failed"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "install and package checks passed"
