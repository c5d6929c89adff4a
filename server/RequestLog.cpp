#include "RequestLog.h"

#include <cstdio>

#include "AnswerWriter.h"

namespace vonaro::server {

std::string RequestLog::line(std::string_view method, std::string_view path, std::string_view api, int status,
                             long long micros) {
    std::string text = "vonaro-server: ";
    text += AnswerWriter::cleanText(method.substr(0, 16));
    text += ' ';
    text += AnswerWriter::cleanText(path.substr(0, 200));
    text += " api=";
    text += api.empty() ? std::string("-") : AnswerWriter::cleanText(api.substr(0, 40));
    text += " status=" + std::to_string(status) + " us=" + std::to_string(micros);
    return text;
}

void RequestLog::write(std::string_view method, std::string_view path, std::string_view api, int status,
                       long long micros) {
    const std::string text = line(method.empty() ? "-" : method, path.empty() ? "-" : path, api, status, micros) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace vonaro::server
