#pragma once
// The messages between the server and a replay checker process (vonaro-replay-checker), over
// one stream socket (the checker's standard input and output). A request is a list of parts:
// their count, then each part's length and bytes (counts and lengths 4 bytes, little-endian):
// the replay as sent (Replay's encoded bytes) and the fields of what it must be
// (ReplayExpectation). The answer is one line: "result " and the result's text form
// (PlayResult::describe), or "refused ", the HTTP status and why.
// Plain functions on a descriptor; each returns false when the other end has gone or the
// deadline (a steady-clock time) passes.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vonaro::server {

class ReplayCheckChannel {
public:
    ReplayCheckChannel() = delete;

    static constexpr size_t kMaxRequestBytes = 4u << 20;  // Replay::kMaxBytes
    static constexpr size_t kMaxParts = 16;
    static constexpr size_t kMaxAnswerBytes = 1024;
    static constexpr const char* kResult = "result ";
    static constexpr const char* kRefused = "refused ";

    using Deadline = std::optional<std::chrono::steady_clock::time_point>;  // none: wait for ever

    static bool writeRequest(int fd, const std::vector<std::string>& parts, Deadline deadline);
    // A request's parts, or none at the end of the stream or past the bounds above.
    static std::optional<std::vector<std::string>> readRequest(int fd);
    // Writes the whole text; false when the other end has gone.
    static bool writeAll(int fd, const std::string& text, Deadline deadline = std::nullopt);
    // The next line without its line break; none when the stream ends first, the line is
    // longer than kMaxAnswerBytes or the deadline passes.
    static std::optional<std::string> readLine(int fd, Deadline deadline);
};

}  // namespace vonaro::server
