#!/usr/bin/env bash
# Frame times of the desktop window (under Xvfb) while its start-up request hangs on a server
# that drips one byte a second, beside the same run against a port that refuses at once: the
# window's frames must not wait on the network. The host's --log-frames lines give each
# frame's work and the time since the frame before; printed: median, 99th percentile and
# longest, over the frames after the window is ready, and the three longest frames' numbers.
#
#   bench/window_frames.sh [BUILD_DIR] [SECONDS]      defaults: build, 6
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${2:-6}
work=$(mktemp -d)
drip_pid=""
trap '[ -z "$drip_pid" ] || kill "$drip_pid" 2> /dev/null; rm -rf "$work"' EXIT

# The dripping server: headers, then one body byte a second, on a free loopback port.
python3 -u - > "$work/drip.port" <<'PY' &
import socket, threading, time
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(16)
print(listener.getsockname()[1], flush=True)
def serve(connection):
    try:
        connection.recv(65536)
        connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n")
        while True:
            connection.sendall(b"#")
            time.sleep(1)
    except OSError:
        pass
while True:
    connection, _ = listener.accept()
    threading.Thread(target=serve, args=(connection,), daemon=True).start()
PY
drip_pid=$!
# shellcheck source=../scripts/lib/loopback.sh
. "$(dirname "$0")/../scripts/lib/loopback.sh"
wait_for_line "" "$work/drip.port" "$drip_pid" 30 || { echo "the dripping server did not start" >&2; exit 1; }
drip="http://127.0.0.1:$(head -1 "$work/drip.port")"
refusing="http://127.0.0.1:$(free_port)"

run() {  # NAME SERVER
    mkdir -p "$work/$1"
    VONARO_HTTP_DEADLINE=600 timeout -k 5 120 xvfb-run -a -s '-screen 0 1280x720x24' \
        "$build/hosts/desktop/vonaro" --audio null --server "$2" --cache-dir "$work/$1/cache" \
        --data-dir "$work/$1/data" --seconds "$seconds" --verbose --log-frames 2> "$work/$1.log" > /dev/null || true
    python3 - "$1" "$work/$1.log" <<'PY'
import re, sys
name, path = sys.argv[1], sys.argv[2]
ready, work, gaps, answered = False, [], [], 0
for line in open(path, errors="replace"):
    ready = ready or "vonaro: ready:" in line
    answered += "response code:" in line
    m = re.search(r"frame (\d+): ([\d.]+) ms of work, ([\d.]+) ms since the last", line)
    if ready and m:
        work.append((float(m.group(2)), int(m.group(1))))
        gaps.append((float(m.group(3)), int(m.group(1))))
def line(label, values):
    v = sorted(values)
    longest = ", ".join("%d" % f for _, f in v[-3:][::-1])
    return "%-9s %-15s median %6.2f ms  p99 %6.2f ms  longest %6.2f ms (frames %s)" % (
        name, label, v[len(v) // 2][0], v[len(v) * 99 // 100][0], v[-1][0], longest)
print("%s: %d frames after ready, %d answers delivered" % (name, len(work), answered))
print(line("work", work))
print(line("interval", gaps))
PY
}
run drip "$drip"
run refusing "$refusing"
