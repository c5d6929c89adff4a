#!/usr/bin/env bash
# The fleet recipe of docs/server.md, run whole on loopback: a private certificate authority
# and a certificate for 127.0.0.1 made here with openssl; a PostgreSQL cluster of the test's
# own; two vonaro-servers on that one database; nginx in front of both, ending TLS. Then:
#  1. the game (vonaro-headless) pointed at the https:// address registers and loads its
#     user row with --ca-file naming the authority, and gets nowhere without it (the
#     certificate is checked);
#  2. the game's whole tour through the front: a song downloaded, played by the built-in
#     player with its game ticket, the grade saved with its replay checked;
#  3. fleet_load.py: simulated players (each from a loopback address of its own) doing the
#     whole tour through the front for FLEET_SECONDS (default 20), their grade the tour's
#     game with its replay: players per second, p50/p99 per api, nothing lost;
#  4. both servers answered part of the load, and their metrics agree with it.
# Bound: the whole run stays under about 3 minutes (each wait has its own deadline). Exits
# 0 when every check passed, 1 on a failure, 0 with "skipped: ..." when a program is missing.
# Usage: tests/fleet/fleet_test.sh [BUILD_DIR]        (default: build)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-build}" && pwd)
seconds=${FLEET_SECONDS:-20}
server_bin="$build/server/vonaro-server"
headless_bin="$build/hosts/headless/vonaro-headless"
for program in "$server_bin" "$headless_bin"; do
  [ -x "$program" ] || { echo "fleet: no $program: build first" >&2; exit 1; }
done
nginx_bin=$(command -v nginx || echo /usr/sbin/nginx)
# shellcheck source=../../scripts/lib/loopback.sh
. "$here/../../scripts/lib/loopback.sh"
for needed in "$nginx_bin" "$(command -v openssl || true)" "$(command -v python3 || true)" "${pg_bin:+$pg_bin/initdb}"; do
  [ -n "$needed" ] && [ -x "$needed" ] || { echo "fleet: skipped: nginx, openssl, python3 or PostgreSQL missing (scripts/setup installs them)"; exit 0; }
done

work=$(mktemp -d)
chmod a+rx "$work"  # nginx workers and PostgreSQL run as other users
server_pids=(); nginx_pid=""; pg_data=""
cleanup() {
  for pid in "${server_pids[@]}"; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  [ -n "$nginx_pid" ] && { kill "$nginx_pid" 2>/dev/null || true; wait "$nginx_pid" 2>/dev/null || true; }
  [ -n "$pg_data" ] && stop_postgres "$pg_data"
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "fleet: FAILED: $*" >&2; exit 1; }

# ---- a private authority and the front's certificate (IP 127.0.0.1), valid two days
tls="$work/tls"; mkdir -p "$tls"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Vonaro fleet test authority" \
  -keyout "$tls/ca.key" -out "$tls/ca.pem" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$tls/front.key" -out "$tls/front.csr" 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n' > "$tls/front.ext"
openssl x509 -req -in "$tls/front.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca.key" -CAcreateserial -days 2 \
  -extfile "$tls/front.ext" -out "$tls/front.pem" 2>/dev/null
chmod a+rx "$tls"; chmod a+r "$tls"/*

# ---- one PostgreSQL database
pg_data="$work/pg"
start_postgres "$pg_data" 100

# ---- two servers on it. Every request reaches them from nginx's address, so the limits
# per address would count the whole fleet's players as one: they are off here. The game's
# tour is played by the built-in player (--allow-autoplay); the load's players send that
# game's replay without a ticket of their own, which --no-require-replay checks alone.
ports=(); metrics_ports=()
for n in 0 1; do
  out="$work/server$n.out"
  "$server_bin" --listen 127.0.0.1:0 --metrics-listen 127.0.0.1:0 --data-dir "$work/data$n" --db "$db" \
    --address-registrations 0 --address-writes 0 --allow-autoplay --no-require-replay --log-level refusals > "$out" 2> "$work/server$n.err" &
  server_pids+=($!)
  wait_for_line 'listening on' "$out" "${server_pids[-1]}" || fail "server $n did not start: $(cat "$work/server$n.err")"
  ports+=("$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$out")")
  metrics_ports+=("$(sed -n 's/.*metrics on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$out")")
done

# ---- nginx in front, ending TLS
front=$(free_port)
mkdir -p "$work/nginx-temp"; chmod a+rwx "$work/nginx-temp"
cat > "$work/nginx.conf" <<CONF
worker_processes 2;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx.err notice;  # notice: the line that says its sockets are open
events { worker_connections 2048; }
http {
  access_log off;
  client_body_temp_path $work/nginx-temp/body;
  proxy_temp_path $work/nginx-temp/proxy;
  fastcgi_temp_path $work/nginx-temp/fastcgi;
  uwsgi_temp_path $work/nginx-temp/uwsgi;
  scgi_temp_path $work/nginx-temp/scgi;
  upstream vonaro {
    hash \$remote_addr consistent;  # a game ticket is redeemed at the server that issued it
    server 127.0.0.1:${ports[0]} max_fails=3 fail_timeout=5s;
    server 127.0.0.1:${ports[1]} max_fails=3 fail_timeout=5s;
    keepalive 64;
  }
  server {
    listen 127.0.0.1:$front ssl;
    ssl_certificate $tls/front.pem;
    ssl_certificate_key $tls/front.key;
    ssl_protocols TLSv1.2 TLSv1.3;
    client_max_body_size 320k;
    client_body_buffer_size 320k;
    location / {
      proxy_pass http://vonaro;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
      proxy_set_header Host \$http_host;
      proxy_set_header X-Forwarded-Proto https;
    }
  }
}
CONF
"$nginx_bin" -p "$work" -c "$work/nginx.conf" &
nginx_pid=$!
base="https://127.0.0.1:$front"
# nginx opens its listening sockets before it starts its workers, and says so.
wait_for_line 'start worker process' "$work/nginx.err" "$nginx_pid" || fail "nginx did not start: $(cat "$work/nginx.err")"
curl -sf --cacert "$tls/ca.pem" "$base/healthz" > /dev/null || fail "nginx did not answer: $(cat "$work/nginx.err")"
echo "fleet: nginx (TLS) on $front in front of servers on ${ports[*]}, PostgreSQL on $pg_port"

# ---- 1. the game through the front, its certificate checked
game_row() {  # the user row of the main menu's dump of a headless run with extra flags "$@"
  local name=$1; shift
  printf 'uid = %s\nnickname = Fleet %s\n' "$((7000 + ${#name}))" "$name" > "$work/$name.profile"
  timeout 120 "$headless_bin" --audio null --no-render --server "$base" --profile "$work/$name.profile" \
    --cache-dir "$work/$name-cache" --data-dir "$work/$name-data" --seconds 3 --dump "2.5:$work/$name.json" "$@" \
    > "$work/$name.log" 2>&1 || true
  python3 -c 'import json,sys; t=json.load(open(sys.argv[1]))["tables"].get("UserInfo::userInfo") or []; print("|".join(t[0]) if t else "")' \
    "$work/$name.json" 2>/dev/null || true
}
row=$(game_row trusted --ca-file "$tls/ca.pem")
[ -n "$row" ] || fail "the game with --ca-file got no user row through $base: $(tail -5 "$work/trusted.log")"
echo "fleet: the game through $base with --ca-file: user row $row"
case "$row" in *"|https://127.0.0.1:$front/vonaro/avatar?id="*) ;; *) fail "the avatar address is not the front's https one: $row" ;; esac
untrusted=$(game_row untrusted)
[ -z "$untrusted" ] || fail "the game without --ca-file trusted the private certificate: $untrusted"
echo "fleet: without --ca-file the game refuses the certificate (no user row)"

# ---- 2. the game's whole tour through the front (tools/tour/tour.touches, the built-in player):
# it registers, downloads the server's song, plays it and saves the grade with its replay,
# which a server checks by playing it again. That grade and replay are the load's.
printf 'uid = 7100\nnickname = Fleet tour\n' > "$work/tour.profile"
tour_end=$(sed -n 's/^# end //p' "$here/../../tools/tour/tour.touches")
timeout 120 "$headless_bin" --audio null --no-render --server "$base" --ca-file "$tls/ca.pem" \
  --profile "$work/tour.profile" --cache-dir "$work/tour-cache" --data-dir "$work/tour-data" --autoplay \
  --touches "$here/../../tools/tour/tour.touches" --seconds "$tour_end" > "$work/tour.log" 2>&1 || true
result=$(grep '^result: score=' "$work/tour.log" | tail -1)
[ -n "$result" ] || fail "the game's tour through the front ended without a result: $(tail -5 "$work/tour.log")"
python3 - "$base" "$tls/ca.pem" "$result" "$work/grade.txt" <<'PY' || fail "the tour's grade was not kept with its replay"
import re, ssl, sys, urllib.error, urllib.request
base, ca, result, out = sys.argv[1:5]
context = ssl.create_default_context(cafile=ca)
def api(body):
    data = urllib.request.urlopen(base + "/vonaro/vonaro_api.php", body.encode(), context=context).read()
    return [row.split("|") for row in data[3:].decode().rstrip("\n").split("#")]
uid = api("api=HTTP_GET_FRIEND_LIST&friend_ids=7100")[0][0]
def kept(song):  # the player's kept replay of the song, or None (404)
    try:
        return api(f"api=HTTP_GET_BEST_REPLAY&uid={uid}&song_id={song}")[0]
    except urllib.error.HTTPError:
        return None
song = next(str(n) for n in range(1, 100) if kept(n))
score, replay = kept(song)
found = re.search(r"score=(\d+) max_combo=(\d+) misses=(\d+) medals=(\d+),(\d+),(\d+)", result).groups()
assert score == found[0], (score, found)
open(out, "w").write("\n".join([song, *found, replay]) + "\n")
PY
echo "fleet: the game's tour through the front saved its grade with a checked replay ($result)"

# ---- 3. the load, and the CPU time each part of the fleet spent on it (what limits it)
cpu_seconds() {  # user + system CPU seconds of the given processes and their reaped children so far
  local ticks=0 pid
  for pid in "$@"; do [ -r "/proc/$pid/stat" ] && ticks=$((ticks + $(awk '{print $14 + $15 + $16 + $17}' "/proc/$pid/stat"))); done
  awk -v t=$ticks -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.1f", t / hz }'
}
postgres_pids=$(pgrep -P "$(head -1 "$pg_data/postmaster.pid")" | tr '\n' ' ')
nginx_workers=$(pgrep -P "$nginx_pid" | tr '\n' ' ')
checkers=$(for pid in "${server_pids[@]}"; do pgrep -P "$pid"; done | tr '\n' ' ')  # replay checker processes
before=("$(cpu_seconds "${server_pids[@]}")" "$(cpu_seconds $nginx_workers)" "$(cpu_seconds $postgres_pids)" "$(cpu_seconds $checkers)")
python3 "$here/fleet_load.py" 127.0.0.1 "$front" "$tls/ca.pem" "$work/grade.txt" "$seconds" "${FLEET_PROCESSES:-4}" "${FLEET_THREADS:-8}" \
  | tee "$work/load.txt" || fail "the load test found refusals or lost saves"
postgres_pids=$(pgrep -P "$(head -1 "$pg_data/postmaster.pid")" | tr '\n' ' ')  # its backends come and go
after=("$(cpu_seconds "${server_pids[@]}")" "$(cpu_seconds $nginx_workers)" "$(cpu_seconds $postgres_pids)" "$(cpu_seconds $checkers)")
echo "fleet: CPU seconds during the load: servers $(awk -v a="${after[0]}" -v b="${before[0]}" 'BEGIN{print a-b}')," \
  "their $(echo $checkers | wc -w) replay checkers $(awk -v a="${after[3]}" -v b="${before[3]}" 'BEGIN{print a-b}')," \
  "nginx $(awk -v a="${after[1]}" -v b="${before[1]}" 'BEGIN{print a-b}')," \
  "PostgreSQL backends alive at the end $(awk -v a="${after[2]}" -v b="${before[2]}" 'BEGIN{print a-b}')," \
  "players $(sed -n 's/.*load generator CPU \([0-9.]*\) s.*/\1/p' "$work/load.txt") (of ${seconds} s)"

# ---- 4. both servers took part; their metrics count what they answered
for n in 0 1; do
  metrics=$(curl -sf "http://127.0.0.1:${metrics_ports[$n]}/metrics") || fail "no metrics from server $n"
  saves=$(echo "$metrics" | sed -n 's/^vonaro_answers_total{api="HTTP_SAVE_GAME_GRADE",status="200"} //p')
  [ "${saves:-0}" -gt 0 ] || fail "server $n saved no grade: the front did not spread the load"
  checks=$(echo "$metrics" | sed -n 's/^vonaro_replay_check_seconds_count //p')
  [ "${checks:-0}" -ge "$saves" ] || fail "server $n counted $checks replay checks for $saves saves"
  echo "fleet: server $n answered $saves grade saves after $checks replay checks"
done
total=$(sed -n 's/.*: \([0-9]*\) tours.*/\1/p' "$work/load.txt")
echo "fleet: passed ($total players, nothing lost; machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg))"
