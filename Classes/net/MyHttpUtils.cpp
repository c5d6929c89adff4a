#include "net/MyHttpUtils.h"

std::vector<std::string> MyHttpUtils::split(const std::string& text, const std::string& separator) {
    std::vector<std::string> fields;
    if (separator.empty()) {
        fields.push_back(text);
        return fields;
    }
    // Walking text + separator: every occurrence closes one field.
    const std::string walked = text + separator;
    size_t start = 0;
    for (size_t at = walked.find(separator); at != std::string::npos; at = walked.find(separator, start)) {
        fields.push_back(walked.substr(start, at - start));
        start = at + separator.size();
    }
    return fields;
}
