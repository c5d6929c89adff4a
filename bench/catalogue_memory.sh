#!/usr/bin/env bash
# The server's memory against its catalogue: a content folder of SONGS extra songs (default
# 1000) of 5 MB each (sparse files, so the disk holds almost nothing) beside the build's own,
# one of them 50 MB; prints the server's resident size after start, after a full download of
# the 50 MB song, and after ten downloads of it at once. Usage:
#   [SONGS=N] bench/catalogue_memory.sh [BUILD_DIR]        (default: build)
set -euo pipefail
build=${1:-build}
songs=${SONGS:-1000}
server_bin="$build/server/vonaro-server"
[ -x "$server_bin" ] || { echo "no $server_bin: build first" >&2; exit 1; }

work=$(mktemp -d); pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
content="$work/content"
cp -r "$build/server/content" "$content"
rows=$(cat "$content/server_songs.txt")
for i in $(seq 1 "$songs"); do
  id=$((1000 + i)); size=$((5 * 1024 * 1024)); [ "$i" -eq 1 ] && size=$((50 * 1024 * 1024))
  truncate -s "$size" "$content/song$id.mp3"
  cp "$content/morning_trail.dat" "$content/song$id.dat"
  rows+="#$id|曲目$id|song$id.mp3|song$id.dat|入门 · 120 BPM|-1|-1|-1|3|3|3|0"
done
printf '%s' "$rows" > "$content/server_songs.txt"

# shellcheck source=../scripts/lib/loopback.sh
. "$(dirname "$0")/../scripts/lib/loopback.sh"
port=$(free_port)
"$server_bin" --listen "127.0.0.1:$port" --data-dir "$work/data" --content "$content" --log-level errors \
  > "$work/out" 2> "$work/err" &
pid=$!
wait_for_line listening "$work/out" "$pid" || { cat "$work/err"; exit 1; }
rss() { awk '/VmRSS/ {printf "%.1f MB", $2 / 1024}' "/proc/$pid/status"; }
url="http://127.0.0.1:$port/vonaro/resources/song1001.mp3"
echo "catalogue of $((songs + 4)) songs: resident $(rss) after start"
curl -s -o /dev/null "$url"
echo "after one download of the 50 MB song: $(rss) (peak $(awk '/VmHWM/ {printf "%.1f MB", $2 / 1024}' "/proc/$pid/status"))"
for _ in $(seq 1 10); do curl -s -o /dev/null "$url" & done
wait $(jobs -p | grep -v "^$pid$") 2>/dev/null || true
echo "after ten at once: $(rss) (peak $(awk '/VmHWM/ {printf "%.1f MB", $2 / 1024}' "/proc/$pid/status"))"
