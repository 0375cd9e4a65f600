#!/usr/bin/env bash
# Builds the Debian package from a build folder, unpacks it into a fresh folder with
# dpkg-deb -x (no installing, no root needed) and plays level 1 from there with the
# built-in driver: the unpacked program must find everything it needs beside itself.
#   install-test.sh BUILD_DIR
set -euo pipefail
build=${1:?build folder}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/pkg/tightspot_*.deb)
dpkg-deb -x "$deb" "$work/root"
usr=$work/root/usr
id=org.tightspot.TightSpot

for f in bin/tightspot lib/tightspot/tightspot-media.so share/tightspot/config/game.json share/tightspot/courses/index.json \
         share/tightspot/courses/level001.json share/tightspot/courses/level100.json \
         share/tightspot/fonts/DejaVuSans.ttf share/tightspot/fonts/DejaVuSans-LICENSE.txt \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/doc/tightspot/copyright; do
  [ -f "$usr/$f" ] || fail "the package has no $f"
done
# Every icon is a PNG of the size its folder names.
for size in 16 24 32 48 64 128 256 512; do
  png=$usr/share/icons/hicolor/${size}x${size}/apps/$id.png
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  read -r -a hdr <<<"$(od -An -tu1 -j16 -N8 "$png")"
  w=$(( (hdr[0] << 24) | (hdr[1] << 16) | (hdr[2] << 8) | hdr[3] ))
  h=$(( (hdr[4] << 24) | (hdr[5] << 16) | (hdr[6] << 8) | hdr[7] ))
  [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "${size}x${size} icon is ${w}x${h}"
done
grep -q "^Icon=$id$" "$usr/share/applications/$id.desktop" || fail "the desktop entry names another icon"
grep -q "^Exec=tightspot$" "$usr/share/applications/$id.desktop" || fail "the desktop entry starts another program"
appstreamcli validate --no-net "$usr/share/metainfo/$id.metainfo.xml" >"$work/appstream.log" 2>&1 ||
  { cat "$work/appstream.log"; fail "the metainfo file does not validate"; }

version=$("$usr/bin/tightspot" --version)
[ "$version" = "tightspot $TS_VERSION" ] || fail "--version says '$version'"

# Level 1 from the unpacked tree, on a saved state of its own.
out=$("$usr/bin/tightspot" --headless --autopilot --level 1 --verbose --data-dir "$work/data" 2>"$work/err.txt") ||
  { cat "$work/err.txt"; fail "level 1 did not end in a win (exit $?): $out"; }
case $out in "level 1: won"*) ;; *) fail "level 1: $out" ;; esac
grep -qx "tightspot: data folder $usr/share/tightspot" "$work/err.txt" || { cat "$work/err.txt"; fail "the data came from elsewhere"; }
# A screenshot from there: the program finds its media module in the unpacked tree (where
# no GL context can be made the shot fails, but never for want of the module).
printf 'screen 64 48\nscreenshot "%s"\n' "$work/shot.png" >"$work/shot.txt"
if ! SDL_VIDEODRIVER=offscreen "$usr/bin/tightspot" --headless --script "$work/shot.txt" --data-dir "$work/data" \
       2>"$work/err.txt"; then
  if grep -q "media module" "$work/err.txt"; then cat "$work/err.txt"; fail "the media module did not load"; fi
  echo "install test: no screenshot here ($(tail -1 "$work/err.txt"))" >&2
fi
echo "package $(basename "$deb"): $(du -sk "$work/root" | cut -f1) KB unpacked; $out"
