#include "ApiClient.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <mutex>

namespace servertest {
namespace {

struct KeyBook {
    std::mutex mutex;
    std::map<std::string, std::string> byUid;
    std::map<int, std::string> byHostId;
};

KeyBook& book() {
    static KeyBook keys;
    return keys;
}

bool ownCall(const Fields& fields) {
    bool own = false;
    for (const auto& [name, value] : fields) {
        if (name == "key") return false;
        if (name == "api") {
            own = value == "HTTP_GET_USER_INFO" || value == "HTTP_QUERY_USER_SONGS" || value == "HTTP_SAVE_GAME_GRADE";
        }
    }
    return own;
}

std::string uidOf(const Fields& fields) {
    for (const auto& [name, value] : fields) {
        if (name == "uid") return value;
    }
    return {};
}

}  // namespace

const std::string ApiClient::kTail = "\n";

ApiClient::ApiClient(int port, std::string sourceAddress) : port_(port), sourceAddress_(std::move(sourceAddress)) {}

std::string ApiClient::keyOf(const std::string& uid) {
    std::lock_guard<std::mutex> lock(book().mutex);
    const auto found = book().byUid.find(uid);
    return found == book().byUid.end() ? std::string() : found->second;
}

std::string ApiClient::keyOfHost(int hostId) {
    std::lock_guard<std::mutex> lock(book().mutex);
    const auto found = book().byHostId.find(hostId);
    return found == book().byHostId.end() ? std::string() : found->second;
}

std::string ApiClient::percentEncode(const std::string& value) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~';
        if (plain) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 15]);
        }
    }
    return out;
}

Reply ApiClient::postRaw(const std::string& body) const {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(60, 0);
    if (!sourceAddress_.empty()) client.set_interface(sourceAddress_);
    const auto result = client.Post("/vonaro/vonaro_api.php", body, "application/x-www-form-urlencoded");
    if (!result) return {};
    return {result->status, result->body, {}, {}, result->get_header_value("Retry-After")};
}

Reply ApiClient::post(const Fields& given) const {
    Fields fields = given;
    if (ownCall(fields)) {
        const std::string key = keyOf(uidOf(fields));
        if (!key.empty()) fields.emplace_back("key", key);
    }
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body += '&';
        body += name + "=" + percentEncode(value);
    }
    return postRaw(body);
}

std::string ApiClient::data(const std::string& body) {
    std::string text = body.size() > 3 ? body.substr(3) : std::string();
    const size_t tail = text.find(kTail);
    if (tail != std::string::npos) text.erase(tail, kTail.size());
    return text;
}

Rows ApiClient::split(const std::string& data) {
    Rows rows;
    if (data.empty()) return rows;
    size_t start = 0;
    while (true) {
        const size_t end = data.find('#', start);
        const std::string record = data.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::vector<std::string> fields;
        size_t fieldStart = 0;
        while (true) {
            const size_t bar = record.find('|', fieldStart);
            fields.push_back(record.substr(fieldStart, bar == std::string::npos ? std::string::npos : bar - fieldStart));
            if (bar == std::string::npos) break;
            fieldStart = bar + 1;
        }
        rows.push_back(std::move(fields));
        if (end == std::string::npos) return rows;
        start = end + 1;
    }
}

Rows ApiClient::rows(const Fields& fields) const {
    const Reply reply = post(fields);
    EXPECT_EQ(reply.status, 200) << reply.body;
    if (reply.status != 200) return {};
    return split(data(reply.body));
}

Reply ApiClient::get(const std::string& target, const std::vector<std::pair<std::string, std::string>>& headers,
                     bool head) const {
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(60, 0);
    httplib::Headers sent;
    for (const auto& header : headers) sent.emplace(header.first, header.second);
    const auto result = head ? client.Head(target.c_str(), sent) : client.Get(target.c_str(), sent);
    if (!result) return {};
    return {result->status, result->body, result->get_header_value("Content-Length"),
            result->get_header_value("Content-Range"), {}};
}

std::string ApiClient::registerPlayer(int hostId, const std::string& nickname, const std::string& avatar) const {
    Fields fields{{"api", "HTTP_GET_UID"}, {"qex_uid", std::to_string(hostId)}, {"nickname", nickname},
                  {"avatar_url", avatar}, {"qex_coin", "10"}};
    if (const std::string key = keyOfHost(hostId); !key.empty()) fields.emplace_back("key", key);
    const Rows answer = rows(fields);
    if (answer.size() != 1 || answer[0].empty() || answer[0].size() > 2) return {};
    if (answer[0].size() == 2) {
        std::lock_guard<std::mutex> lock(book().mutex);
        book().byUid[answer[0][0]] = answer[0][1];
        book().byHostId[hostId] = answer[0][1];
    }
    return answer[0][0];
}

int ApiClient::saveGrade(const std::string& uid, const std::string& songId, int score, int combo, int misses,
                         int medalGrade, int medalCombo, int medalHit) const {
    return post({{"api", "HTTP_SAVE_GAME_GRADE"}, {"uid", uid}, {"song_id", songId},
                 {"max_score", std::to_string(score)}, {"max_combo", std::to_string(combo)},
                 {"min_miss", std::to_string(misses)}, {"medal_grade", std::to_string(medalGrade)},
                 {"medal_combo", std::to_string(medalCombo)}, {"medal_hit", std::to_string(medalHit)}})
        .status;
}

}  // namespace servertest
