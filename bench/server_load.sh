#!/usr/bin/env bash
# Load test of vonaro-server on loopback, bounded in time (BENCH_SECONDS per run, default 10):
#  1. api 6 (the player's songs, every song played) at 64 keep-alive connections with wrk,
#     against nginx serving a static file of the same bytes in the same run;
#  2. the probe (no database) and /healthz on the same server, to show the HTTP layer's share;
#  3. grade saves per second with the database's full durability (8 connections);
#  4. saves while the server is killed with SIGKILL: how many answered saves a restart lost.
# Installs wrk and nginx with apt-get when they are missing. Usage:
#   bench/server_load.sh [BUILD_DIR]        (default: build)
set -euo pipefail

build=${1:-build}
seconds=${BENCH_SECONDS:-10}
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

work=$(mktemp -d)
server_pid=""; nginx_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# The server, on a free port with the bench's data directory; waits for its ready line.
start_server() {
  : > "$work/server.out"
  "$server_bin" --listen 127.0.0.1:0 --data-dir "$work/data" > "$work/server.out" 2> /dev/null &
  server_pid=$!
  for _ in $(seq 300); do grep -q 'listening on' "$work/server.out" && break; sleep 0.1; done
  port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/server.out")
  [ -n "$port" ] || { echo "the server did not start" >&2; exit 1; }
  api="http://127.0.0.1:$port/vonaro/vonaro_api.php"
}
# Games saved by the bench's player (user info field 6).
games() { curl -s "$api" -d "api=HTTP_GET_USER_INFO&uid=$uid" | tail -c +4 | cut -d'|' -f7; }
# Answers a wrk report counts as 2xx.
answered() { awk '/requests in/ {n = $1} /Non-2xx/ {bad = $5} END {print n - bad}' "$1"; }

start_server

uid=$(curl -s "$api" -d 'api=HTTP_GET_UID&qex_uid=1&nickname=bench&avatar_url=&qex_coin=0' | tail -c +4 | tr -d '\n')
for song in $(curl -s "$api" -d "api=HTTP_QUERY_USER_SONGS&uid=$uid" | tail -c +4 | tr '#' '\n' | cut -d'|' -f1); do
  curl -s -o /dev/null "$api" -d "api=HTTP_SAVE_GAME_GRADE&uid=$uid&song_id=$song&max_score=12345&max_combo=20&min_miss=1&medal_grade=1&medal_combo=2&medal_hit=0"
done
mkdir -p "$work/static"
chmod a+rx "$work" "$work/static"  # nginx workers run as another user
curl -s -o "$work/static/songs.txt" "$api" -d "api=HTTP_QUERY_USER_SONGS&uid=$uid"
chmod a+r "$work/static/songs.txt"
echo "api 6 answer: $(wc -c < "$work/static/songs.txt") bytes, uid $uid"

# nginx with the same bytes as a static file.
nport=$(free_port)
cat > "$work/nginx.conf" <<CONF
worker_processes auto;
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
"$nginx_bin" -p "$work" -c "$work/nginx.conf" &
nginx_pid=$!
for _ in $(seq 300); do curl -s -o /dev/null "http://127.0.0.1:$nport/songs.txt" && break; sleep 0.1; done
cmp -s <(curl -s "http://127.0.0.1:$nport/songs.txt") "$work/static/songs.txt" || { echo "nginx serves other bytes" >&2; exit 1; }

cat > "$work/songs.lua" <<LUA
wrk.method = "POST"
wrk.body = "api=HTTP_QUERY_USER_SONGS&uid=$uid"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
LUA
cat > "$work/probe.lua" <<LUA
wrk.method = "POST"
wrk.body = "api=A"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
LUA
cat > "$work/save.lua" <<LUA
local n = 0
request = function()
  n = n + 1
  local body = "api=HTTP_SAVE_GAME_GRADE&uid=$uid&song_id=1&max_score=" .. (n % 100000) ..
               "&max_combo=10&min_miss=2&medal_grade=2&medal_combo=2&medal_hit=2"
  return wrk.format("POST", "/vonaro/vonaro_api.php", {["Content-Type"] = "application/x-www-form-urlencoded"}, body)
end
LUA

# Requests/s, p50 and p99 of a wrk report, and its non-2xx count.
summary() {
  local report=$1
  local rps p50 p99 bad
  rps=$(awk '/^Requests\/sec:/ {print $2}' "$report")
  p50=$(awk '$1 == "50%" {print $2}' "$report")
  p99=$(awk '$1 == "99%" {print $2}' "$report")
  bad=$(awk '/Non-2xx/ {print $5}' "$report")
  echo "$rps req/s, p50 $p50, p99 $p99, non-2xx ${bad:-0}"
}

wrk -t4 -c64 -d"${seconds}s" --latency -s "$work/songs.lua" "$api" > "$work/server.wrk"
wrk -t4 -c64 -d"${seconds}s" --latency "http://127.0.0.1:$nport/songs.txt" > "$work/nginx.wrk"
wrk -t4 -c64 -d"${seconds}s" --latency -s "$work/probe.lua" "$api" > "$work/probe.wrk"
wrk -t4 -c64 -d"${seconds}s" --latency "http://127.0.0.1:$port/healthz" > "$work/healthz.wrk"
wrk -t2 -c8 -d"${seconds}s" --latency -s "$work/save.lua" "http://127.0.0.1:$port" > "$work/save.wrk"

# Saves while the server is killed halfway through the run; a restart counts what was kept.
games_before=$(games)
wrk -t2 -c8 -d"${seconds}s" -s "$work/save.lua" "http://127.0.0.1:$port" > "$work/kill.wrk" &
wrk_pid=$!
sleep $((seconds / 2))
kill -9 "$server_pid"; wait "$server_pid" 2>/dev/null || true
wait "$wrk_pid" || true
start_server
kept=$(( $(games) - games_before ))
acked=$(answered "$work/kill.wrk")

server_rps=$(awk '/^Requests\/sec:/ {print $2}' "$work/server.wrk")
nginx_rps=$(awk '/^Requests\/sec:/ {print $2}' "$work/nginx.wrk")
echo "machine: $(nproc) cores; ${seconds} s per run, loopback"
echo "vonaro-server api 6, 64 connections: $(summary "$work/server.wrk")"
echo "nginx same bytes,   64 connections: $(summary "$work/nginx.wrk")"
echo "ratio: $(awk -v a="$server_rps" -v b="$nginx_rps" 'BEGIN { printf "%.0f %%", 100 * a / b }') of nginx (goal 50 %)"
echo "vonaro-server probe (no database): $(summary "$work/probe.wrk")"
echo "vonaro-server GET /healthz:        $(summary "$work/healthz.wrk")"
echo "grade saves (synchronous=FULL), 8 connections: $(summary "$work/save.wrk")"
echo "kill -9 during saves: $acked answered 200, $kept kept after restart, lost $(( acked > kept ? acked - kept : 0 ))"
