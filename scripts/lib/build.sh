# shellcheck shell=bash
# Sourced by scripts/run, scripts/test and scripts/test-tsan: the build's parallelism and the
# one configuration of build/ that scripts/run and scripts/test share (the same flags, so
# neither rebuilds what the other built), and a quiet configure-and-build step.

# VONARO_BUILD_JOBS: compile jobs at once, and tests at once (default: every core).
build_jobs=${VONARO_BUILD_JOBS:-$(nproc)}
if ! [[ $build_jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "VONARO_BUILD_JOBS must be a whole number above 0, not \"$build_jobs\"" >&2
  exit 2
fi

# The normal build: build/, warnings as errors.
# shellcheck disable=SC2034  # used by the scripts that source this file
normal_build=(build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVONARO_WERROR=ON)

# build_tree WHO DIR [CMAKE_FLAGS...] [-- TARGETS...]: configures DIR with the flags and
# builds the targets (all when none are named), the output in DIR/build.log. On a failure it
# shows the log's last 40 lines and returns 1.
build_tree() {
  local who=$1 dir=$2
  shift 2
  local flags=() targets=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do flags+=("$1"); shift; done
  [ $# -eq 0 ] || { shift; targets=("$@"); }
  mkdir -p "$dir"
  local log=$dir/build.log
  echo "$who: building $dir/${targets[*]:+ (${targets[*]})} with $build_jobs jobs; log in $log"
  if ! { cmake -S . -B "$dir" -G Ninja "${flags[@]}" &&
         cmake --build "$dir" -j "$build_jobs" ${targets[@]:+--target "${targets[@]}"}; } > "$log" 2>&1; then
    tail -n 40 "$log"
    echo "$who: the build of $dir/ failed; the whole log is $log" >&2
    return 1
  fi
}
