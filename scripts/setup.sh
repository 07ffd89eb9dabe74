#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  cmake g++ ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6svg6 libgl-dev libx11-dev libglib2.0-dev
  libgtest-dev libuchardet-dev
  clang libclang-rt-14-dev
  libtidy-dev openjdk-17-jre-headless nodejs
  fonts-dejavu-core fontconfig
  xvfb jwm xdotool x11-utils imagemagick strace dbus-daemon
  xdg-utils file
  cups cups-client cups-bsd printer-driver-cups-pdf poppler-utils
  librsvg2-bin dpkg-dev desktop-file-utils appstream
  chromium chromium-driver
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# npm comes with some builds of nodejs; Debian's own nodejs needs the npm package beside it.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The W3C's checker, which the page-check tests compare with, from npm into the build folder. The
# editor does not need it: without a network the set-up goes on, and that test fails until it is there.
"$(dirname "$0")/../tests/pagecheck/vnu.sh" "$(dirname "$0")/../build" >/dev/null ||
  echo "setup: could not install vnu-jar from npm; the pagecheck_vnu test needs it" >&2
