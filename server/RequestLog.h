#pragma once
// One line per request on standard error: method, path, api name ("-" when none), status
// and the microseconds from the parsed request to its answer.

#include <string>
#include <string_view>

namespace vonaro::server {

class RequestLog {
public:
    // Writes the line of one answered request.
    static void write(std::string_view method, std::string_view path, std::string_view api, int status,
                      long long micros);
    // The text of one line.
    static std::string line(std::string_view method, std::string_view path, std::string_view api, int status,
                            long long micros);
};

}  // namespace vonaro::server
