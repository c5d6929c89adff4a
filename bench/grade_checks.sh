#!/usr/bin/env bash
# Figures of the server's replay checks, side by side on this machine (bench/load/grade_load):
#   - checks a second with one replay checker, and with the pool (one checker a core);
#   - api 6 p50/p99 alone and while HEAVY senders (default 32) send the heaviest replay the
#     song's bounds allow;
#   - the server's RSS (and its checkers') at start, right after the flood, and a second later.
# The replay is the built-in player's game of the 2-minute packaged song, so the servers run
# with --no-require-replay --allow-autoplay (grades without a ticket, each a whole check).
#
#   bench/grade_checks.sh [BUILD_DIR]     SECONDS=10 HEAVY=32 CHECKERS=(cores) environment
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
seconds=${SECONDS_EACH:-10}
heavy=${HEAVY:-32}
cores=$(nproc)
checkers=${CHECKERS:-$cores}
song=moon_harbour.dat
song_id=2

cmake --build "$build" --target vonaro-server vonaro-replay-checker vonaro-headless grade_load >/dev/null
work=$(mktemp -d)
server_pid=""
stop_server() {
  [ -z "$server_pid" ] || { kill "$server_pid"; wait "$server_pid" 2>/dev/null || true; }
  server_pid=""
}
trap 'stop_server; rm -rf "$work"' EXIT

"$build/hosts/headless/vonaro-headless" --audio null --no-render --cache-dir "$work/cache" \
  --data-dir "$work/host" --play "$song" --autoplay > "$work/host.out" 2>&1
result=$(grep -m1 -o 'score=.*' "$work/host.out")
replay=$(ls "$work/host/replays/"*.replay | head -n 1)

# start_server CHECKERS: a fresh server on a free port; sets server_pid and port.
start_server() {
  : > "$work/server.log"
  "$build/server/vonaro-server" --listen 127.0.0.1:0 --data-dir "$work/server-$1" --no-require-replay \
    --allow-autoplay --address-writes 0 --player-writes 0 --replay-checkers "$1" ${SERVER_ARGS:-} > "$work/server.log" 2>&1 &
  server_pid=$!
  { tail --pid="$server_pid" -n +1 -f "$work/server.log" || true; } | grep -q -m1 "listening on"
  port=$(grep -o -m1 'listening on 127\.0\.0\.1:[0-9]*' "$work/server.log" | sed 's/.*://')
}

# RSS in MB of the server, and of the server with its checkers.
rss() {
  local own all=0 pid
  own=$(awk '/VmRSS/ { print $2 }' "/proc/$server_pid/status")
  for pid in $server_pid $(pgrep -P "$server_pid" || true); do
    all=$((all + $(awk '/VmRSS/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)))
  done
  echo "server $((own / 1024)) MB, with checkers $((all / 1024)) MB"
}

load=("$build/bench/grade_load")
echo "grade_checks: $cores cores, pool of $checkers checkers, $seconds s a run; load average $(cut -d' ' -f1-3 /proc/loadavg)"

start_server 1
echo -n "one checker:      "; "${load[@]}" throughput "$port" "$replay" "$result" "$song_id" "$seconds" 1
stop_server

start_server "$checkers"
echo -n "pool:             "; "${load[@]}" throughput "$port" "$replay" "$result" "$song_id" "$seconds" "$checkers"
echo "rss at start:     $(rss)"
echo -n "api 6 alone:      "; "${load[@]}" latency "$port" "$replay" "$result" "$song_id" "$seconds" 0
echo -n "api 6, $heavy heavy: "; "${load[@]}" latency "$port" "$replay" "$result" "$song_id" "$seconds" "$heavy"
echo "rss after flood:  $(rss)"
sleep 1
echo "rss a second on:  $(rss)"
echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"
