#!/usr/bin/env bash
# Download throughput of a 50 MB song file from the game server on loopback: the game's own
# download (bench/download_bench) against curl fetching the same file from the same server in
# the same run. Goal: at least 95 % of curl. Also prints what the chooser's size check
# (checkFile) holds the render thread for.
#
#   bench/download_throughput.sh [BUILD_DIR] [CURL_RUNS]     defaults: build, 10
#   SERVER=path/to/vonaro-server bench/download_throughput.sh  another server binary
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
runs=${2:-10}
server=${SERVER:-$build/server/vonaro-server}
bench="$build/bench/download_bench"
cmake --build "$build" --target download_bench >/dev/null
[ -n "${SERVER:-}" ] || cmake --build "$build" --target vonaro-server >/dev/null
[ -x "$server" ] || { echo "download_throughput: no $server" >&2; exit 1; }

work=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }; rm -rf "$work"' EXIT
mkdir -p "$work/content" "$work/data"
head -c $((50 * 1024 * 1024)) /dev/urandom >"$work/content/big.mp3"
# The game data file of the first packaged song goes with it.
data=$(tr '#' '\n' <Resources/songs/songs.txt | head -1 | cut -d'|' -f4 | tr -d ' \r\n')
cp "Resources/songs/$data" "$work/content/"
printf '9|big|big.mp3|%s|bench|-1|-1|-1|3|3|3|0' "$data" >"$work/content/server_songs.txt"

"$server" --listen 127.0.0.1:0 --content "$work/content" --data-dir "$work/data" >"$work/out" 2>/dev/null &
pid=$!
for _ in $(seq 1 600); do
    grep -q 'listening on' "$work/out" && break
    kill -0 "$pid" 2>/dev/null || { echo "download_throughput: the server did not start" >&2; exit 1; }
    sleep 0.05
done
address=$(grep -o 'listening on [0-9.]*:[0-9]*' "$work/out" | awk '{print $3}')
[ -n "$address" ] || { echo "download_throughput: no listening line" >&2; exit 1; }
url="http://$address/vonaro/resources/big.mp3"

curl_total=0
for _ in $(seq 1 "$runs"); do
    speed=$(curl -s -o "$work/curl.out" -w '%{speed_download}' "$url")
    curl_total=$(echo "$curl_total + $speed" | bc -l)
done
curl_speed=$(echo "$curl_total / $runs" | bc -l)

json="$work/bench.json"
VONARO_BENCH_SERVER="http://$address" VONARO_BENCH_FILE=big.mp3 "$bench" \
    --benchmark_format=json --benchmark_out="$json" --benchmark_out_format=json >/dev/null
game_speed=$(python3 -c "import json,sys; b=[x for x in json.load(open('$json'))['benchmarks'] if x['name'].startswith('downloadWhole')][0]; print(b['bytes_per_second'])")
check_us=$(python3 -c "import json,sys; b=[x for x in json.load(open('$json'))['benchmarks'] if x['name'].startswith('checkFileSizes')][0]; print('%.0f' % b['real_time'])")

ratio=$(echo "100 * $game_speed / $curl_speed" | bc -l)
printf 'curl:  %8.1f MB/s (mean of %d runs)\n' "$(echo "$curl_speed / 1048576" | bc -l)" "$runs"
printf 'game:  %8.1f MB/s (mean of 10 downloads)\n' "$(echo "$game_speed / 1048576" | bc -l)"
printf 'ratio: %8.1f %% of curl (goal: at least 95 %%)\n' "$ratio"
printf 'checkFile on loopback holds the render thread for about %s us\n' "$check_us"
