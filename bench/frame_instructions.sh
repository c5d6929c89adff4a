#!/usr/bin/env bash
# Counts the instructions one busy play frame executes in the software rasteriser (the
# functions of SoftwareTarget and engine::spans, without the target's construction and the
# textures' device copies), under qemu-user, so the figure is the same on any machine and
# compares processors: qemu logs every translated block and every block it runs, and the
# counts are summed per function. Runs render_bench's BM_BusyPlayFrameWhole once (its set-up
# frames and one timed frame, all drawn whole) and divides by the frames drawn.
#
#   bench/frame_instructions.sh RENDER_BENCH EMULATOR [EMULATOR OPTIONS...]
#   bench/frame_instructions.sh build-arm64/bench/render_bench qemu-aarch64 -L ~/.cache/vonaro/arm64-sysroot
#   bench/frame_instructions.sh build/bench/render_bench qemu-x86_64 -cpu max       # SSE2 and AVX2
#   bench/frame_instructions.sh build-scalar/bench/render_bench qemu-x86_64 -cpu qemu64
#     (build-scalar configured with -DCMAKE_CXX_FLAGS=-U__SSE2__: the scalar spans; qemu64 has no AVX2)
# Takes a few minutes: every executed block is a line of qemu's log.
set -euo pipefail
[ $# -ge 2 ] || { sed -n 2,14p "$0" >&2; exit 2; }
bench=$1; shift

"$@" -d in_asm,exec,nochain "$bench" --benchmark_filter='BM_BusyPlayFrameWhole$' --benchmark_min_time=0 \
  2>&1 >/dev/null | awk '
  # A translated block: "IN: symbol", its instructions one a line, a blank line.
  /^IN:/ { inblock = 1; pc = ""; n = 0; name = $2; next }
  inblock && /^0x[0-9a-f]+:/ {
    if (pc == "") {
      pc = substr($1, 3); sub(":", "", pc); while (length(pc) < 16) pc = "0" pc
      if (name != "" && (!(name in entry) || pc < entry[name])) entry[name] = pc
    }
    n++; next
  }
  inblock && /^$/ { if (pc != "") size[pc] = n; inblock = 0; next }
  # A block run: "Trace N: host [flags/pc/...] symbol".
  /^Trace / {
    s = $0; sub(/^[^\[]*\[[0-9a-f]+\//, "", s); p = substr(s, 1, index(s, "/") - 1)
    while (length(p) < 16) p = "0" p
    f = $0; sub(/^[^\]]*\] ?/, "", f)
    runs[p]++
    if (f ~ /spans|SoftwareTarget/ && f !~ /SoftwareTargetC[12]E/) { spent[f] += size[p]; total += size[p] }
    next
  }
  END {
    for (f in entry) if (f ~ /SoftwareTarget8endFrameEv$/) frames = runs[entry[f]]
    if (frames == 0) { print "no frame was drawn" > "/dev/stderr"; exit 1 }
    printf "frames drawn: %d\nrasteriser instructions per frame: %.2f M\n", frames, total / frames / 1e6
    for (f in spent) printf "  %8.2f M  %s\n", spent[f] / frames / 1e6, f | "sort -rn | head -8"
  }'
