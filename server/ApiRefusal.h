#pragma once
// A refused API call: the HTTP status, a one-line reason for the client, and for a 429 the
// seconds the client should wait (the answer's Retry-After). Thrown by the field and
// identity checks and answered as a whole; nothing is changed by a refused call.

#include <string>

namespace vonaro::server {

struct ApiRefusal {
    int status = 400;
    std::string reason;
    int retryAfterSeconds = 0;  // 0: no Retry-After
};

}  // namespace vonaro::server
