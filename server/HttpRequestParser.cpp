#include "HttpRequestParser.h"

#include <algorithm>

namespace vonaro::server {
namespace {

using Result = HttpRequestParser::Result;

// "\r\n\r\n", the end of the header block.
constexpr size_t kTerminatorBytes = 4;

// Refuses the request; what was parsed of it stays in `result` for the request log.
Result refused(Result& result, int status, std::string reason) {
    result.state = HttpRequestParser::State::Refused;
    result.status = status;
    result.reason = std::move(reason);
    return std::move(result);
}

bool isTokenChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Whether the comma-separated header value holds `token` (compared without case).
bool hasToken(const std::string& value, std::string_view token) {
    size_t start = 0;
    while (start <= value.size()) {
        const size_t comma = std::min(value.find(',', start), value.size());
        if (lowerCase(trimmed(std::string_view(value).substr(start, comma - start))) == token) return true;
        start = comma + 1;
    }
    return false;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "METHOD SP TARGET SP HTTP/D.D"; false when it is not one.
bool parseRequestLine(std::string_view line, HttpRequest& request, int& majorVersion) {
    const size_t firstSpace = line.find(' ');
    const size_t lastSpace = line.rfind(' ');
    if (firstSpace == std::string_view::npos || firstSpace == 0 || lastSpace == firstSpace) return false;
    const std::string_view method = line.substr(0, firstSpace);
    const std::string_view target = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
    const std::string_view version = line.substr(lastSpace + 1);
    if (!std::all_of(method.begin(), method.end(), isTokenChar)) return false;
    if (target.empty() || target.front() != '/' || target.find(' ') != std::string_view::npos) return false;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || !digit(version[5]) || version[6] != '.' ||
        !digit(version[7])) {
        return false;
    }
    request.method = std::string(method);
    request.target = std::string(target);
    majorVersion = version[5] - '0';
    request.minorVersion = version[7] - '0';
    return true;
}

// Parses the header lines of `block` (lines after the request line, each ending in CRLF).
bool parseHeaders(std::string_view block, HttpRequest& request) {
    while (!block.empty()) {
        const size_t end = block.find("\r\n");
        const std::string_view line = block.substr(0, end);
        block.remove_prefix(end == std::string_view::npos ? block.size() : end + 2);
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) return false;
        const std::string_view name = line.substr(0, colon);
        if (!std::all_of(name.begin(), name.end(), isTokenChar)) return false;
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (std::any_of(value.begin(), value.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; })) {
            return false;
        }
        request.headers.emplace_back(lowerCase(name), std::string(value));
    }
    return true;
}

// How many headers are named `lowerName`.
size_t headerCount(const HttpRequest& request, std::string_view lowerName) {
    return static_cast<size_t>(std::count_if(request.headers.begin(), request.headers.end(),
                                             [&](const auto& header) { return header.first == lowerName; }));
}

// The body length the headers declare: 0 without Content-Length, -1 when it is malformed.
long long declaredLength(const HttpRequest& request) {
    if (!request.hasHeader("content-length")) return 0;
    const std::string& value = request.header("content-length");
    if (value.empty() || value.size() > 15 || value.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoll(value);
}

}  // namespace

bool HttpRequestParser::decodePath(std::string_view raw, std::string& decoded) {
    decoded.clear();
    decoded.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            decoded.push_back(raw[i]);
            continue;
        }
        const int high = i + 2 < raw.size() ? hexValue(raw[i + 1]) : -1;
        const int low = i + 2 < raw.size() ? hexValue(raw[i + 2]) : -1;
        if (high < 0 || low < 0) return false;
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return true;
}

HttpRequestParser::Result HttpRequestParser::parse(std::string_view buffer, const Limits& limits) {
    // Empty lines before a request are allowed (a client may send CRLF after a body); they
    // count toward the header limit, so a stream of them cannot grow the buffer for ever.
    Result result;
    HttpRequest& request = result.request;
    size_t start = 0;
    while (buffer.compare(start, 2, "\r\n") == 0) start += 2;
    const size_t headerEnd = buffer.find("\r\n\r\n", start);
    if (headerEnd == std::string_view::npos) {
        // Up to three bytes of the terminator may already be here; they do not count, so a
        // block at the limit is judged the same however its bytes were cut.
        if (buffer.size() > limits.maxHeaderBytes + kTerminatorBytes - 1) {
            return refused(result, 431, "request header block too large");
        }
        return result;
    }
    if (headerEnd > limits.maxHeaderBytes) return refused(result, 431, "request header block too large");
    const std::string_view head = buffer.substr(start, headerEnd - start);
    const size_t lineEnd = std::min(head.find("\r\n"), head.size());
    int majorVersion = 0;
    if (!parseRequestLine(head.substr(0, lineEnd), request, majorVersion)) {
        return refused(result, 400, "malformed request line");
    }
    if (majorVersion != 1 || request.minorVersion > 1) return refused(result, 505, "HTTP version not supported");
    const size_t question = request.target.find('?');
    if (!decodePath(std::string_view(request.target).substr(0, question), request.path)) {
        return refused(result, 400, "malformed percent escape in the path");
    }
    if (question != std::string::npos) request.query = request.target.substr(question + 1);
    if (!parseHeaders(head.substr(std::min(lineEnd + 2, head.size())), request)) {
        return refused(result, 400, "malformed header line");
    }
    // Any Transfer-Encoding line, even an empty one or a second one after an empty first,
    // is refused: reading such a request by Content-Length alone would let a proxy in front
    // and this server disagree on where the next request starts.
    if (request.hasHeader("transfer-encoding")) return refused(result, 501, "transfer codings are not supported");
    // A second Content-Length or Host, even with the same value, is refused: each decides
    // how the request is read or answered, and two of them leave it to the reader to choose.
    if (headerCount(request, "content-length") > 1) return refused(result, 400, "Content-Length given twice");
    if (headerCount(request, "host") > 1) return refused(result, 400, "Host given twice");
    const long long length = declaredLength(request);
    if (length < 0) return refused(result, 400, "malformed Content-Length");
    if (static_cast<unsigned long long>(length) > limits.maxBodyBytes) {
        return refused(result, 413, "request body larger than " + std::to_string(limits.maxBodyBytes) + " bytes");
    }

    const std::string& connection = request.header("connection");
    result.keepAlive = request.minorVersion >= 1 ? !hasToken(connection, "close") : hasToken(connection, "keep-alive");
    const size_t bodyStart = headerEnd + kTerminatorBytes;
    const size_t bodyLength = static_cast<size_t>(length);
    if (buffer.size() - bodyStart < bodyLength) {
        result.state = State::NeedMore;
        result.expectsContinue = hasToken(request.header("expect"), "100-continue");
        return result;
    }
    request.body = std::string(buffer.substr(bodyStart, bodyLength));
    result.consumed = bodyStart + bodyLength;
    result.state = State::Complete;
    return result;
}

}  // namespace vonaro::server
