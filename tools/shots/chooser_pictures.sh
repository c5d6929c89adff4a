#!/usr/bin/env bash
# Draws the song chooser's README pictures headless (vonaro-chooser-shots) and writes them
# colour-reduced with pngquant into docs/screenshots/: chooser.png, download.png and
# stop-dialog.png. Only this script needs pngquant (Debian package pngquant); the build and
# the tests do not.
#   usage: tools/shots/chooser_pictures.sh [BUILD_DIR=build]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
out=$root/docs/screenshots

if ! command -v pngquant >/dev/null; then
  echo "chooser_pictures.sh: needs pngquant (apt-get install pngquant)" >&2
  exit 1
fi
cmake --build "$build" -j3 --target vonaro-chooser-shots >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/shots/vonaro-chooser-shots" "$work" >/dev/null
mkdir -p "$out"
for name in chooser download stop-dialog; do
  # 256 colours at most, chosen for the picture; no metadata.
  pngquant --force --strip --speed 1 --output "$out/$name.png" -- "$work/$name.png"
  echo "$out/$name.png: $(stat -c %s "$work/$name.png") -> $(stat -c %s "$out/$name.png") bytes"
done
