// The request log: which answers each level and sample writes, every line of every thread
// written by a clean stop and in each thread's order, and a stuck output costing bounded
// memory with the lines it dropped counted.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "RequestLog.h"

namespace vonaro::server {
namespace {

// A pipe whose far end a reader thread collects into text, until the near end is closed.
class Collector {
public:
    Collector() {
        EXPECT_EQ(::pipe2(fds_, O_CLOEXEC), 0);
        reader_ = std::thread([this] {
            char chunk[65536];
            ssize_t got = 0;
            while ((got = ::read(fds_[0], chunk, sizeof chunk)) > 0) text_.append(chunk, static_cast<size_t>(got));
        });
    }
    ~Collector() { finish(); }
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;

    [[nodiscard]] int fd() const { return fds_[1]; }
    // Closes the writing end and returns all that was written to it.
    const std::string& finish() {
        if (fds_[1] >= 0) {
            ::close(fds_[1]);
            fds_[1] = -1;
            reader_.join();
            ::close(fds_[0]);
        }
        return text_;
    }

private:
    int fds_[2] = {-1, -1};
    std::thread reader_;
    std::string text_;
};

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

TEST(RequestLogTest, EachLevelWritesTheAnswersFromItsStatusUp) {
    struct Case {
        LogLevel level;
        unsigned sample;
        std::vector<int> written;
    };
    const std::vector<int> statuses = {200, 206, 304, 400, 429, 499, 500, 503};
    const std::vector<Case> cases = {
        {LogLevel::Off, 1, {}},
        {LogLevel::Errors, 1, {500, 503}},
        {LogLevel::Refusals, 1, {400, 429, 499, 500, 503}},
        {LogLevel::Requests, 1, statuses},
        // One in three of the answers under 400, counted from the first; every refusal and error.
        {LogLevel::Requests, 3, {200, 400, 429, 499, 500, 503}},
    };
    for (const Case& c : cases) {
        Collector out;
        {
            RequestLog log({c.level, c.sample, out.fd()});
            for (int status : statuses) log.write("GET", "/p", "", status, 7);
        }
        std::vector<std::string> expected;
        for (int status : c.written) expected.push_back(RequestLog::line("GET", "/p", "", status, 7));
        EXPECT_EQ(lines(out.finish()), expected) << "level " << static_cast<int>(c.level) << " sample " << c.sample;
    }
}

TEST(RequestLogTest, LineNamesTheRequestWithItsTextCleaned) {
    EXPECT_EQ(RequestLog::line("POST", "/vonaro/vonaro_api.php", "HTTP_GET_RANK", 200, 12),
              "vonaro-server: POST /vonaro/vonaro_api.php api=HTTP_GET_RANK status=200 us=12");
    EXPECT_EQ(RequestLog::line("", "", "", 400, 0), "vonaro-server: - - api=- status=400 us=0");
    const std::string line = RequestLog::line("GET", "/a\nb c", "X\r\nY", 404, 1);
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    EXPECT_EQ(line.find('\r'), std::string::npos) << line;
}

TEST(RequestLogTest, AStopWritesEveryLineOfEveryThreadInThatThreadsOrder) {
    constexpr int kThreads = 8, kLines = 5000;
    Collector out;
    {
        RequestLog log({LogLevel::Requests, 1, out.fd()});
        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t)
            writers.emplace_back([&log, t] {
                for (int i = 0; i < kLines; ++i) log.write("GET", "/t" + std::to_string(t), "", 200, i);
            });
        for (auto& writer : writers) writer.join();
    }
    std::vector<int> next(kThreads, 0);
    for (const std::string& line : lines(out.finish())) {
        const size_t path = line.find(" /t") + 3;
        const int thread = std::stoi(line.substr(path));
        const int number = std::stoi(line.substr(line.rfind("us=") + 3));
        ASSERT_EQ(number, next[thread]) << "thread " << thread << ": " << line;
        ++next[thread];
    }
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(next[t], kLines) << "thread " << t;
}

TEST(RequestLogTest, AStuckOutputDropsLinesPastTheBufferAndCountsThem) {
    // Nobody reads the pipe until every line has been given: its 64 KiB fill, the writer
    // blocks, and the buffer stops at its limit instead of growing.
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    constexpr int kLines = 200000;  // about 12 MB of lines: more than twice the buffer's limit
    std::string collected;
    {
        RequestLog log({LogLevel::Requests, 1, fds[1]});
        for (int i = 0; i < kLines; ++i) log.write("GET", "/stuck", "", 200, i);
        std::thread reader([&] {
            char chunk[65536];
            ssize_t got = 0;
            while ((got = ::read(fds[0], chunk, sizeof chunk)) > 0) collected.append(chunk, static_cast<size_t>(got));
        });
        log.flush();
        ::close(fds[1]);  // the log's destructor writes nothing more: every line is out
        reader.join();
    }
    ::close(fds[0]);
    long long written = 0, dropped = 0;
    for (const std::string& line : lines(collected)) {
        if (line.find("lines dropped") != std::string::npos) dropped += std::stoll(line.substr(line.find("log: ") + 5));
        else ++written;
    }
    EXPECT_GT(dropped, 0);
    EXPECT_EQ(written + dropped, kLines);
    EXPECT_LE(static_cast<size_t>(written) * RequestLog::line("GET", "/stuck", "", 200, kLines).size(),
              2 * RequestLog::kMaxBufferBytes + 65536 + 2 * RequestLog::kWakeBytes);
}

}  // namespace
}  // namespace vonaro::server
