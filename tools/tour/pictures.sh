#!/usr/bin/env bash
# Draws the README's pictures of the whole game (docs/screenshots/tour-*.png) from a built
# tree: the headless tour against a game server of its own on a free port (a fresh player,
# so the server's own song is downloaded), then the two moments the tour does not pass, the
# pause panel and a song failed without the built-in player. With pngquant installed the
# pictures are reduced to 256 colours; without it they are copied as drawn.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/tour/steps.sh

host=(build/hosts/headless/vonaro-headless --audio null)
work=$(mktemp -d)
server_pid=""
trap '[ -z "$server_pid" ] || kill "$server_pid"; rm -rf "$work"' EXIT

: > "$work/server.log"
build/server/vonaro-server --listen 127.0.0.1:0 --data-dir "$work/server" --allow-autoplay > "$work/server.log" 2>&1 &
server_pid=$!
{ tail --pid="$server_pid" -n +1 -f "$work/server.log" || true; } | grep -q -m1 "listening on"
server=http://$(grep -o -m1 '127\.0\.0\.1:[0-9]*' "$work/server.log")

tour_steps "$work" '%.0s%s'
"${host[@]}" --server "$server" --cache-dir "$work/cache" --data-dir "$work/data" --autoplay \
  --touches "$tour_touches" --seconds "$tour_end" "${tour_shots[@]}"

# The pause button at 12 s of a packaged song; health run out without the built-in player.
printf '12.0 began 99 768.5 448.5\n12.05 ended 99 768.5 448.5\n' > "$work/pause.touches"
"${host[@]}" --cache-dir "$work/cache" --data-dir "$work/offline" --play night_train.dat --autoplay \
  --touches "$work/pause.touches" --seconds 13 --screenshot "12.6:$work/pause.png"
"${host[@]}" --cache-dir "$work/cache" --data-dir "$work/offline" --play night_train.dat --seconds 80 \
  --screenshot "79:$work/fail.png"

for name in menu chooser asked download playing result best rank friends friendlist help pause fail; do
  target=docs/screenshots/tour-$name.png
  if command -v pngquant > /dev/null; then
    pngquant --force --strip --quality 70-95 --output "$target" "$work/$name.png"
  else
    cp "$work/$name.png" "$target"
  fi
done
echo "pictures: docs/screenshots/tour-*.png"
