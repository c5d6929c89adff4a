#!/usr/bin/env bash
# Figures of the server's replay checks, side by side on this machine (bench/load/grade_load):
#   - checks a second with one replay checker, and with the pool (one checker a core);
#   - api 6 p50/p99 alone and while HEAVY senders (default 32) send the heaviest replay the
#     song's bounds allow, each call on a new connection, then on one kept connection;
#   - the server's RSS (and its checkers') at start, right after the flood, and a second later.
# The replay is the built-in player's game of the 2-minute packaged song, so the servers run
# with --no-require-replay --allow-autoplay (grades without a ticket, each a whole check).
# With BASELINE_BUILD=DIR the same figures are taken of that build's server too, each run of
# it right before the same run of this build's, so both see the same load; the load average
# is printed with every figure.
#
#   bench/grade_checks.sh [BUILD_DIR]     SECONDS_EACH=10 HEAVY=32 CHECKERS=(cores) ROUNDS=1
#                                         BASELINE_BUILD=DIR environment
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
seconds=${SECONDS_EACH:-10}
heavy=${HEAVY:-32}
rounds=${ROUNDS:-1}
cores=$(nproc)
checkers=${CHECKERS:-$cores}
song=moon_harbour.dat
song_id=2

builds=("$build")
declare -A name=(["$build"]=this)
if [ -n "${BASELINE_BUILD:-}" ]; then
  builds=("$BASELINE_BUILD" "$build")
  name["$BASELINE_BUILD"]=baseline
  cmake --build "$BASELINE_BUILD" --target vonaro-server vonaro-replay-checker >/dev/null
fi
cmake --build "$build" --target vonaro-server vonaro-replay-checker vonaro-headless grade_load >/dev/null
work=$(mktemp -d)
declare -A server_pid port
stop_server() {
  local pid=${server_pid[$1]:-}
  [ -z "$pid" ] || { kill "$pid"; wait "$pid" 2>/dev/null || true; }
  server_pid[$1]=""
}
stop_all() {
  local b
  for b in "${builds[@]}"; do stop_server "$b"; done
}
trap 'stop_all; rm -rf "$work"' EXIT

"$build/hosts/headless/vonaro-headless" --audio null --no-render --cache-dir "$work/cache" \
  --data-dir "$work/host" --play "$song" --autoplay > "$work/host.out" 2>&1
result=$(grep -m1 -o 'score=.*' "$work/host.out")
replay=$(ls "$work/host/replays/"*.replay | head -n 1)

# start_server BUILD CHECKERS: a fresh server of BUILD on a free port; sets server_pid and port.
start_server() {
  local dir log
  dir="$work/server-${name[$1]}-$2"
  log="$dir.log"
  : > "$log"
  "$1/server/vonaro-server" --listen 127.0.0.1:0 --data-dir "$dir" --no-require-replay \
    --allow-autoplay --address-writes 0 --player-writes 0 --replay-checkers "$2" ${SERVER_ARGS:-} > "$log" 2>&1 &
  server_pid[$1]=$!
  { tail --pid="${server_pid[$1]}" -n +1 -f "$log" || true; } | grep -q -m1 "listening on"
  port[$1]=$(grep -o -m1 'listening on 127\.0\.0\.1:[0-9]*' "$log" | sed 's/.*://')
}

# RSS in MB of BUILD's server, and of the server with its checkers.
rss() {
  local pid=${server_pid[$1]} own all=0 child
  own=$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")
  for child in $pid $(pgrep -P "$pid" || true); do
    all=$((all + $(awk '/VmRSS/ { print $2 }' "/proc/$child/status" 2>/dev/null || echo 0)))
  done
  echo "server $((own / 1024)) MB, with checkers $((all / 1024)) MB"
}

# figure LABEL BUILD MODE SENDERS: one grade_load run against BUILD's server, on one line.
figure() {
  printf '%-22s %-8s load %5s  ' "$1" "${name[$2]}" "$(cut -d' ' -f1 /proc/loadavg)"
  "$build/bench/grade_load" "$3" "${port[$2]}" "$replay" "$result" "$song_id" "$seconds" "$4" 2>/dev/null | paste -sd' '
}

echo "grade_checks: $cores cores, pool of $checkers checkers, $seconds s a run, builds: ${builds[*]}"
for b in "${builds[@]}"; do
  start_server "$b" 1
  figure "one checker:" "$b" throughput 1
  stop_server "$b"
done
for b in "${builds[@]}"; do
  start_server "$b" "$checkers"
  figure "pool:" "$b" throughput "$checkers"
done
for b in "${builds[@]}"; do echo "rss at start:      ${name[$b]}: $(rss "$b")"; done
for round in $(seq "$rounds"); do
  for mode in latency kept-latency; do
    label="api 6"; [ "$mode" = latency ] || label="api 6 kept"
    for b in "${builds[@]}"; do figure "$label alone:" "$b" "$mode" 0; done
    for b in "${builds[@]}"; do figure "$label, $heavy heavy:" "$b" "$mode" "$heavy"; done
  done
done
for b in "${builds[@]}"; do echo "rss after flood:   ${name[$b]}: $(rss "$b")"; done
sleep 1
for b in "${builds[@]}"; do echo "rss a second on:   ${name[$b]}: $(rss "$b")"; done
echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"
