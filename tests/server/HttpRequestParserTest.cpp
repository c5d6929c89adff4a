// The transport's request reader and the byte ranges of song downloads, in process.

#include <gtest/gtest.h>

#include "ByteRange.h"
#include "HttpRequestParser.h"

namespace vonaro::server {
namespace {

using State = HttpRequestParser::State;

HttpRequestParser::Result parse(const std::string& bytes, size_t maxBody = 64) {
    HttpRequestParser::Limits limits;
    limits.maxHeaderBytes = 256;
    limits.maxBodyBytes = maxBody;
    return HttpRequestParser::parse(bytes, limits);
}

std::string repeated(const std::string& piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(HttpRequestParserTest, AWholeRequestGivesItsPartsAndTheBytesItTook) {
    const std::string first = "POST /vonaro/a%20b.php?x=1%2F HTTP/1.1\r\nHost: h:1\r\nContent-Length: 5\r\n"
                              "X-Mixed-Case:  padded value \t\r\n\r\napi=A";
    const std::string next = "GET /healthz HTTP/1.1\r\n\r\n";
    const auto parsed = parse("\r\n" + first + next);
    ASSERT_EQ(parsed.state, State::Complete) << parsed.reason;
    EXPECT_EQ(parsed.consumed, 2 + first.size()) << "a pipelined request after the body stays for the next call";
    EXPECT_EQ(parsed.request.method, "POST");
    EXPECT_EQ(parsed.request.target, "/vonaro/a%20b.php?x=1%2F");
    EXPECT_EQ(parsed.request.path, "/vonaro/a b.php");
    EXPECT_EQ(parsed.request.query, "x=1%2F");
    EXPECT_EQ(parsed.request.header("host"), "h:1");
    EXPECT_EQ(parsed.request.header("x-mixed-case"), "padded value");
    EXPECT_EQ(parsed.request.body, "api=A");
    EXPECT_TRUE(parsed.keepAlive);
}

TEST(HttpRequestParserTest, EveryCutOfARequestWaitsForMore) {
    const std::string request = "POST /p HTTP/1.1\r\nContent-Length: 3\r\nExpect: 100-continue\r\n\r\nabc";
    for (size_t cut = 0; cut < request.size(); ++cut) {
        const auto parsed = parse(request.substr(0, cut));
        EXPECT_EQ(parsed.state, State::NeedMore) << cut;
        EXPECT_EQ(parsed.expectsContinue, cut >= request.size() - 3) << "only once the headers are whole: " << cut;
    }
    EXPECT_EQ(parse(request).state, State::Complete);
}

// Whatever the packet boundaries, a request is judged as it is whole: every cut of it needs
// more bytes or gives the whole request's refusal, for header blocks at and around the limit
// (256 here) and with leading empty lines and a body.
TEST(HttpRequestParserTest, TheHeaderLimitDoesNotDependOnWhereTheBytesWereCut) {
    const std::string requestLine = "POST /p HTTP/1.1\r\nContent-Length: 2\r\nX: ";
    for (const std::string leading : {"", "\r\n"}) {
        for (size_t block = 250; block <= 262; ++block) {
            const std::string head = leading + requestLine + std::string(block - leading.size() - requestLine.size(), 'a');
            const std::string request = head + "\r\n\r\nok";
            const auto whole = parse(request);
            const bool fits = head.size() <= 256;
            ASSERT_EQ(whole.state, fits ? State::Complete : State::Refused) << block;
            EXPECT_EQ(whole.status, fits ? 0 : 431) << block;
            for (size_t cut = 0; cut < request.size(); ++cut) {
                const auto part = parse(request.substr(0, cut));
                if (part.state == State::NeedMore) continue;
                EXPECT_EQ(part.state, State::Refused) << "block " << block << " cut " << cut;
                EXPECT_EQ(part.status, whole.status) << "block " << block << " cut " << cut;
            }
        }
    }
}

TEST(HttpRequestParserTest, KeepAliveFollowsTheVersionAndTheConnectionHeader) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"GET / HTTP/1.1\r\n\r\n", true},
        {"GET / HTTP/1.1\r\nConnection: Close\r\n\r\n", false},
        {"GET / HTTP/1.1\r\nConnection: upgrade, close\r\n\r\n", false},
        {"GET / HTTP/1.0\r\n\r\n", false},
        {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", true},
    };
    for (const auto& [request, keepAlive] : cases) {
        const auto parsed = parse(request);
        ASSERT_EQ(parsed.state, State::Complete) << request;
        EXPECT_EQ(parsed.keepAlive, keepAlive) << request;
    }
}

// The body and version limits walked from both sides: the last value taken, the first refused.
TEST(HttpRequestParserTest, TheBodyAndVersionLimitsTakeTheirLastValueAndRefuseTheNext) {
    const struct {
        std::string request;
        int refusedWith;  // 0: taken whole
    } cases[] = {
        {"POST / HTTP/1.1\r\nContent-Length: 64\r\n\r\n" + std::string(64, 'b'), 0},
        {"POST / HTTP/1.1\r\nContent-Length: 65\r\n\r\n" + std::string(65, 'b'), 413},
        {"GET / HTTP/1.0\r\n\r\n", 0},
        {"GET / HTTP/1.1\r\n\r\n", 0},
        {"GET / HTTP/1.2\r\n\r\n", 505},
        {"GET / HTTP/0.9\r\n\r\n", 505},
    };
    for (const auto& c : cases) {
        const auto parsed = parse(c.request);
        if (c.refusedWith == 0) {
            EXPECT_EQ(parsed.state, State::Complete) << c.request;
            EXPECT_EQ(parsed.consumed, c.request.size()) << c.request;
        } else {
            EXPECT_EQ(parsed.state, State::Refused) << c.request;
            EXPECT_EQ(parsed.status, c.refusedWith) << c.request;
        }
    }
}

TEST(HttpRequestParserTest, MalformedAndOversizedRequestsAreRefusedWithTheirStatus) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"GARBAGE\r\n\r\n", 400},
        {"GET  HTTP/1.1\r\n\r\n", 400},
        {"GET relative HTTP/1.1\r\n\r\n", 400},
        {"GET / HTTP/2.0\r\n\r\n", 505},
        {"GET / HTTX/1.1\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nno colon\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nBad Name: x\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", 400},
        {"POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 3\r\n\r\nabc", 400},
        {"GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: a\r\nhost: a\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 501},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: identity\r\nContent-Length: 1\r\n\r\na", 501},
        {"POST / HTTP/1.1\r\nTransfer-Encoding:\r\n\r\n", 501},
        // An empty first line must not hide a second: smuggling past a proxy that reads chunks.
        {"POST / HTTP/1.1\r\nTransfer-Encoding:\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
         501},
        {repeated("\r\n", 150), 431},  // empty lines alone count toward the header limit
        {"POST / HTTP/1.1\r\nContent-Length: 65\r\n\r\n", 413},
        {"GET /%zz HTTP/1.1\r\n\r\n", 400},
        {"GET /%4 HTTP/1.1\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nX: " + std::string(300, 'a') + "\r\n\r\n", 431},
        {"GET / HTTP/1.1\r\nX: " + std::string(300, 'a'), 431},  // refused before the end arrives
    };
    for (const auto& [request, status] : cases) {
        const auto parsed = parse(request);
        EXPECT_EQ(parsed.state, State::Refused) << request;
        EXPECT_EQ(parsed.status, status) << request;
        EXPECT_FALSE(parsed.reason.empty());
    }
    const auto oversized = parse("POST /vonaro/x HTTP/1.1\r\nContent-Length: 999\r\n\r\n");
    EXPECT_EQ(oversized.request.path, "/vonaro/x") << "what was read is kept for the request log";
}

TEST(ByteRangeTest, OneRangeIsServedAndAnythingElseGetsTheWholeFile) {
    struct Case {
        std::string header;
        bool whole;
        bool unsatisfiable;
        size_t first;
        size_t last;
    };
    const std::vector<Case> cases = {
        {"", true, false, 0, 99},           {"bytes=10-19", false, false, 10, 19},
        {"bytes=90-", false, false, 90, 99}, {"bytes=90-500", false, false, 90, 99},
        {"bytes=-30", false, false, 70, 99}, {"bytes=-500", false, false, 0, 99},
        {"bytes=99-99", false, false, 99, 99}, {"bytes=100-", false, true, 0, 0},
        {"bytes=20-10", false, true, 0, 0},  {"bytes=-0", false, true, 0, 0},
        {"bytes=0-1,5-6", true, false, 0, 99}, {"items=1-2", true, false, 0, 99},
        {"bytes=x-2", true, false, 0, 99},   {"bytes=-", true, false, 0, 99},
        {"bytes=5", true, false, 0, 99},
    };
    for (const Case& c : cases) {
        const ByteRange range = ByteRange::parse(c.header, 100);
        EXPECT_EQ(range.whole, c.whole) << c.header;
        EXPECT_EQ(range.unsatisfiable, c.unsatisfiable) << c.header;
        if (!range.whole && !range.unsatisfiable) {
            EXPECT_EQ(range.first, c.first) << c.header;
            EXPECT_EQ(range.last, c.last) << c.header;
        }
    }
    EXPECT_TRUE(ByteRange::parse("bytes=0-", 0).unsatisfiable) << "an empty file has no byte 0";
}

}  // namespace
}  // namespace vonaro::server
