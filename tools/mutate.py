#!/usr/bin/env python3
"""Changes the code on purpose, one change at a time, and reports which changes the test
suite does not notice.

Each change replaces one exact piece of text in one source file, at the boundary of a rule
(a comparison turned, a limit moved by one, a tie broken the other way), and names the test
binaries and gtest filters that hold that rule. For every change the tool applies it,
rebuilds only those binaries (ninja with their target names), runs only those filters, puts
the file back and records what caught the change ("killed", with the failed tests) or that
nothing did ("survived"). A surviving change marks behaviour no test holds. Before the
changes it checks that the unchanged tree passes every named filter and that each filter
runs at least one test.

    tools/mutate.py                 # every change, build directory build-mutate/
    tools/mutate.py --list          # the changes and their numbers
    tools/mutate.py --only 1 3      # just these
    tools/mutate.py --build-dir build   # another build directory (configured when missing)

Exit status: 0 when every change was caught, 1 when one survived, 2 on a usage error or a
change whose text is not found exactly once (the code moved: update the table).
"""

import argparse
import pathlib
import re
import subprocess
import sys
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent

# The tests that hold each rule: (test binary, gtest filter). A change is run against only
# the binaries it names, each rebuilt alone with ninja.
PLAY = [("game_tests", "ScoreBoard*:ScoringTest.*:GameSceneTest.*:SectionClock*:NoteSpawner*:Timeline*:GameData*:"
                       "GameRules*:PlayLoopTest.*")]
PLATFORM = [("engine_tests", "*Http*:*Download*"), ("game_tests", "SongDownloaderTest.*")]
STORED = [("server_tests", "*StoredRulesTest*")]
DAY = [("server_tests", "*DayBoundaryTest*:*StoredRulesTest.TodaysScore*")]
REQUEST = [("server_tests", "*RequestRulesTest*")]
RANGES = [("server_tests", "ByteRange*")]
PARSER = [("server_tests", "HttpRequestParserTest.*:RefusalTest.*")]
LIMITER = [("server_tests", "RateLimiterTest.*")]
IDENTITY = [("server_tests", "*RequestRulesTest*:IdentityAttackTest.*:IdentityMigrationTest.*")]
REPLAY_CHECK = [("server_tests", "ReplayRulesTest.*")]
ANSWERS = [("net_tests", "AnswerParserTest.*")]
FRIENDS = [("game_tests", "FriendScreensTest.*:FriendListPagingTest.*")]
DOWNLOADS = [("game_tests", "SongDownloaderTest.*")]

# (file, text as it is, text as changed, what the change breaks, tests expected to catch it)
MUTATIONS = [
    ("engine/platform/HttpClient.cpp",
     "outcome.responseCode >= kErrorStatus", "outcome.responseCode > kErrorStatus",
     "an HTTP status of 400 counts as success", PLATFORM),
    ("engine/platform/CurlDownload.cpp",
     "} else if (status >= kErrorStatus) {", "} else if (status > kErrorStatus) {",
     "a size query answered with status 400 reports the error page's length", PLATFORM),
    ("Classes/play/GameScene.cpp",
     "if (!gameOver || spawner.getLiveNoteCount() != 0) return;", "if (!gameOver) return;",
     "the end of the song no longer waits for the live notes", PLAY),
    ("Classes/play/GameScene.cpp",
     "if (!(getBloodBar()->getHealth() > 0)) return;\n", "",
     "reports still count after the health ran out", PLAY),
    ("Classes/play/ScoreBoard.cpp",
     "if (combo > 2) {", "if (combo > 3) {",
     "a chain of three earns no bonus", PLAY),
    ("Classes/play/ScoreBoard.cpp",
     "if (doubleScoreTime > rules.doubleScoreDuration)", "if (doubleScoreTime >= rules.doubleScoreDuration)",
     "double score ends one step early", PLAY),
    ("Classes/play/ScoreBoard.cpp",
     "if (combo > maxCombo) {", "if (combo >= maxCombo) {",
     "a final chain as long as the longest is paid again", PLAY),
    ("Classes/play/SectionClock.cpp",
     "sectionIndex + 1 <= sectionCount + GameData::kFirstSection - 1",
     "sectionIndex + 1 <= sectionCount + GameData::kFirstSection",
     "the last section changes to a record that does not exist", PLAY),
    ("Classes/play/NoteSpawner.cpp",
     "if (noteNumber < 3 && liveNoteCount < 2 && allowSlider)", "if (noteNumber < 4 && liveNoteCount < 2 && allowSlider)",
     "a slider's second number runs past the group's last", PLAY),
    ("Classes/play/Timeline.cpp",
     "if (!limited || t < limit)", "if (!limited || t <= limit)",
     "a note exactly 2 s before a spinner is still made", PLAY),
    ("Classes/play/GameData.cpp",
     "if (!(table[0][1] > 0)) {", "if (!(table[0][1] >= 0)) {",
     "a start health of 0 is accepted", PLAY),

    # The server: boards, ranks and ties.
    ("server/RankOrder.h",
     "shown.push_back(tied ? shown.back() : static_cast<int64_t>(i + 1));",
     "shown.push_back(tied ? shown.back() : (i > 0 ? shown.back() + 1 : 1));",
     "ties ranked densely (1, 2, 2, 3)", STORED),
    ("server/ApiHandler.h", "kRankRows = 50;", "kRankRows = 49;", "the boards show 49 players", STORED),
    ("server/SqliteStorage.cpp",
     "ORDER BY total_score DESC, id ASC LIMIT ?1", "ORDER BY total_score DESC, id DESC LIMIT ?1",
     "equal totals on the board in reverse id order (SQLite)", STORED),
    ("server/PostgresStorage.cpp",
     "\"ORDER BY today_score DESC, id ASC LIMIT $2::bigint\"", "\"ORDER BY today_score DESC, id DESC LIMIT $2::bigint\"",
     "equal today scores in reverse id order (PostgreSQL)", STORED),
    ("server/SqliteStorage.cpp",
     "\"SELECT id, nickname, total_score FROM players WHERE games > 0 \"",
     "\"SELECT id, nickname, total_score FROM players WHERE games >= 0 \"",
     "players without a game on the total board (SQLite)", STORED),
    ("server/SqliteStorage.cpp",
     "\"SELECT COUNT(*) FROM grades WHERE song_id = ?1 AND best_score > ?2\"",
     "\"SELECT COUNT(*) FROM grades WHERE song_id = ?1 AND best_score >= ?2\"",
     "a song's rank counts the equal scores (SQLite)", STORED),
    ("server/PostgresStorage.cpp",
     "AND best_score > $2::bigint", "AND best_score >= $2::bigint",
     "a song's rank counts the equal scores (PostgreSQL)", STORED),

    # Best-of per field.
    ("server/SqliteStorage.cpp",
     "best_combo = CASE WHEN excluded.best_combo > grades.best_combo",
     "best_combo = CASE WHEN excluded.best_combo < grades.best_combo",
     "the lower combo kept (SQLite)", STORED),
    ("server/SqliteStorage.cpp",
     "fewest_misses = CASE WHEN excluded.fewest_misses < grades.fewest_misses",
     "fewest_misses = CASE WHEN excluded.fewest_misses <= grades.fewest_misses + 1",
     "one more miss replaces the fewest (SQLite)", STORED),
    ("server/SqliteStorage.cpp",
     "medal_hit = CASE WHEN excluded.medal_hit < grades.medal_hit",
     "medal_hit = CASE WHEN excluded.medal_hit > grades.medal_hit",
     "the worse hit medal kept (SQLite)", STORED),
    ("server/PostgresStorage.cpp",
     "best_score = GREATEST(grades.best_score, excluded.best_score)", "best_score = excluded.best_score",
     "the last score replaces the best (PostgreSQL)", STORED),
    ("server/PostgresStorage.cpp",
     "fewest_misses = LEAST(grades.fewest_misses, excluded.fewest_misses)",
     "fewest_misses = GREATEST(grades.fewest_misses, excluded.fewest_misses)",
     "the most misses kept (PostgreSQL)", STORED),
    ("server/PostgresStorage.cpp",
     "medal_grade = LEAST(grades.medal_grade, excluded.medal_grade)", "medal_grade = grades.medal_grade",
     "the first grade medal kept for good (PostgreSQL)", STORED),

    # The day boundary.
    ("server/SqliteStorage.cpp",
     "\"CASE WHEN today_day = ?1 THEN today_score ELSE 0 END, games, \"",
     "\"CASE WHEN today_day >= ?1 - 1 THEN today_score ELSE 0 END, games, \"",
     "yesterday's score read as today's (SQLite)", DAY),
    ("server/SqliteStorage.cpp",
     "today_score = CASE WHEN today_day = ?3 THEN today_score + ?2 ELSE ?2 END",
     "today_score = today_score + ?2",
     "a new day's first game added to yesterday's score (SQLite)", DAY),
    ("server/PostgresStorage.cpp",
     "\"SELECT id, nickname, today_score FROM players WHERE today_day = $1::bigint AND games > 0 \"",
     "\"SELECT id, nickname, today_score FROM players WHERE today_day >= $1::bigint - 1 AND games > 0 \"",
     "yesterday's players on the today board (PostgreSQL)", DAY),

    # Best replays kept.
    ("server/SqliteStorage.cpp",
     "\"WHERE excluded.score > best_replays.score\";", "\"WHERE excluded.score >= best_replays.score\";",
     "an equal score replaces the kept replay (SQLite)", STORED),
    ("server/PostgresStorage.cpp",
     "\"WHERE excluded.score > best_replays.score) \"", "\"WHERE excluded.score > best_replays.score - 1) \"",
     "a score one lower replaces the kept replay (PostgreSQL)", STORED),

    # Recommendations and friend rows.
    ("server/ApiHandler.h", "kRecommendations = 20;", "kRecommendations = 21;", "21 players recommended", STORED),
    ("server/SqliteStorage.cpp",
     "while (found.size() < limit && select.step()) {", "while (found.size() <= limit && select.step()) {",
     "one player more than the limit recommended (SQLite)", STORED),
    ("server/PostgresStorage.cpp",
     "WHERE NOT (host_id = ANY($2::bigint[])) ORDER BY total_score DESC, id ASC",
     "WHERE NOT (host_id = ANY($2::bigint[])) ORDER BY total_score DESC, id DESC",
     "equal totals recommended in reverse id order (PostgreSQL)", STORED),
    ("server/SqliteStorage.cpp",
     "if (!seen.insert(hostId).second) continue;", "seen.insert(hostId);",
     "a friend named twice gets two rows (SQLite)", STORED),

    # Field ranges and list limits.
    ("server/ApiHandler.cpp",
     "if (ids.size() > ApiHandler::kMaxFriendIds) {", "if (ids.size() >= ApiHandler::kMaxFriendIds) {",
     "a list of exactly 2000 friend ids refused", REQUEST),
    ("server/ApiHandler.cpp",
     "if (const auto value = fields.find(name)) integer(name, *value, 1, kInt32Max);",
     "if (const auto value = fields.find(name)) integer(name, *value, 0, kInt32Max);",
     "page 0 accepted", REQUEST),
    ("server/ApiHandler.cpp",
     "grade.combo = requiredInteger(fields, \"max_combo\", 0, ceiling);",
     "grade.combo = requiredInteger(fields, \"max_combo\", 0, ceiling + 1);",
     "a combo one past the song's note ceiling accepted", REQUEST),
    ("server/ApiHandler.cpp",
     "grade.misses = requiredInteger(fields, \"min_miss\", 0, ceiling);",
     "grade.misses = requiredInteger(fields, \"min_miss\", 0, ceiling - 1);",
     "misses at the song's note ceiling refused", REQUEST),
    ("server/ApiHandler.cpp",
     "grade.medalHit = requiredInteger(fields, \"medal_hit\", 0, 3);",
     "grade.medalHit = requiredInteger(fields, \"medal_hit\", 0, 4);",
     "a hit medal of 4 accepted", REQUEST),
    ("server/ApiHandler.cpp",
     "grade.score = requiredInteger(fields, \"max_score\", 0, kInt32Max);",
     "grade.score = requiredInteger(fields, \"max_score\", -1, kInt32Max);",
     "a score of -1 accepted", REQUEST),
    ("server/ApiHandler.cpp",
     "if (nickname.size() > kMaxNicknameBytes || !AnswerWriter::validUtf8(nickname)) {",
     "if (nickname.size() >= kMaxNicknameBytes || !AnswerWriter::validUtf8(nickname)) {",
     "a nickname of exactly 96 bytes refused", REQUEST),
    ("server/ApiHandler.cpp",
     "if (!web || avatar.size() > kMaxAvatarBytes ||", "if (!web || avatar.size() > kMaxAvatarBytes + 1 ||",
     "an avatar address of 513 bytes accepted", REQUEST),

    # Byte ranges.
    ("server/ByteRange.cpp",
     "if (first >= total || (last >= 0 && last < first)) return range.refused();",
     "if (first > total || (last >= 0 && last < first)) return range.refused();",
     "a range starting at the file's size is served", RANGES),
    ("server/ByteRange.cpp",
     "if (first >= total || (last >= 0 && last < first)) return range.refused();",
     "if (first >= total || (last >= 0 && last <= first)) return range.refused();",
     "a one-byte range refused", RANGES),
    ("server/ByteRange.cpp",
     "if (last >= 0 && last < total) range.last = static_cast<size_t>(last);",
     "if (last >= 0 && last <= total) range.last = static_cast<size_t>(last);",
     "a range ending at the file's size runs one byte past the end", RANGES),
    ("server/ByteRange.cpp",
     "range.first = static_cast<size_t>(total - std::min(last, total));",
     "range.first = static_cast<size_t>(total - std::min(last, total - 1));",
     "a suffix as long as the file leaves out its first byte", RANGES),

    # Rate limits.
    ("server/RateLimiter.cpp",
     "if (bucket.tokens >= 1.0) {", "if (bucket.tokens > 1.0) {",
     "a bucket's last token is never spent", LIMITER),
    ("server/RateLimiter.cpp",
     "bucket.tokens = std::min<double>(perMinute_, bucket.tokens + elapsed * perSecond_);",
     "bucket.tokens = std::min<double>(perMinute_ + 1, bucket.tokens + elapsed * perSecond_);",
     "a bucket holds one token more than its limit", LIMITER),
    ("server/RateLimiter.cpp",
     "if (buckets_.size() >= maxCallers_) dropFullBuckets(now);",
     "if (buckets_.size() > maxCallers_) dropFullBuckets(now);",
     "a full table of callers never drops its refilled buckets", LIMITER),
    ("server/RateLimiter.cpp",
     "it = it->second.tokens >= perMinute_ ? buckets_.erase(it) : std::next(it);",
     "it = it->second.tokens > perMinute_ ? buckets_.erase(it) : std::next(it);",
     "refilled buckets are never dropped", LIMITER),
    ("server/ApiHandler.cpp",
     "if (writes(*api)) gate_->limitWrites(peer);", "if (writes(*api) && peer.empty()) gate_->limitWrites(peer);",
     "grade saves not limited per address", REQUEST),
    ("server/PlayerGate.cpp",
     "if (access == Access::Write) take(playerWrites_, \"player \" + std::to_string(uid), \"writes\");", "",
     "grade saves not limited per player", REQUEST),
    ("server/PlayerGate.cpp",
     "        take(playerRegistrations_, hostText(registration.hostId), \"registrations\");\n"
     "        const auto id = storage_.updatePlayer(registration, known->keyHash, known->keyHash, known->claimedAt);",
     "        const auto id = storage_.updatePlayer(registration, known->keyHash, known->keyHash, known->claimedAt);",
     "registrations with the key not limited per host id", REQUEST),

    # Players' keys and host assertions.
    ("server/PlayerGate.cpp",
     "if (claim->time > now + kFutureSkewSeconds)", "if (claim->time >= now + kFutureSkewSeconds)",
     "an assertion 60 s ahead refused", IDENTITY),
    ("server/PlayerGate.cpp",
     "if (now - claim->time > settings_.assertionMaxAgeSeconds) {",
     "if (now - claim->time > settings_.assertionMaxAgeSeconds + 1) {",
     "an assertion 301 s old accepted", IDENTITY),
    ("server/PlayerGate.cpp",
     "if (claim->time <= claimedAt) {", "if (claim->time < claimedAt) {",
     "the assertion that claimed an id claims it again", IDENTITY),
    ("server/PlayerGate.cpp",
     "if (!known || known->keyHash.empty()) return issue(registration, known, 0);",
     "if (!known) return issue(registration, known, 0);",
     "a player from before keys is never issued one in first-come mode", IDENTITY),
    ("server/PlayerGate.cpp",
     "if (known && key && PlayerKey::matches(*key, known->keyHash)) {", "if (known && key) {",
     "any key re-registers a known host id", IDENTITY),

    # The replay check.
    ("server/ReplayRules.cpp",
     "if (replay.songId() != expected.songId) return", "if (replay.songId().empty()) return",
     "a replay of another song is played as the grade's song", REPLAY_CHECK),
    ("server/ReplayRules.cpp",
     "replay.songRow[SongRow::kDataFile] != expected.dataFile)", "replay.songRow[SongRow::kDataFile].empty())",
     "a replay naming another game data file is played", REPLAY_CHECK),
    ("server/ReplayRules.cpp",
     "if (replay.dataHash != expected.dataHash) return", "if (replay.dataHash.size() != expected.dataHash.size()) return",
     "a replay played with other game data is played against the server's", REPLAY_CHECK),
    ("server/ReplayRules.cpp",
     "if (replay.frames.size() > ReplayRules::kMaxFrames)", "if (replay.frames.size() >= ReplayRules::kMaxFrames)",
     "a replay of exactly the frame limit refused", REPLAY_CHECK),
    ("server/ReplayRules.cpp",
     "if (replay.touches.size() > touchLimit)", "if (replay.touches.size() > touchLimit + 1)",
     "one touch batch past the song's limit taken", REPLAY_CHECK),
    ("server/ReplayRules.cpp",
     "if (inFrame > ReplayRules::kTouchesPerFrame)", "if (inFrame >= ReplayRules::kTouchesPerFrame)",
     "a frame of exactly 16 touch batches refused", REPLAY_CHECK),
    ("server/ReplayRules.cpp",
     "if (expected.seed && replay.randomState != *expected.seed)",
     "if (expected.seed && replay.randomState[0] != (*expected.seed)[0])",
     "a replay whose seed differs from its ticket's past the first word taken", REPLAY_CHECK),

    # The client: answers, friends, downloads.
    ("Classes/net/AnswerParser.cpp",
     "if (row.size() < columns) row.resize(columns);", "if (row.size() + 1 < columns) row.resize(columns - 1);",
     "short answer rows padded one column short", ANSWERS),
    ("Classes/net/AnswerParser.cpp",
     "if (records > kMaxAnswerRows) {", "if (records > kMaxAnswerRows + 1) {",
     "an answer of one record past the limit is taken", ANSWERS),
    ("Classes/net/AnswerParser.cpp",
     "if (bodyBytes > kMaxAnswerBytes) {", "if (bodyBytes >= kMaxAnswerBytes) {",
     "an answer of exactly the byte limit is refused", ANSWERS),
    ("Classes/friends/FriendInfo.cpp",
     "const size_t end = first + std::min(count, table.size() - first);",
     "const size_t end = first + std::min(count + 1, table.size() - first);",
     "a page of friend ids holds one id too many", FRIENDS),
    ("Classes/friends/FriendInfo.cpp",
     "if (fields.size() < kFieldCount) fields.resize(kFieldCount);",
     "if (fields.size() + 1 < kFieldCount) fields.resize(kFieldCount - 1);",
     "a host friend record of three fields is not padded to four", FRIENDS),
    ("Classes/friends/FriendListScene.cpp",
     "const size_t first = static_cast<size_t>(pageNumber) * FriendInfo::kPageSize;",
     "const size_t first = static_cast<size_t>(pageNumber - 1) * FriendInfo::kPageSize;",
     "load-more asks for the page already shown", FRIENDS),
    ("Classes/friends/FriendListScene.cpp",
     "void FriendListScene::showNextPage() {\n    ++pageNumber;", "void FriendListScene::showNextPage() {",
     "the friend list's page number does not grow with an answered page", FRIENDS),
    ("Classes/friends/FriendInviteInside.cpp",
     "i < FriendInfo::friendsOutGame.size() && i < first + FriendInfo::kPageSize; ++i)",
     "i < FriendInfo::friendsOutGame.size() && i <= first + FriendInfo::kPageSize; ++i)",
     "an invitation page of six", FRIENDS),
    ("Classes/friends/FriendMain.cpp",
     "for (size_t i = 0; i < FriendInfo::friendsOutGame.size() && i < FriendInfo::kPageSize; ++i)",
     "for (size_t i = 0; i < FriendInfo::friendsOutGame.size() && i < FriendInfo::kPageSize - 1; ++i)",
     "the first invitation page of four", FRIENDS),
    ("Classes/net/SongDownloader.cpp",
     "options.resumeFrom = local;", "options.resumeFrom = 0;",
     "a part on disk is not resumed: the whole file is appended to it", DOWNLOADS),
    ("Classes/net/SongDownloader.cpp",
     "if (download.remote > 0 && static_cast<double>(local) == download.remote) {",
     "if (download.remote > 0 && static_cast<double>(local) >= download.remote - 1) {",
     "a file one byte short counts as complete", DOWNLOADS),
    ("server/HttpRequestParser.cpp",
     "if (headerEnd > limits.maxHeaderBytes) return refused(result, 431,",
     "if (headerEnd >= limits.maxHeaderBytes) return refused(result, 431,",
     "a header block of exactly the limit is refused", PARSER),
    ("server/HttpRequestParser.cpp",
     "if (buffer.size() > limits.maxHeaderBytes + kTerminatorBytes - 1) {",
     "if (buffer.size() > limits.maxHeaderBytes) {",
     "whether a block at the limit is taken depends on where its bytes were cut", PARSER),
    ("server/HttpRequestParser.cpp",
     "if (static_cast<unsigned long long>(length) > limits.maxBodyBytes) {",
     "if (static_cast<unsigned long long>(length) >= limits.maxBodyBytes) {",
     "a body of exactly the limit is refused", PARSER),
    ("server/HttpRequestParser.cpp",
     "if (majorVersion != 1 || request.minorVersion > 1)",
     "if (majorVersion != 1 || request.minorVersion > 2)",
     "HTTP/1.2 is read as 1.1", PARSER),
    ("server/HttpRequestParser.cpp",
     "if (headerCount(request, \"host\") > 1)",
     "if (headerCount(request, \"host\") > 2)",
     "a second Host line is taken", PARSER),
    ("server/HttpRequestParser.cpp",
     "if (headerEnd > limits.maxHeaderBytes) return refused(result, 431,",
     "if (headerEnd - start > limits.maxHeaderBytes) return refused(result, 431,",
     "empty lines before the request line do not count toward the header limit", PARSER),
]


def run(cmd, cwd, timeout=None):
    """The command's exit status and output; a time-out counts as a failure."""
    try:
        done = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                              errors="replace", timeout=timeout)
        return done.returncode, done.stdout
    except subprocess.TimeoutExpired:
        return -1, f"timed out after {timeout} s"


def configure(build_dir):
    if (build_dir / "build.ninja").exists():
        return True
    return run(["cmake", "-S", str(ROOT), "-B", str(build_dir), "-G", "Ninja", "-DVONARO_BUILD_BENCH=OFF"], ROOT)[0] == 0


def build(build_dir, targets, jobs):
    return run(["ninja", "-C", str(build_dir), f"-j{jobs}", *sorted(targets)], ROOT)[0] == 0


def run_tests(build_dir, binary, test_filter, timeout):
    """(passed, ran any test, the failed tests' names or the reason)."""
    status, output = run([str(build_dir / "tests" / binary), f"--gtest_filter={test_filter}"], build_dir / "tests",
                         timeout)
    failed = re.findall(r"^\[  FAILED  \] ([A-Za-z_]\S*?\.\S+?)(?:,|\s|$)", output, re.MULTILINE)
    ran = re.search(r"^\[==========\] (\d+) tests? from", output, re.MULTILINE)
    running = re.findall(r"^\[ RUN      \] (\S+)", output, re.MULTILINE)
    names = sorted(set(failed)) or ([f"{running[-1]} (ended the binary)"] if running else [f"exit {status}"])
    return status == 0, bool(ran and int(ran.group(1)) > 0), names


def killer(build_dir, tests, jobs, timeout):
    """What caught the change (a build failure or the failed tests), or None when nothing did."""
    if not build(build_dir, {binary for binary, _ in tests}, jobs):
        return "the build"
    for binary, test_filter in tests:
        passed, _, names = run_tests(build_dir, binary, test_filter, timeout)
        if not passed:
            return f"{binary}: {' '.join(names[:3])}" + (" ..." if len(names) > 3 else "")
    return None


def try_mutation(number, mutation, build_dir, jobs, timeout):
    path, before, after, meaning, tests = mutation
    source = ROOT / path
    original = source.read_text()
    if original.count(before) != 1:
        print(f"{number:2}  {path}: the text to change is found {original.count(before)} times", flush=True)
        return None
    started = time.monotonic()
    try:
        source.write_text(original.replace(before, after))
        caught_by = killer(build_dir, tests, jobs, timeout)
    finally:
        source.write_text(original)
    seconds = time.monotonic() - started
    verdict = "killed  " if caught_by else "SURVIVED"
    print(f"{number:2}  {verdict}  {path}: {meaning}  [{caught_by or 'nothing'}]  {seconds:.0f} s", flush=True)
    return caught_by is not None


def unchanged_tree_passes(build_dir, chosen, jobs, timeout):
    """Every binary and filter the chosen changes name passes, and runs at least one test."""
    pairs = sorted({test for _, mutation in chosen for test in mutation[4]})
    if not build(build_dir, {binary for binary, _ in pairs}, jobs):
        print("mutate: the unchanged tree does not build", file=sys.stderr)
        return False
    for binary, test_filter in pairs:
        passed, ran, names = run_tests(build_dir, binary, test_filter, timeout)
        if not ran:
            print(f"mutate: {binary} --gtest_filter={test_filter} runs no test", file=sys.stderr)
            return False
        if not passed:
            print(f"mutate: the unchanged tree fails {binary}: {' '.join(names)}; fix that first", file=sys.stderr)
            return False
    return True


def main():
    parser = argparse.ArgumentParser(description="Apply code changes one at a time and report which survive the tests.")
    parser.add_argument("--list", action="store_true", help="list the changes and exit")
    parser.add_argument("--only", type=int, nargs="+", metavar="N", help="run only these changes")
    parser.add_argument("--build-dir", default="build-mutate", help="build directory (default build-mutate)")
    parser.add_argument("--jobs", type=int, default=6, help="parallel build jobs (default 6)")
    parser.add_argument("--timeout", type=int, default=600, help="seconds a test binary may run (default 600)")
    args = parser.parse_args()

    chosen = list(enumerate(MUTATIONS, 1))
    if args.only:
        unknown = [n for n in args.only if not 1 <= n <= len(MUTATIONS)]
        if unknown:
            parser.error(f"no change numbered {unknown[0]} (1 to {len(MUTATIONS)})")
        chosen = [(n, m) for n, m in chosen if n in args.only]
    if args.list:
        for number, (path, _, _, meaning, tests) in chosen:
            print(f"{number:2}  {path}: {meaning}  [{', '.join(binary for binary, _ in tests)}]")
        return 0

    build_dir = (ROOT / args.build_dir).resolve()
    if not configure(build_dir) or not unchanged_tree_passes(build_dir, chosen, args.jobs, args.timeout):
        return 2

    results = [try_mutation(number, mutation, build_dir, args.jobs, args.timeout) for number, mutation in chosen]
    build(build_dir, {test[0] for _, mutation in chosen for test in mutation[4]}, args.jobs)  # match the sources again
    if None in results:
        return 2
    survived = results.count(False)
    print(f"{len(results) - survived} of {len(results)} changes caught, {survived} survived")
    return 1 if survived else 0


if __name__ == "__main__":
    sys.exit(main())
