#!/bin/sh
# Installs what building, running and testing Corvex needs on Debian (run as root,
# or with sudo available). Packages already present are left alone.
set -eu
packages="build-essential cmake pkg-config clang-format qt6-base-dev qt6-base-dev-tools \
libgl-dev libglx-dev libqt6opengl6-dev libxkbcommon-dev gsm-utils qt6-qpa-plugins fonts-dejavu-core \
qt6-webengine-dev libqt6webenginecore6-bin libxlsxwriter-dev unzip \
qt6-serialport-dev desktop-file-utils appstream dpkg-dev libsodium-dev poppler-utils libgumbo-dev clang libclang-rt-14-dev openssl \
dbus-daemon ninja-build lld modemmanager python3"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
