#!/usr/bin/env python3
"""The compact form of ctest's output, for scripts/lib/stages.sh.

  progress STAGE          reads ctest's output on standard input and prints a line at each
                          tenth of the tests run, and the name of each test that fails
  record STAGE JUNIT FILE prints every failed test's output in full from ctest's JUnit file,
                          and appends the stage's counts and skip reasons to FILE
  error STAGE TEXT FILE   appends a stage that failed without test results (TEXT says why)
  passed STAGE FILE       appends a stage that passed without test results of its own
  summary FILE            prints each stage's counts with the reason of every skip, then the
                          totals as the last line: "N passed, N failed, N skipped"

FILE holds one JSON object a line, one a stage.
"""

import json
import re
import sys
import xml.etree.ElementTree as ElementTree

# "12/523 Test #40: Suite.Name ......   Passed    0.01 sec" and its failing forms.
STATUS_LINE = re.compile(r"^\s*(\d+)/(\d+) Test\s+#\d+: (\S+) \.*\s*(\*\*\*)?(.*?)\s+([\d.]+) sec\s*$")
# GoogleTest's skip: "file:line: Skipped", the reason, then "[  SKIPPED ] Name".
SKIP_REASON = re.compile(r": Skipped\n(.*?)\n?\[  SKIPPED \]", re.S)
PROGRESS_STEPS = 10
# Tests named in one skip line of the summary; the others are counted.
NAMES_SHOWN = 3
# ctest's statuses of a test that did not run but did not fail: skipped by the test itself,
# or disabled in the build.
NOT_FAILED = ("Skipped", "Not Run (Disabled)")


def progress(stage):
    shown = 0
    failed = 0
    for line in sys.stdin:
        match = STATUS_LINE.match(line)
        if not match:
            continue
        done, total, name, bad, status = int(match[1]), int(match[2]), match[3], match[4], match[5]
        if bad and not status.startswith(NOT_FAILED):
            failed += 1
            print(f"{stage}: failed: {name} ({status}, {match[6]} s)", flush=True)
        step = done * PROGRESS_STEPS // total
        if step > shown or done == total:
            shown = step
            print(f"{stage}: {done}/{total} tests run, {failed} failed", flush=True)


def skipped(case):
    """Whether the test skipped itself or is disabled; a test ctest could not start (its
    program missing) is "notrun" too, and failed."""
    if case.get("status") == "disabled":
        return True
    mark = case.find("skipped")
    return case.get("status") == "notrun" and mark is not None and mark.get("message", "").startswith("SKIP_")


def skip_reason(case):
    if case.get("status") == "disabled":
        return "disabled in the build"
    output = case.findtext("system-out") or ""
    found = SKIP_REASON.search(output)
    if found and found[1].strip():
        return " ".join(found[1].split())
    return "no reason given"


def record(stage, junit, summary_file):
    cases = ElementTree.parse(junit).getroot().iter("testcase")
    result = {"stage": stage, "passed": 0, "failed": 0, "skipped": 0, "skips": {}, "failures": []}
    for case in cases:
        name = case.get("name")
        status = case.get("status")
        if status == "run":
            result["passed"] += 1
        elif skipped(case):
            result["skipped"] += 1
            result["skips"].setdefault(skip_reason(case), []).append(name)
        else:
            result["failed"] += 1
            result["failures"].append(name)
            print(f"\n===== {stage}: {name} failed; its output:")
            print((case.findtext("system-out") or "").rstrip())
    if result["failures"]:
        print()
    with open(summary_file, "a", encoding="utf-8") as out:
        out.write(json.dumps(result) + "\n")


def error(stage, text, summary_file):
    with open(summary_file, "a", encoding="utf-8") as out:
        out.write(json.dumps({"stage": stage, "error": text}) + "\n")


def passed(stage, summary_file):
    with open(summary_file, "a", encoding="utf-8") as out:
        out.write(json.dumps({"stage": stage, "ok": "passed (no test counts of its own)"}) + "\n")


def summary(summary_file):
    totals = {"passed": 0, "failed": 0, "skipped": 0}
    with open(summary_file, encoding="utf-8") as lines:
        stages = [json.loads(line) for line in lines if line.strip()]
    width = max((len(s["stage"]) for s in stages), default=0)
    print("\nsummary:")
    for s in stages:
        if "error" in s:
            print(f"  {s['stage']:<{width}}  FAILED: {s['error']}")
            totals["failed"] += 1
            continue
        if "ok" in s:
            print(f"  {s['stage']:<{width}}  {s['ok']}")
            continue
        print(f"  {s['stage']:<{width}}  {s['passed']} passed, {s['failed']} failed, {s['skipped']} skipped")
        for name in s["failures"]:
            print(f"  {'':<{width}}    failed: {name}")
        for reason, names in s["skips"].items():
            shown = ", ".join(names[:NAMES_SHOWN])
            if len(names) > NAMES_SHOWN:
                shown += f" and {len(names) - NAMES_SHOWN} more"
            print(f"  {'':<{width}}    skipped {shown}: {reason}")
        for key in totals:
            totals[key] += s[key]
    print(f"{totals['passed']} passed, {totals['failed']} failed, {totals['skipped']} skipped")


def main(args):
    commands = {"progress": (progress, 1), "record": (record, 3), "error": (error, 3), "passed": (passed, 2),
                "summary": (summary, 1)}
    if not args or args[0] not in commands or len(args) != commands[args[0]][1] + 1:
        sys.exit(__doc__)
    commands[args[0]][0](*args[1:])


if __name__ == "__main__":
    main(sys.argv[1:])
