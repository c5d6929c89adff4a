#pragma once
// Reads one HTTP/1.x request from the start of a connection's received bytes. Stateless:
// the transport calls it again with the grown buffer until the request is whole, so a
// request may arrive in any number of pieces, and every cut of a request gives NeedMore or
// the answer the whole request gives. Bodies need a Content-Length: a request naming
// Transfer-Encoding at all, or Content-Length or Host twice, is refused. Limits on the
// header block (leading empty lines included) and the body refuse oversized requests before
// they are read whole.

#include <cstddef>
#include <string>
#include <string_view>

#include "HttpMessage.h"

namespace vonaro::server {

class HttpRequestParser {
public:
    struct Limits {
        size_t maxHeaderBytes = 16 * 1024;
        size_t maxBodyBytes = 64 * 1024;
    };

    enum class State { NeedMore, Complete, Refused };

    struct Result {
        State state = State::NeedMore;
        HttpRequest request;           // set when Complete
        size_t consumed = 0;           // bytes of the buffer the request took, when Complete
        bool keepAlive = false;        // the client keeps the connection open after the answer
        bool expectsContinue = false;  // headers whole, body awaited, "Expect: 100-continue" sent
        int status = 0;                // the refusal's status and one-line reason, when Refused
        std::string reason;
    };

    static Result parse(std::string_view buffer, const Limits& limits);

    // Percent-decodes a path; false on a malformed escape.
    static bool decodePath(std::string_view raw, std::string& decoded);
};

}  // namespace vonaro::server
