// Load on a running vonaro-server's grade checks, for bench/grade_checks.sh. Grades are sent
// without a game ticket, so the server must run with --no-require-replay (and
// --allow-autoplay, since the replay is the built-in player's): every grade then costs a
// whole check, as a ranked one does.
//
//   grade_load throughput PORT REPLAY RESULT SONG SECONDS SENDERS
//       SENDERS connections send the valid grade of REPLAY in a loop; prints checks a second
//   grade_load latency PORT REPLAY RESULT SONG SECONDS HEAVY_SENDERS
//       api 6 one call after the other for SECONDS, each on a new connection, meanwhile
//       HEAVY_SENDERS connections send the heaviest replay the song's bounds allow; prints
//       api 6 p50 and p99 in ms
//   grade_load kept-latency ...
//       the same with api 6 on one kept-alive connection: without the connection's set-up,
//       which a flood of new connections makes wait for the server's accepting thread
//
// REPLAY is a replay file, RESULT its result line ("score=... win=... notes=..."). The grades
// and api 6 are player 1's, registered first (host id 1).

#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ReplayRules.h"
#include "play/PlayResult.h"
#include "replay/Replay.h"
#include "replay/ReplayText.h"

namespace {

using Clock = std::chrono::steady_clock;

using vonaro::server::ReplayRules;
constexpr size_t kPointsPerTouch = Replay::kMaxPointsPerTouch;

struct Setup {
    int port = 0;
    Replay replay;
    PlayResult result;
    std::string songId;
    double seconds = 0;
    int senders = 0;
    std::string uid;  // the player's game id and key, issued at registration
    std::string key;
};

httplib::Params gradeForm(const Setup& setup, const Replay& replay, const ResultRecord& claimed) {
    return {{"api", "HTTP_SAVE_GAME_GRADE"},
            {"uid", setup.uid},
            {"key", setup.key},
            {"song_id", setup.songId},
            {"max_score", std::to_string(claimed.score)},
            {"max_combo", std::to_string(claimed.maxCombo)},
            {"min_miss", std::to_string(claimed.misses)},
            {"medal_grade", std::to_string(claimed.gradeMedal)},
            {"medal_combo", std::to_string(claimed.comboMedal)},
            {"medal_hit", std::to_string(claimed.hitMedal)},
            {"replay", ReplayText::encode(replay.encode())}};
}

// The replay with moves of sixteen fingers added in every frame, up to the bounds of a song
// of `notes` notes.
Replay heaviest(Replay replay, int notes) {
    const size_t limit = static_cast<size_t>(notes) * ReplayRules::kTouchesPerNote + ReplayRules::kTouchAllowance;
    std::vector<engine::TouchPoint> fingers;
    for (size_t i = 0; i < kPointsPerTouch; ++i)
        fingers.push_back({static_cast<int>(100 + i), {static_cast<float>(40 * i), 240.f}});
    std::map<uint32_t, size_t> perFrame;
    for (const ReplayTouch& touch : replay.touches) ++perFrame[touch.frame];
    for (uint32_t frame = 0; frame < replay.frames.size() && replay.touches.size() < limit; ++frame)
        for (size_t n = perFrame[frame]; n < ReplayRules::kTouchesPerFrame && replay.touches.size() < limit; ++n)
            replay.touches.push_back({frame, false, engine::TouchPhase::Moved, fingers});
    std::stable_sort(replay.touches.begin(), replay.touches.end(),
                     [](const ReplayTouch& a, const ReplayTouch& b) { return a.frame < b.frame; });
    return replay;
}

// Runs `send` on `senders` threads until the time is up; returns how many answered 200.
long loop(int senders, Clock::time_point until, const std::function<int(httplib::Client&)>& send, int port) {
    std::atomic<long> saved{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < senders; ++i)
        threads.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(std::chrono::seconds(60));
            while (Clock::now() < until)
                if (send(client) == 200) ++saved;
        });
    for (std::thread& thread : threads) thread.join();
    return saved.load();
}

int throughput(const Setup& setup) {
    const httplib::Params form = gradeForm(setup, setup.replay, setup.result.record);
    const auto start = Clock::now();
    const auto until = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(setup.seconds));
    const long checks = loop(setup.senders, until, [&](httplib::Client& client) {
        const auto answer = client.Post("/vonaro/vonaro_api.php", form);
        return answer ? answer->status : -1;
    }, setup.port);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("checks_per_second %.1f (%ld checks in %.1f s, %d senders)\n", static_cast<double>(checks) / elapsed, checks, elapsed,
                setup.senders);
    return checks > 0 ? 0 : 1;
}

int latency(const Setup& setup, bool keptConnection) {
    ResultRecord claimed = setup.result.record;
    claimed.score = 1;  // refused after the whole check
    const httplib::Params heavy = gradeForm(setup, heaviest(setup.replay, setup.result.notes), claimed);
    std::fprintf(stderr, "grade_load: heaviest replay %zu bytes of text\n", heavy.find("replay")->second.size());
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(setup.seconds));
    std::atomic<long> refusals[600] = {};
    std::thread flood([&] {
        loop(setup.senders, until, [&](httplib::Client& client) {
            const auto answer = client.Post("/vonaro/vonaro_api.php", heavy);
            const int status = answer ? answer->status : 599;
            ++refusals[std::clamp(status, 0, 599)];
            return status;
        }, setup.port);
    });
    std::vector<double> millis;
    httplib::Client client("127.0.0.1", setup.port);
    // On a kept connection the form's second write would wait for the first one's
    // acknowledgement, which the server delays.
    client.set_keep_alive(keptConnection);
    client.set_tcp_nodelay(keptConnection);
    const httplib::Params songs{{"api", "HTTP_QUERY_USER_SONGS"}, {"uid", setup.uid}, {"key", setup.key}};
    while (Clock::now() < until) {
        const auto sent = Clock::now();
        const auto answer = client.Post("/vonaro/vonaro_api.php", songs);
        if (!answer || answer->status != 200) {
            std::fprintf(stderr, "grade_load: api 6 failed\n");
            flood.join();
            return 1;
        }
        millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    }
    flood.join();
    std::sort(millis.begin(), millis.end());
    const auto at = [&](double share) { return millis[static_cast<size_t>(share * static_cast<double>(millis.size() - 1))]; };
    std::printf("api6_ms p50 %.3f p99 %.3f (%zu calls, %d heavy senders)\n", at(0.5), at(0.99), millis.size(),
                setup.senders);
    for (int status = 0; status < 600; ++status)
        if (refusals[status] > 0) std::printf("heavy_status %d: %ld\n", status, refusals[status].load());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 8 ? argv[1] : "";
    if (mode != "throughput" && mode != "latency" && mode != "kept-latency") {
        std::fputs("usage: grade_load throughput|latency|kept-latency PORT REPLAY RESULT SONG SECONDS SENDERS\n", stderr);
        return 2;
    }
    Setup setup;
    setup.port = std::stoi(argv[2]);
    std::ifstream in(argv[3], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    auto replay = Replay::decode(bytes, error);
    const auto result = PlayResult::parse(argv[4]);
    if (!replay || !result) {
        std::fprintf(stderr, "grade_load: cannot read the replay (%s) or the result line\n", error.c_str());
        return 2;
    }
    setup.replay = std::move(*replay);
    setup.result = *result;
    setup.songId = argv[5];
    setup.seconds = std::stod(argv[6]);
    setup.senders = std::stoi(argv[7]);
    httplib::Client client("127.0.0.1", setup.port);
    // A player of its own for each run (a host id from the process id), answered "ID|KEY"
    // after the three-byte prefix.
    const auto registered = client.Post("/vonaro/vonaro_api.php",
                                        httplib::Params{{"api", "HTTP_GET_UID"}, {"qex_uid", std::to_string(::getpid())},
                                                        {"nickname", "bench"}, {"avatar_url", ""}, {"qex_coin", "0"}});
    const size_t bar = registered ? registered->body.find('|') : std::string::npos;
    if (!registered || registered->status != 200 || bar == std::string::npos || bar < 3) {
        std::fputs("grade_load: the server registered no new player\n", stderr);
        return 1;
    }
    setup.uid = registered->body.substr(3, bar - 3);
    setup.key = registered->body.substr(bar + 1);
    while (!setup.key.empty() && (setup.key.back() == '\n' || setup.key.back() == '\r')) setup.key.pop_back();
    return mode == "throughput" ? throughput(setup) : latency(setup, mode == "kept-latency");
}
