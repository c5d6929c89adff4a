#!/usr/bin/env bash
# Load test of vonaro-server on loopback, bounded in time (BENCH_SECONDS per run, default 5):
#  1. SQLite, side by side with nginx: api 6 (the player's songs, every song played) against
#     nginx serving a static file of the same bytes, at 64, 512 and 2,000 keep-alive
#     connections; the server with THREADS request threads (default 4) and nginx with as
#     many workers, both pinned to the CPUs SERVER_CPUS (default the first THREADS), wrk to
#     LOAD_CPUS (default the THREADS after those); TURNS alternated runs of each (default 3),
#     medians of requests/s, p99 and the CPU milliseconds each spent per 1,000 answers
#     (utime + stime of /proc/PID/stat), and the server's ratio to nginx for each. The
#     server runs at --log-level LOG_LEVEL (default errors), as nginx runs without an
#     access log. Then the probe (no database) and /healthz; grade saves with full
#     durability (8 connections); saves while the server is killed with SIGKILL, and how
#     many answered saves a restart lost;
#  2. PostgreSQL (a cluster of the bench's own, fsync on): api 6 and grade saves through one
#     server, then through two servers on the same database at once (the connections split
#     between them), answers/s summed and the p99 of each.
# With BASELINE_BUILD=DIR, api 6 of that build's server runs too, in the same run, for a
# ratio against it. SIDE_BY_SIDE_ONLY=1 stops after the comparison with nginx. Installs wrk
# and nginx with apt-get when they are missing; skips part 2, saying so, when PostgreSQL's
# server programs are absent. Usage:
#   [BASELINE_BUILD=DIR] bench/server_load.sh [BUILD_DIR]        (default: build)
set -euo pipefail

build=${1:-build}
seconds=${BENCH_SECONDS:-5}
threads=${THREADS:-4}
turns=${TURNS:-3}
server_cpus=${SERVER_CPUS:-0-$((threads - 1))}
load_cpus=${LOAD_CPUS:-$threads-$((2 * threads - 1))}
log_level=${LOG_LEVEL:-errors}
# 2,000 connections on each side, and the server's own descriptors.
ulimit -n 16384 2>/dev/null || ulimit -n "$(ulimit -Hn)"
server_bin="$build/server/vonaro-server"
[ -x "$server_bin" ] || { echo "no $server_bin: build first" >&2; exit 1; }

missing=()
command -v wrk >/dev/null || missing+=(wrk)
[ -x /usr/sbin/nginx ] || command -v nginx >/dev/null || missing+=(nginx)
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)
# shellcheck source=../scripts/lib/loopback.sh
. "$(dirname "$0")/../scripts/lib/loopback.sh"

work=$(mktemp -d)
chmod a+rx "$work"  # nginx workers and PostgreSQL run as other users
server_pids=(); nginx_pid=""; pg_data=""
stop_servers() {
  for pid in "${server_pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  server_pids=()
}
cleanup() {
  stop_servers
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  [ -n "$pg_data" ] && stop_postgres "$pg_data"
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT


# The load comes from one address and one player: the write limits would measure themselves.
# The saves are plain grades, without a replay to check (bench/grade_checks.sh measures checks).
rate_flags=(--address-writes 0 --player-writes 0 --no-require-replay)
server_pin=()  # the side-by-side runs pin the server to SERVER_CPUS
# Starts a server with the bench's data directory and ARGS; waits for its ready line and
# sets $port and $api to it.
start_server() {
  local out="$work/server${#server_pids[@]}.out"
  : > "$out"
  "${server_pin[@]}" "$server_bin" --listen 127.0.0.1:0 --data-dir "$work/data${#server_pids[@]}" "${rate_flags[@]}" "$@" \
    > "$out" 2> /dev/null &
  server_pids+=($!)
  for _ in $(seq 300); do grep -q 'listening on' "$out" && break; sleep 0.1; done
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$out")
  [ -n "$port" ] || { echo "the server did not start" >&2; exit 1; }
  api="http://127.0.0.1:$port/vonaro/vonaro_api.php"
}
# Games saved by the bench's player (user info field 6).
games() { curl -s "$api" -d "api=HTTP_GET_USER_INFO&uid=$uid&key=$key" | tail -c +4 | cut -d'|' -f7; }
# Answers a wrk report counts as 2xx.
answered() { awk '/requests in/ {n = $1} /Non-2xx/ {bad = $5} END {print n - bad}' "$1"; }
rps() { awk '/^Requests\/sec:/ {print $2}' "$1"; }
# CPU time (user and system, clock ticks) of the given processes so far.
cpu_ticks() { local total=0 pid; for pid in "$@"; do total=$((total + $(awk '{print $14 + $15}' "/proc/$pid/stat"))); done; echo $total; }
# Runs the wrk command "$@" with its report into REPORT (the first argument), and writes
# into REPORT.cpu the CPU microseconds per answer (= milliseconds per 1,000 answers) that processes $cpu_pids spent on it.
with_cpu() {
  local report=$1; shift
  local before after
  before=$(cpu_ticks $cpu_pids)
  "$@" > "$report"
  after=$(cpu_ticks $cpu_pids)
  awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v n="$(awk '/requests in/ {print $1}' "$report")" \
    'BEGIN { printf "%.2f", t * 1e6 / hz / n }' > "$report.cpu"
}
p99() { awk '$1 == "99%" {print $2}' "$1"; }
# Requests/s, p50 and p99 of a wrk report, and its non-2xx count.
summary() {
  local bad
  bad=$(awk '/Non-2xx/ {print $5}' "$1")
  echo "$(rps "$1") req/s, p50 $(awk '$1 == "50%" {print $2}' "$1"), p99 $(p99 "$1"), non-2xx ${bad:-0}"
}

# Registers the bench's player and saves a grade for every song; sets $uid and $key (the
# player's key; empty from a baseline server that issues none).
prepare_player() {
  local answer
  answer=$(curl -s "$api" -d 'api=HTTP_GET_UID&qex_uid=1&nickname=bench&avatar_url=&qex_coin=0' | tail -c +4 | tr -d '\n')
  uid=${answer%%|*}
  key=""; [ "$answer" = "$uid" ] || key=${answer#*|}
  for song in $(curl -s "$api" -d "api=HTTP_QUERY_USER_SONGS&uid=$uid&key=$key" | tail -c +4 | tr '#' '\n' | cut -d'|' -f1); do
    curl -s -o /dev/null "$api" -d "api=HTTP_SAVE_GAME_GRADE&uid=$uid&key=$key&song_id=$song&max_score=12345&max_combo=20&min_miss=1&medal_grade=1&medal_combo=2&medal_hit=0"
  done
  cat > "$work/songs.lua" <<LUA
wrk.method = "POST"
wrk.body = "api=HTTP_QUERY_USER_SONGS&uid=$uid&key=$key"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
LUA
  cat > "$work/save.lua" <<LUA
local n = 0
request = function()
  n = n + 1
  local body = "api=HTTP_SAVE_GAME_GRADE&uid=$uid&key=$key&song_id=1&max_score=" .. (n % 100000) ..
               "&max_combo=10&min_miss=2&medal_grade=2&medal_combo=2&medal_hit=2"
  return wrk.format("POST", "/vonaro/vonaro_api.php", {["Content-Type"] = "application/x-www-form-urlencoded"}, body)
end
LUA
}
cat > "$work/probe.lua" <<LUA
wrk.method = "POST"
wrk.body = "api=A"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
LUA

songs_run() { wrk -t4 -c"$2" -d"${seconds}s" --latency -s "$work/songs.lua" "$1" > "$3"; }
saves_run() { wrk -t2 -c"$2" -d"${seconds}s" --latency -s "$work/save.lua" "${1%/vonaro/vonaro_api.php}" > "$3"; }

# ---- 1. SQLite, one server, side by side with nginx
server_pin=(taskset -c "$server_cpus")
start_server --threads "$threads" --log-level "$log_level"
side_server=${server_pids[0]}
prepare_player
mkdir -p "$work/static"
chmod a+rx "$work/static"
curl -s -o "$work/static/songs.txt" "$api" -d "api=HTTP_QUERY_USER_SONGS&uid=$uid&key=$key"
chmod a+r "$work/static/songs.txt"
echo "api 6 answer: $(wc -c < "$work/static/songs.txt") bytes, uid $uid"

nport=$(free_port)
cat > "$work/nginx.conf" <<CONF
worker_processes $threads;
worker_rlimit_nofile 16384;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx.err;
events { worker_connections 4096; }
http {
  access_log off;
  keepalive_requests 10000000;
  server { listen 127.0.0.1:$nport; location / { root $work/static; } }
}
CONF
"${server_pin[@]}" "$nginx_bin" -p "$work" -c "$work/nginx.conf" &
nginx_pid=$!
for _ in $(seq 300); do curl -s -o /dev/null "http://127.0.0.1:$nport/songs.txt" && break; sleep 0.1; done
cmp -s <(curl -s "http://127.0.0.1:$nport/songs.txt") "$work/static/songs.txt" || { echo "nginx serves other bytes" >&2; exit 1; }
nginx_workers=$(pgrep -P "$nginx_pid" | tr '\n' ' ')

# Milliseconds of a wrk latency figure ("870.00us", "1.43ms", "2.01s").
in_ms() { awk -v t="$1" 'BEGIN { v = t + 0; if (t ~ /us$/) v /= 1000; else if (t ~ /[0-9]s$/ && t !~ /ms$/) v *= 1000; printf "%.3f", v }'; }
# The middle of the numbers on standard input (the lower middle of an even count).
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# One run of SIDE (server or nginx) at CONNECTIONS, appending "rps p99_ms cpu_ms_per_1000
# non2xx socket_errors" to $work/SIDE.CONNECTIONS.
side_run() {
  local side=$1 connections=$2 report="$work/$1.$2.wrk" target script=()
  if [ "$side" = server ]; then cpu_pids=$side_server; target=$api; script=(-s "$work/songs.lua")
  else cpu_pids=$nginx_workers; target="http://127.0.0.1:$nport/songs.txt"; fi
  with_cpu "$report" taskset -c "$load_cpus" wrk -t"$threads" -c"$connections" -d"${seconds}s" --timeout 10s \
    --latency "${script[@]}" "$target"
  echo "$(rps "$report") $(in_ms "$(p99 "$report")") $(awk '{ printf "%.2f", $1 }' "$report.cpu") \
    $(awk '/Non-2xx/ {print $5}' "$report" | grep . || echo 0) \
    $(awk '/Socket errors/ {gsub(",", ""); print $4 + $6 + $8 + $10}' "$report" | grep . || echo 0)" >> "$work/$side.$connections"
}
# Column N of the runs of SIDE at CONNECTIONS, their median.
side_median() { awk -v n="$3" '{ print $n }' "$work/$1.$2" | median; }
# The median over the turns of the server's figure N over nginx's in the same turn (the two
# runs of a turn are next to each other in time, so the machine's load weighs on both alike).
paired_ratio() {
  paste -d' ' "$work/server.$1" "$work/nginx.$1" | awk -v n="$2" '{ printf "%.4f\n", $n / $(n + 5) }' | median |
    awk '{ printf "%.2f", $1 }'
}
# Non-2xx answers and socket errors of all runs of SIDE at CONNECTIONS.
errors() { awk '{ b += $4; e += $5 } END { printf "%d, %d", b, e }' "$work/$1.$2"; }

# Each turn runs both sides at each connection count, the side that goes first alternating,
# so that a change in the machine's load between runs weighs on both.
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for turn in $(seq "$turns"); do
  for connections in 64 512 2000; do
    if [ $((turn % 2)) -eq 1 ]; then side_run server "$connections"; side_run nginx "$connections"
    else side_run nginx "$connections"; side_run server "$connections"; fi
  done
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
kill "$nginx_pid"; wait "$nginx_pid" 2>/dev/null || true; nginx_pid=""
stop_servers
server_pin=()
rm -rf "$work/data0"  # the runs below start from an empty database, as the first server's did
echo "machine: $(nproc) cores, load average $load_before before the side-by-side runs, $load_after after"
echo "side by side: server --threads $threads and nginx with $threads workers on CPUs $server_cpus, wrk -t$threads on CPUs $load_cpus;"
echo "  $turns alternated runs of ${seconds} s each, medians; ratio: the median of each turn's server/nginx;"
echo "  server --log-level $log_level, nginx without access log"
printf '%-6s | %-24s | %-24s | %-30s | %s\n' conns "req/s server nginx ratio" "p99 ms server nginx ratio" \
  "CPU ms/1000 server nginx ratio" "non-2xx, socket errors (server / nginx, all runs)"
for connections in 64 512 2000; do
  sr=$(side_median server $connections 1); nr=$(side_median nginx $connections 1)
  sp=$(side_median server $connections 2); np=$(side_median nginx $connections 2)
  sc=$(side_median server $connections 3); nc=$(side_median nginx $connections 3)
  printf '%-6s | %8.0f %8.0f %5s  | %7.3f %7.3f %6s   | %8.2f %8.2f %7s      | %s / %s\n' "$connections" \
    "$sr" "$nr" "$(paired_ratio $connections 1)" "$sp" "$np" "$(paired_ratio $connections 2)" "$sc" "$nc" \
    "$(paired_ratio $connections 3)" \
    "$(errors server "$connections")" "$(errors nginx "$connections")"
done
echo "every run (req/s, p99 ms, CPU ms/1000, non-2xx, socket errors):"
for side in server nginx; do for connections in 64 512 2000; do
  echo "  $side $connections: $(tr '\n' ';' < "$work/$side.$connections")"
done; done
[ "${SIDE_BY_SIDE_ONLY:-0}" = 1 ] && exit 0

start_server
prepare_player
wrk -t4 -c64 -d"${seconds}s" --latency -s "$work/probe.lua" "$api" > "$work/probe.wrk"
wrk -t4 -c64 -d"${seconds}s" --latency "http://127.0.0.1:$port/healthz" > "$work/healthz.wrk"
saves_run "$api" 8 "$work/save.wrk"

# Saves while the server is killed halfway through the run; a restart counts what was kept.
games_before=$(games)
saves_run "$api" 8 "$work/kill.wrk" &
wrk_pid=$!
sleep $((seconds / 2))
kill -9 "${server_pids[0]}"; wait "${server_pids[0]}" 2>/dev/null || true
server_pids=()
wait "$wrk_pid" || true
start_server
kept=$(( $(games) - games_before ))
acked=$(answered "$work/kill.wrk")
stop_servers

if [ -n "${BASELINE_BUILD:-}" ]; then
  own_bin=$server_bin
  server_bin="$BASELINE_BUILD/server/vonaro-server"
  own_flags=("${rate_flags[@]}"); rate_flags=()
  start_server
  prepare_player
  cpu_pids=${server_pids[0]}
  with_cpu "$work/baseline.wrk" wrk -t4 -c64 -d"${seconds}s" --latency -s "$work/songs.lua" "$api"
  stop_servers
  server_bin=$own_bin
  rate_flags=("${own_flags[@]}")
fi

echo "unpinned runs, default threads: load average $(cut -d' ' -f1-3 /proc/loadavg); ${seconds} s per run, loopback"
if [ -n "${BASELINE_BUILD:-}" ]; then
  echo "baseline build api 6, 64 connections: $(summary "$work/baseline.wrk"), $(cat "$work/baseline.wrk.cpu") us CPU/answer"
fi
echo "probe (no database), 64 connections: $(summary "$work/probe.wrk")"
echo "GET /healthz, 64 connections:        $(summary "$work/healthz.wrk")"
echo "SQLite  grade saves, 8 connections:  $(summary "$work/save.wrk")"
echo "kill -9 during saves: $acked answered 200, $kept kept after restart, lost $(( acked > kept ? acked - kept : 0 ))"

# ---- 2. PostgreSQL, one server and two on one database
if [ -z "$pg_bin" ]; then
  echo "PostgreSQL: skipped (no initdb under /usr/lib/postgresql; scripts/setup --test installs it)"
  exit 0
fi
pg_data="$work/pg"
start_postgres "$pg_data" 200

start_server --db "$db"
api_a=$api
prepare_player
songs_run "$api_a" 64 "$work/pg1.wrk"
saves_run "$api_a" 8 "$work/pg1save.wrk"
start_server --db "$db"
api_b=$api
songs_run "$api_a" 32 "$work/pg2a.wrk" & first=$!
songs_run "$api_b" 32 "$work/pg2b.wrk"; wait "$first"
saves_run "$api_a" 4 "$work/pg2asave.wrk" & first=$!
saves_run "$api_b" 4 "$work/pg2bsave.wrk"; wait "$first"
stop_servers

both() { awk -v a="$(rps "$1")" -v b="$(rps "$2")" 'BEGIN { printf "%.0f", a + b }'; }
echo "PostgreSQL (fsync on), one server:  api 6 $(summary "$work/pg1.wrk")"
echo "                                    saves $(summary "$work/pg1save.wrk")"
echo "PostgreSQL, two servers, one db:    api 6 $(both "$work/pg2a.wrk" "$work/pg2b.wrk") req/s (2 x 32 connections), p99 $(p99 "$work/pg2a.wrk") / $(p99 "$work/pg2b.wrk")"
echo "                                    saves $(both "$work/pg2asave.wrk" "$work/pg2bsave.wrk") req/s (2 x 4 connections), p99 $(p99 "$work/pg2asave.wrk") / $(p99 "$work/pg2bsave.wrk")"
