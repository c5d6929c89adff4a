#pragma once
// One line per request on standard error: method, path, api name ("-" when none), status
// and the microseconds from the start of routing to the answer. The HTTP library handles
// each connection's requests one after another on one thread, so the start time and the
// api name of the request in progress are kept per thread.

#include <string>
#include <string_view>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace vonaro::server {

class RequestLog {
public:
    // Marks the start of a request on this thread.
    static void begin();
    // Names the api of the request in progress on this thread.
    static void noteApi(std::string_view api);
    // Writes the line of the finished request and clears this thread's marks.
    static void finish(const httplib::Request& request, const httplib::Response& response);
    // The text of one line.
    static std::string line(std::string_view method, std::string_view path, std::string_view api, int status,
                            long long micros);
};

}  // namespace vonaro::server
