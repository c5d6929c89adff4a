#include "engine/platform/UserDefault.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

constexpr const char* kHeader = "vonaro-user-defaults 1";
constexpr const char* kTrailerWord = "end ";

uint32_t fnv1a(const std::string& text) {
    uint32_t hash = 2166136261u;
    for (const char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

std::string escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\0': out += "\\0"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

std::optional<std::string> unescape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out.push_back(text[i]);
            continue;
        }
        if (++i == text.size()) return std::nullopt;
        switch (text[i]) {
            case '\\': out.push_back('\\'); break;
            case 't': out.push_back('\t'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case '0': out.push_back('\0'); break;
            default: return std::nullopt;
        }
    }
    return out;
}

// Splits at '\n'; a text that does not end with '\n' has an unterminated last piece.
std::vector<std::string> lines(const std::string& text, bool* terminated) {
    std::vector<std::string> result;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            result.push_back(text.substr(start));
            *terminated = false;
            return result;
        }
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    *terminated = true;
    return result;
}

std::string trailerFor(size_t entries, const std::string& body) {
    char trailer[64];
    std::snprintf(trailer, sizeof trailer, "%s%zu %08x", kTrailerWord, entries, fnv1a(body));
    return trailer;
}

}  // namespace

UserDefault& UserDefault::instance() {
    static UserDefault userDefault;
    return userDefault;
}

std::string UserDefault::serialize(const std::map<std::string, std::string>& values) {
    std::string body;
    for (const auto& [key, value] : values) body += escape(key) + "\t" + escape(value) + "\n";
    return std::string(kHeader) + "\n" + body + trailerFor(values.size(), body) + "\n";
}

std::optional<std::map<std::string, std::string>> UserDefault::parse(const std::string& text,
                                                                     std::string* reason) {
    const auto fail = [reason](const char* why) {
        if (reason != nullptr) *reason = why;
        return std::nullopt;
    };
    bool terminated = false;
    const std::vector<std::string> all = lines(text, &terminated);
    if (all.empty() || all.front() != kHeader) return fail("missing header");
    if (!terminated || all.size() < 2) return fail("cut short");
    std::map<std::string, std::string> values;
    std::string body;
    for (size_t i = 1; i + 1 < all.size(); ++i) {
        const std::string& line = all[i];
        const size_t tab = line.find('\t');
        if (tab == std::string::npos || line.find('\t', tab + 1) != std::string::npos) {
            return fail("malformed entry");
        }
        auto key = unescape(line.substr(0, tab));
        auto value = unescape(line.substr(tab + 1));
        if (!key || !value) return fail("bad escape");
        values[*key] = std::move(*value);
        body += line + "\n";
    }
    if (all.back() != trailerFor(all.size() - 2, body)) return fail("trailer does not match");
    if (values.size() != all.size() - 2) return fail("duplicate key");
    return values;
}

std::string UserDefault::filePath() const { return FileUtils::instance().getWritablePath() + kFileName; }

void UserDefault::ensureLoaded() {
    const std::string path = filePath();
    if (loadedFrom_ == path) return;
    loadedFrom_ = path;
    values_.clear();
    dirty_ = false;
    FileUtils& files = FileUtils::instance();
    if (!files.isFileExist(path)) return;
    const auto data = files.getFileData(path);
    std::string reason = "unreadable";
    std::optional<std::map<std::string, std::string>> parsed;
    if (data) parsed = parse(std::string(data->begin(), data->end()), &reason);
    if (!parsed) {
        log("UserDefault: '%s' is damaged (%s); using defaults", path.c_str(), reason.c_str());
        return;
    }
    values_ = std::move(*parsed);
}

std::optional<std::string> UserDefault::find(const std::string& key) {
    ensureLoaded();
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void UserDefault::store(const std::string& key, const std::string& value) {
    ensureLoaded();
    const auto it = values_.find(key);
    if (it != values_.end() && it->second == value && !dirty_) return;
    values_[key] = value;
    dirty_ = true;
    flush();
}

bool UserDefault::flush() {
    ensureLoaded();
    if (!dirty_) return true;
    FileUtils& files = FileUtils::instance();
    const std::string text = serialize(values_);
    if (!files.createDirectories(files.getWritablePath()) ||
        !files.writeFileAtomically(filePath(), text.data(), text.size())) {
        return false;
    }
    dirty_ = false;
    return true;
}

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    const auto text = find(key);
    if (text == "true") return true;
    if (text == "false") return false;
    return defaultValue;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    const auto text = find(key);
    if (!text || text->empty()) return defaultValue;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text->c_str(), &end, 10);
    if (*end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX) return defaultValue;
    return static_cast<int>(value);
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    const auto text = find(key);
    if (!text || text->empty()) return defaultValue;
    char* end = nullptr;
    const float value = std::strtof(text->c_str(), &end);
    if (*end != '\0' || !std::isfinite(value)) return defaultValue;
    return value;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    return find(key).value_or(defaultValue);
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    store(key, value ? "true" : "false");
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    store(key, std::to_string(value));
}

void UserDefault::setFloatForKey(const std::string& key, float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    store(key, text);
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    store(key, value);
}

}  // namespace engine
