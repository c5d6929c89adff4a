#!/usr/bin/env bash
# The contact sheet: every screen and state of the game drawn headless at 800 x 480, in one
# command. It starts game servers of its own on free ports (one for the tour, a fresh one for
# the empty states, one for the tools below), each waited for until it says it listens; runs
# vonaro-headless with the touches files below (the headless tour, then the moments the tour
# does not pass), then vonaro-friend-shots (the friends area with players and avatars) and
# vonaro-download-shots (the chooser's stop and retry dialogs); and reduces every picture the
# same way (half size, 64 colours, no dithering) so that the pictures are small and a run
# compares with the last.
#
#   tools/shots/contact_sheet.sh [BUILD_DIR]          write the references and the sheet
#   tools/shots/contact_sheet.sh --check [BUILD_DIR]  compare a new run with the references
#
# Writing: the reduced pictures go to tests/shots/reference/NAME.png (reviewed by eye before
# they are committed), the sheet of all of them, captioned, to docs/screenshots/contact-sheet.png.
# Checking: every picture of the new run is compared with its reference; a picture whose
# changed pixels (any channel off by more than the fuzz) exceed the tolerance fails the run
# (exit 1), and the new picture and a difference picture are kept for a look. Needs
# ImageMagick (convert, compare, montage).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

check=false
if [ "${1:-}" = "--check" ]; then check=true; shift; fi
build=$(cd "${1:-$root/build}" && pwd)
references=$root/tests/shots/reference
sheet=$root/docs/screenshots/contact-sheet.png
# A changed pixel differs by more than this in a channel; a picture may change this many
# (of 400 x 240) before the check fails: a moved label or button changes thousands.
fuzz=${CONTACT_SHEET_FUZZ:-12%}
tolerance=${CONTACT_SHEET_TOLERANCE:-400}
# The ranked game's note placement comes from the server's ticket seed, new on every run: the
# play screen is on the sheet but not compared, and the score's digits on the result, the
# chooser's best and the rank list may change by this many pixels.
uncompared=(playing.png)
# The pictures of the two server tools (vonaro-friend-shots, vonaro-download-shots) take the
# same frames on every run: over 5 runs they changed 0 pixels (download-retry.png 0 or 1, the
# 64 colours chosen a hair apart), so they allow 20, far below a changed word or a moved
# avatar. (The same 5 runs: best 166 to 599, result 113 to 324, rank 17 to 80, every other
# picture 0.)
declare -A tolerance_of=([result.png]=1500 [best.png]=1500 [rank.png]=1500
  [friends-list.png]=20 [friends-info.png]=20 [friends-recommend.png]=20 [friends-invite.png]=20
  [download-stop.png]=20 [download-retry.png]=20)

for tool in convert compare montage; do
  command -v "$tool" > /dev/null || { echo "contact_sheet.sh: needs ImageMagick ($tool)" >&2; exit 2; }
done

. tools/tour/steps.sh
host=("$build/hosts/headless/vonaro-headless" --audio null)
work=$(mktemp -d)
servers=()
cleanup() {
  local pid
  for pid in "${servers[@]}"; do kill "$pid" 2> /dev/null || true; done
  if $check && [ -n "${CONTACT_SHEET_KEEP:-}" ]; then echo "kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

# start_server NAME [FLAG...]: a game server on a free port, its address in $server once it
# says it listens.
start_server() {
  local log=$work/$1.log name=$1
  shift
  : > "$log"
  "$build/server/vonaro-server" --listen 127.0.0.1:0 --data-dir "$work/$name" --allow-autoplay "$@" > "$log" 2>&1 &
  servers+=($!)
  { tail --pid="$!" -n +1 -f "$log" || true; } | grep -q -m1 "listening on"
  server=http://$(grep -o -m1 '127\.0\.0\.1:[0-9]*' "$log")
}

shots=$work/shots
mkdir -p "$shots"

# The tour: menu, chooser, the download's dialog and indicator, play, the won result, the
# chooser with the new best, rankings, the friends hub and list, help.
start_server tour
tour_steps "$shots" '%.0s%s'
"${host[@]}" --server "$server" --cache-dir "$work/cache" --data-dir "$work/data" --autoplay \
  --touches "$tour_touches" --seconds "$tour_end" "${tour_shots[@]}" > /dev/null

# A fresh server: the main menu with its drawer open, the empty rank list, recommendations
# with nobody to recommend, then back to the menu for the settings and the calibration.
start_server fresh
cat > "$work/fresh.touches" << 'EOF'
3.0 began 0 767 271
3.05 ended 0 767 271
4.5 began 0 734 158
4.55 ended 0 734 158
7 began 0 760 440
7.05 ended 0 760 440
9.5 began 0 767 271
9.55 ended 0 767 271
11 began 0 734 240
11.05 ended 0 734 240
12.5 began 0 400 240
12.55 ended 0 400 240
16 began 0 760 440
16.05 ended 0 760 440
17.5 began 0 760 440
17.55 ended 0 760 440
20.5 began 0 767 271
20.55 ended 0 767 271
22 began 0 767 97
22.05 ended 0 767 97
24.5 began 0 760 440
24.55 ended 0 760 440
27.5 began 0 767 271
27.55 ended 0 767 271
29 began 0 705 97
29.05 ended 0 705 97
31
EOF
"${host[@]}" --server "$server" --cache-dir "$work/cache" --data-dir "$work/fresh-data" \
  --touches "$work/fresh.touches" --seconds 31.5 \
  --screenshot "4:$shots/drawer.png" --screenshot "6.5:$shots/rank-empty.png" \
  --screenshot "15:$shots/recommend-empty.png" --screenshot "24:$shots/settings.png" \
  --screenshot "31:$shots/calibration.png" > /dev/null

# No game server where the client looks: the connection dialog after the probe fails.
"${host[@]}" --server "http://127.0.0.1:9" --cache-dir "$work/cache" --data-dir "$work/offline" --seconds 4 \
  --screenshot "3.5:$shots/server-failed.png" > /dev/null || true
# The pause panel, and a song failed without the built-in player (its result).
printf '12.0 began 99 768.5 448.5\n12.05 ended 99 768.5 448.5\n' > "$work/pause.touches"
"${host[@]}" --cache-dir "$work/cache" --data-dir "$work/offline" --play night_train.dat --autoplay \
  --touches "$work/pause.touches" --seconds 13 --screenshot "12.6:$shots/pause.png" > /dev/null
"${host[@]}" --cache-dir "$work/cache" --data-dir "$work/offline" --play night_train.dat --seconds 80 \
  --screenshot "79:$shots/result-failed.png" > /dev/null || true
# Full screen: the same design drawn into the full-screen frame.
"${host[@]}" --server "http://127.0.0.1:9" --cache-dir "$work/cache" --data-dir "$work/offline" --fullscreen \
  --seconds 1 --screenshot "0.9:$shots/fullscreen.png" > /dev/null || true

# The friends area with players and their avatars (4:3 photos, the built-in rose picture in
# ten colours, cut round by the game), one friend's results, recommendations and invitations;
# then the chooser's stop and retry dialogs of a download. Both tools register their players
# and save grades without a game, which needs --no-require-replay.
start_server friends --no-require-replay
avatars=$work/avatars
mkdir -p "$avatars"
n=0
for hue in 100 60 140 30 170 80 120 45 155 185; do
  n=$((n + 1))
  mirror=()
  [ $((n % 2)) = 0 ] && mirror=(-flop)
  convert rose: -gravity center -crop 60x45+0+0 +repage "${mirror[@]}" -resize 160x120 -modulate 100,110,$hue \
    -quality 90 -strip "$avatars/$(printf %02d $n).jpg"
done
# run_tool NAME ARGS...: runs a screenshot tool quietly; its output is shown when it fails.
run_tool() {
  local log=$work/$1.log
  "$build/tools/shots/$1" "${@:2}" > "$log" 2>&1 || { cat "$log" >&2; echo "contact_sheet.sh: $1 failed" >&2; exit 1; }
}
mkdir -p "$work/friends"
run_tool vonaro-friend-shots "$work/friends" "$server" "$avatars"
for name in list info recommend invite; do cp "$work/friends/friends-$name.png" "$shots/"; done
run_tool vonaro-download-shots "$shots" "$server"

# Half size, 64 colours without dithering, no metadata: small, and the same for the same frame.
reduced=$work/reduced
mkdir -p "$reduced"
for shot in "$shots"/*.png; do
  convert "$shot" -resize 50% +dither -colors 64 -strip "PNG8:$reduced/$(basename "$shot")"
done

if ! $check; then
  mkdir -p "$references" "$(dirname "$sheet")"
  rm -f "$references"/*.png
  cp "$reduced"/*.png "$references"/
  # Each picture captioned with its name (the label applies to the pictures after it).
  montage -label '%t' "$reduced"/*.png -tile 4x -geometry +6+6 -pointsize 14 -background '#dddddd' \
    +dither -colors 128 -strip "PNG8:$sheet"
  echo "references: $references ($(ls "$references" | wc -l) pictures, $(du -sk "$references" | cut -f1) KiB)"
  echo "sheet: $sheet ($(du -k "$sheet" | cut -f1) KiB)"
  exit 0
fi

failed=0
for reference in "$references"/*.png; do
  name=$(basename "$reference")
  [[ " ${uncompared[*]} " == *" $name "* ]] && continue
  limit=${tolerance_of[$name]:-$tolerance}
  if [ ! -f "$reduced/$name" ]; then
    echo "contact sheet: $name was not drawn" >&2
    failed=1
    continue
  fi
  changed=$(compare -metric AE -fuzz "$fuzz" "$reference" "$reduced/$name" "$work/diff-$name" 2>&1 > /dev/null || true)
  changed=${changed%% *}
  if ! [[ "$changed" =~ ^[0-9]+$ ]] || [ "$changed" -gt "$limit" ]; then
    echo "contact sheet: $name: $changed pixels changed (tolerance $limit)" >&2
    failed=1
  else
    echo "contact sheet: $name: $changed pixels changed"
  fi
done
[ "$failed" = 0 ] || CONTACT_SHEET_KEEP=1
exit "$failed"
