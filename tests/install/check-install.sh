#!/bin/sh
# Installs the build into a temporary prefix and checks what a desktop finds there: the
# program, its browser module, a valid launcher entry, the icon in the hicolor theme and a
# valid AppStream file. Then builds the Debian package and checks its dependencies.
# Usage: check-install.sh <build folder>
set -eu
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
id=ro.corvex.Corvex

# As the README installs for one user: stripped.
cmake --install "$build" --prefix "$prefix" --strip >/dev/null
fail() { echo "FAIL: $*" >&2; exit 1; }
for file in bin/corvex lib/corvex/corvex-webportal.so share/applications/$id.desktop \
            share/metainfo/$id.metainfo.xml share/icons/hicolor/scalable/apps/$id.svg; do
    [ -e "$prefix/$file" ] || fail "$file is not installed"
done
[ -x "$prefix/bin/corvex" ] || fail "bin/corvex is not executable"
for file in bin/corvex lib/corvex/corvex-webportal.so; do
    if readelf -S "$prefix/$file" | grep -q '\.debug_info'; then
        fail "$file keeps its debugging information"
    fi
done
for size in 16 24 32 48 64 128 256; do
    png=$prefix/share/icons/hicolor/${size}x$size/apps/$id.png
    [ -e "$png" ] || fail "no ${size}px icon"
    # PNG header: the width and the height are big-endian at bytes 16 and 20.
    [ "$(od --endian=big -An -tu4 -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')" = \
      "$size $size" ] || fail "the ${size}px icon is not ${size}x$size"
done
desktop-file-validate "$prefix/share/applications/$id.desktop"
grep -q '^Exec=corvex$' "$prefix/share/applications/$id.desktop" || fail "Exec takes arguments"
grep -q '^Comment\[ro\]=' "$prefix/share/applications/$id.desktop" || fail "no Romanian comment"
appstreamcli validate --no-net --explain "$prefix/share/metainfo/$id.metainfo.xml"
"$prefix/bin/corvex" --version | grep -q "^corvex " || fail "the installed program does not run"

# The package: built by CPack from the same build, its dependencies computed from the
# libraries plus what the libraries cannot show.
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/package" >/dev/null)
deb=$(ls "$work"/package/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for needed in gsm-utils libqt6webenginecore6-bin libqt6widgets6 libqt6serialport6 libc6; do
    echo "$depends" | grep -q "$needed" || fail "the package does not depend on $needed: $depends"
done
dpkg-deb -c "$deb" | grep "./usr/bin/corvex$" >/dev/null || fail "the package has no /usr/bin/corvex"
dpkg-deb -c "$deb" | grep "./usr/share/applications/$id.desktop$" >/dev/null || fail "no launcher entry"
echo "installed and packaged: $depends"
