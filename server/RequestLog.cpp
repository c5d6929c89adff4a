#include "RequestLog.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>

#include "AnswerWriter.h"

namespace vonaro::server {
namespace {

using Clock = std::chrono::steady_clock;

thread_local Clock::time_point t_started{};
thread_local bool t_running = false;
thread_local std::string t_api;

}  // namespace

void RequestLog::begin() {
    t_started = Clock::now();
    t_running = true;
    t_api.clear();
}

void RequestLog::noteApi(std::string_view api) {
    t_api = AnswerWriter::cleanText(api.substr(0, 40));
}

std::string RequestLog::line(std::string_view method, std::string_view path, std::string_view api, int status,
                             long long micros) {
    std::string text = "vonaro-server: ";
    text += AnswerWriter::cleanText(method.substr(0, 16));
    text += ' ';
    text += AnswerWriter::cleanText(path.substr(0, 200));
    text += " api=";
    text += api.empty() ? std::string("-") : std::string(api);
    text += " status=" + std::to_string(status) + " us=" + std::to_string(micros);
    return text;
}

void RequestLog::finish(const httplib::Request& request, const httplib::Response& response) {
    const long long micros =
        t_running ? std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t_started).count() : 0;
    const std::string text = line(request.method, request.path, t_api, response.status, micros) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    t_running = false;
    t_api.clear();
}

}  // namespace vonaro::server
