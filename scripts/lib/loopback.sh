# shellcheck shell=bash
# Sourced by the scripts that run servers of their own on loopback (bench/server_load.sh,
# bench/catalogue_memory.sh, bench/window_frames.sh, tests/fleet/fleet_test.sh):
#
#   free_port                   prints a free TCP port of 127.0.0.1
#   pg_bin                      PostgreSQL's server programs' folder (newest), empty when absent
#   as_pg COMMAND...            runs COMMAND as the postgres user when root (PostgreSQL
#                               refuses to run as root), else as the caller
#   wait_for_line TEXT FILE PID [SECONDS]
#                               returns once a line holding TEXT is in FILE (what process
#                               PID writes there; the file may not exist yet); false as soon
#                               as PID has ended without it, or after SECONDS (default 300),
#                               a bound only a hang reaches
#   start_postgres DIR MAX      a cluster of its own in DIR (made, owned by the runner) on a
#                               free port of 127.0.0.1, fsync on, at most MAX connections;
#                               sets pg_port and db (a libpq address); stop it with
#                               stop_postgres DIR

pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

wait_for_line() {
  local text=$1 file=$2 pid=$3 bound=${4:-300} fd line found=1
  # The follower is read here, not piped on: it ends as soon as the line is found (a pipe
  # would keep it waiting for output that never comes).
  exec {fd}< <(timeout "$bound" tail --pid="$pid" -n +1 -F "$file" 2>/dev/null)
  local follower=$!
  while IFS= read -r -u "$fd" line; do
    case $line in *"$text"*) found=0; break ;; esac
  done
  kill "$follower" 2>/dev/null
  exec {fd}<&-
  return $found
}

as_pg() { if [ "$(id -u)" -eq 0 ]; then /usr/sbin/runuser -u postgres -- "$@"; else "$@"; fi; }

start_postgres() {
  local dir=$1 max=$2
  mkdir -p "$dir"
  if [ "$(id -u)" -eq 0 ]; then chown postgres "$dir"; fi
  as_pg "$pg_bin/initdb" -D "$dir" -A trust -U vonaro -E UTF8 --locale=C > /dev/null
  pg_port=$(free_port)
  as_pg "$pg_bin/pg_ctl" start -w -t 60 -D "$dir" -l "$dir/server.log" \
    -o "-c listen_addresses=127.0.0.1 -c port=$pg_port -c unix_socket_directories=$dir -c max_connections=$max" > /dev/null
  db="postgresql://vonaro@127.0.0.1:$pg_port/postgres"
}

stop_postgres() { as_pg "$pg_bin/pg_ctl" stop -m immediate -D "$1" >/dev/null 2>&1 || true; }
