# shellcheck shell=bash
# Sourced by scripts/test and the scripts of its stages (scripts/test-tsan, ...): each stage
# builds and runs tests, and records its counts in one summary that scripts/test prints last.
#
#   stage NAME COMMAND...       runs COMMAND as the stage NAME; a stage that records no test
#                               results of its own counts as one failure when it fails, and
#                               is listed as passed otherwise
#   test_tree NAME DIR [CTEST_FLAGS...]
#                               runs DIR's tests, compactly: a progress line at each tenth,
#                               failing tests named as they fail, their output in full at the
#                               end, and NAME's counts and skip reasons in the summary
#   print_summary               every stage's passed / failed / skipped, each skip's reason,
#                               and the totals as the very last line; false when any failed
#   finish_stage                for a stage's own script: print_summary when it runs alone,
#                               else true (scripts/test prints the summary at its end)
#
# VONARO_TEST_SUMMARY names the summary file; a script run alone makes its own. The tests
# run at once are build.sh's build_jobs.
# shellcheck source=scripts/lib/build.sh
. scripts/lib/build.sh

readonly test_report="scripts/lib/test-report.py"
summary_is_own=""
if [ -z "${VONARO_TEST_SUMMARY:-}" ]; then
  summary_is_own=1
  VONARO_TEST_SUMMARY=$(mktemp)
  trap 'rm -f "$VONARO_TEST_SUMMARY"' EXIT
fi
export VONARO_TEST_SUMMARY

stage() {
  local name=$1 status=0 recorded
  shift
  echo "== $name"
  recorded=$(wc -l < "$VONARO_TEST_SUMMARY")
  "$@" || status=$?
  if [ "$(wc -l < "$VONARO_TEST_SUMMARY")" -eq "$recorded" ]; then
    if [ $status -ne 0 ]; then
      python3 "$test_report" error "$name" "ended with exit status $status before its tests ran" "$VONARO_TEST_SUMMARY"
    else
      python3 "$test_report" passed "$name" "$VONARO_TEST_SUMMARY"
    fi
  fi
  return 0
}

test_tree() {
  local name=$1 dir=$2
  shift 2
  local junit=$dir/ctest-results.xml log=$dir/ctest.log
  rm -f "$junit"
  echo "$name: running the tests of $dir/ with $build_jobs at once; full output in $log"
  (cd "$dir" && ctest --output-on-failure --output-junit ctest-results.xml -j "$build_jobs" "$@") 2>&1 |
    tee "$log" | python3 "$test_report" progress "$name"
  if [ ! -s "$junit" ]; then
    tail -n 20 "$log"
    python3 "$test_report" error "$name" "ctest gave no results (see $log)" "$VONARO_TEST_SUMMARY"
    return 1
  fi
  python3 "$test_report" record "$name" "$junit" "$VONARO_TEST_SUMMARY"
}

print_summary() {
  python3 "$test_report" summary "$VONARO_TEST_SUMMARY"
  ! grep -qE '"error"|"failed": [1-9]' "$VONARO_TEST_SUMMARY"
}

finish_stage() {
  [ -z "$summary_is_own" ] || print_summary
}
