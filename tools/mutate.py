#!/usr/bin/env python3
"""Changes the code on purpose, one change at a time, and reports which changes the test
suite does not notice.

Each change replaces one exact piece of text in one source file. For every change the tool
applies it, rebuilds, runs the suite (stopping at the first failure), puts the file back and
records whether the change was caught ("killed") or not ("survived"). A surviving change
marks behaviour no test holds.

    tools/mutate.py                 # every change, build directory build-mutate/
    tools/mutate.py --list          # the changes and their numbers
    tools/mutate.py --only 1 3      # just these
    tools/mutate.py --build-dir b   # another build directory (configured when missing)

Exit status: 0 when every change was caught, 1 when one survived, 2 on a usage error or a
change whose text is not found exactly once (the code moved: update the table).
"""

import argparse
import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# (file, text as it is, text as changed, what the change breaks)
MUTATIONS = [
    ("engine/platform/HttpClient.cpp",
     "outcome.responseCode >= kErrorStatus", "outcome.responseCode > kErrorStatus",
     "an HTTP status of 400 counts as success"),
    ("engine/platform/CurlDownload.cpp",
     "} else if (status >= kErrorStatus) {", "} else if (status > kErrorStatus) {",
     "a size query answered with status 400 reports the error page's length"),
    ("Classes/play/GameScene.cpp",
     "if (!gameOver || spawner.getLiveNoteCount() != 0) return;", "if (!gameOver) return;",
     "the end of the song no longer waits for the live notes"),
    ("Classes/play/GameScene.cpp",
     "if (!(getBloodBar()->getHealth() > 0)) return;\n", "",
     "reports still count after the health ran out"),
    ("Classes/play/ScoreBoard.cpp",
     "if (combo > 2) {", "if (combo > 3) {",
     "a chain of three earns no bonus"),
    ("Classes/play/ScoreBoard.cpp",
     "if (doubleScoreTime > rules.doubleScoreDuration)", "if (doubleScoreTime >= rules.doubleScoreDuration)",
     "double score ends one step early"),
    ("Classes/play/ScoreBoard.cpp",
     "if (combo > maxCombo) {", "if (combo >= maxCombo) {",
     "a final chain as long as the longest is paid again"),
    ("Classes/play/SectionClock.cpp",
     "sectionIndex + 1 <= sectionCount + GameData::kFirstSection - 1",
     "sectionIndex + 1 <= sectionCount + GameData::kFirstSection",
     "the last section changes to a record that does not exist"),
    ("Classes/play/NoteSpawner.cpp",
     "if (noteNumber < 3 && liveNoteCount < 2 && allowSlider)", "if (noteNumber < 4 && liveNoteCount < 2 && allowSlider)",
     "a slider's second number runs past the group's last"),
    ("Classes/play/Timeline.cpp",
     "if (!limited || t < limit)", "if (!limited || t <= limit)",
     "a note exactly 2 s before a spinner is still made"),
    ("Classes/play/GameData.cpp",
     "if (!(table[0][1] > 0)) {", "if (!(table[0][1] >= 0)) {",
     "a start health of 0 is accepted"),
]


def run(cmd, cwd):
    return subprocess.run(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0


def configure(build_dir):
    if (build_dir / "build.ninja").exists():
        return True
    return run(["cmake", "-S", str(ROOT), "-B", str(build_dir), "-G", "Ninja", "-DVONARO_BUILD_BENCH=OFF"], ROOT)


def caught(build_dir, jobs):
    """True when the change breaks the build or a test."""
    if not run(["cmake", "--build", str(build_dir)], ROOT):
        return True
    return not run(["ctest", "-j", str(jobs), "--stop-on-failure"], build_dir)


def try_mutation(number, mutation, build_dir, jobs):
    path, before, after, meaning = mutation
    source = ROOT / path
    original = source.read_text()
    if original.count(before) != 1:
        print(f"{number:2}  {path}: the text to change is found {original.count(before)} times", flush=True)
        return None
    try:
        source.write_text(original.replace(before, after))
        killed = caught(build_dir, jobs)
    finally:
        source.write_text(original)
    print(f"{number:2}  {'killed  ' if killed else 'SURVIVED'}  {path}: {meaning}", flush=True)
    return killed


def main():
    parser = argparse.ArgumentParser(description="Apply code changes one at a time and report which survive the tests.")
    parser.add_argument("--list", action="store_true", help="list the changes and exit")
    parser.add_argument("--only", type=int, nargs="+", metavar="N", help="run only these changes")
    parser.add_argument("--build-dir", default="build-mutate", help="build directory (default build-mutate)")
    parser.add_argument("--jobs", type=int, default=8, help="parallel test processes (default 8)")
    args = parser.parse_args()

    chosen = list(enumerate(MUTATIONS, 1))
    if args.only:
        unknown = [n for n in args.only if not 1 <= n <= len(MUTATIONS)]
        if unknown:
            parser.error(f"no change numbered {unknown[0]} (1 to {len(MUTATIONS)})")
        chosen = [(n, m) for n, m in chosen if n in args.only]
    if args.list:
        for number, (path, _, _, meaning) in chosen:
            print(f"{number:2}  {path}: {meaning}")
        return 0

    build_dir = (ROOT / args.build_dir).resolve()
    if not configure(build_dir) or not run(["cmake", "--build", str(build_dir)], ROOT):
        print("mutate: the unchanged tree does not build", file=sys.stderr)
        return 2
    if caught(build_dir, args.jobs):
        print("mutate: the unchanged tree fails its tests; fix that first", file=sys.stderr)
        return 2

    results = [try_mutation(number, mutation, build_dir, args.jobs) for number, mutation in chosen]
    run(["cmake", "--build", str(build_dir)], ROOT)  # leave the build matching the sources
    if None in results:
        return 2
    survived = results.count(False)
    print(f"{len(results) - survived} of {len(results)} changes caught, {survived} survived")
    return 1 if survived else 0


if __name__ == "__main__":
    sys.exit(main())
