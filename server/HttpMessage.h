#pragma once
// One HTTP request as the transport parsed it, and the answer a handler gives for it. Plain
// values: the transport owns the request while the handler runs and sends the response it
// returns.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "OpenFile.h"

namespace vonaro::server {

struct HttpRequest {
    std::string method;  // "GET", "HEAD", "POST", ...
    std::string target;  // as sent: path and query
    std::string path;    // the target's path, percent-decoded
    std::string query;   // the text after "?", as sent
    int minorVersion = 1;                                   // HTTP/1.x
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case, in order
    std::string body;
    std::string peer;  // the client's address without port, set by the transport

    // Whether any header is named `lowerName`, whatever its value (an empty one included).
    [[nodiscard]] bool hasHeader(const std::string& lowerName) const {
        for (const auto& header : headers) {
            if (header.first == lowerName) return true;
        }
        return false;
    }

    // The first header named `lowerName`, or "" when there is none.
    [[nodiscard]] const std::string& header(const std::string& lowerName) const {
        static const std::string kNone;
        for (const auto& [name, value] : headers) {
            if (name == lowerName) return value;
        }
        return kNone;
    }
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;  // beyond type, length, connection
    std::string body;  // left out of the answer to a HEAD request; its length is still sent
    // Bytes sent after `body` straight from a file (sendfile): `fileLength` bytes from
    // `fileOffset`, the file kept open by the answer until they are out.
    std::shared_ptr<const OpenFile> file;
    size_t fileOffset = 0;
    size_t fileLength = 0;

    [[nodiscard]] size_t contentLength() const { return body.size() + fileLength; }

    // A one-line plain text answer.
    static HttpResponse text(int status, const std::string& line) {
        HttpResponse response;
        response.status = status;
        response.body = line + "\n";
        return response;
    }
};

}  // namespace vonaro::server
