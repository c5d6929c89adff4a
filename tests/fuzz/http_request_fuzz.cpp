// The request parser, where strangers' bytes arrive first: any bytes are read as a run of
// pipelined requests until one needs more bytes or is refused. Every request taken keeps
// the framing rules (no Transfer-Encoding, at most one Content-Length and Host, a body of
// the length declared), every refusal has its status and reason, and every cut of the bytes
// a request took (or, for a refusal, of the buffer) only ever needs more bytes or gives the
// same result: how packets fall decides nothing. Limits are small so the fuzzer reaches them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "HttpRequestParser.h"

namespace {

using vonaro::server::HttpRequest;
using vonaro::server::HttpRequestParser;
using State = HttpRequestParser::State;

const HttpRequestParser::Limits kLimits{1024, 512};

size_t count(const HttpRequest& request, const std::string& name) {
    return static_cast<size_t>(std::count_if(request.headers.begin(), request.headers.end(),
                                             [&](const auto& header) { return header.first == name; }));
}

void checkTaken(const HttpRequestParser::Result& taken, size_t available) {
    const HttpRequest& request = taken.request;
    if (taken.consumed == 0 || taken.consumed > available) std::abort();
    if (request.hasHeader("transfer-encoding") || count(request, "content-length") > 1 || count(request, "host") > 1)
        std::abort();
    const std::string& length = request.header("content-length");
    if (request.body.size() != (length.empty() ? 0 : std::stoull(length)) || request.body.size() > kLimits.maxBodyBytes)
        std::abort();
    if (request.method.empty() || request.target.empty() || request.target.front() != '/') std::abort();
}

void checkRefused(const HttpRequestParser::Result& refused) {
    const int status = refused.status;
    if (refused.reason.empty() || (status != 400 && status != 413 && status != 431 && status != 501 && status != 505))
        std::abort();
}

bool sameResult(const HttpRequestParser::Result& a, const HttpRequestParser::Result& b) {
    const HttpRequest& x = a.request;
    const HttpRequest& y = b.request;
    return a.state == b.state && a.status == b.status && a.consumed == b.consumed && a.keepAlive == b.keepAlive &&
           (a.state != State::Complete || (x.method == y.method && x.target == y.target && x.path == y.path &&
                                           x.query == y.query && x.minorVersion == y.minorVersion &&
                                           x.headers == y.headers && x.body == y.body));
}

// Every shorter piece of `bytes` needs more or is judged as the whole is.
void checkCuts(std::string_view bytes, const HttpRequestParser::Result& whole) {
    const size_t end = whole.state == State::Complete ? whole.consumed : bytes.size();
    for (size_t cut = 0; cut < end; ++cut) {
        const auto piece = HttpRequestParser::parse(bytes.substr(0, cut), kLimits);
        if (piece.state == State::NeedMore) continue;
        if (whole.state == State::Complete || !sameResult(piece, whole)) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        const auto result = HttpRequestParser::parse(rest, kLimits);
        checkCuts(rest, result);
        if (result.state == State::Refused) checkRefused(result);
        if (result.state != State::Complete) break;
        checkTaken(result, rest.size());
        rest.remove_prefix(result.consumed);
    }
    return 0;
}
