#include "net/MyHttpUtils.h"

#include <cstdlib>
#include <limits>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/HttpRequest.h"
#include "engine/platform/HttpResponse.h"
#include "engine/platform/Settings.h"
#include "net/AnswerParser.h"
#include "net/NetDatas.h"
#include "net/RequestBean.h"

bool MyHttpUtils::s_pIsThreadEnd = false;
unsigned MyHttpUtils::lastSentSerial = 0;
StringTable MyHttpUtils::todayDatas;
StringTable MyHttpUtils::totalDatas;
StringTable MyHttpUtils::songDatas;
StringTable MyHttpUtils::friendListDatas;
StringTable MyHttpUtils::friendRecommandDatas;
StringTable MyHttpUtils::userSongDatas;
StringTable MyHttpUtils::bestReplayDatas;
StringTable MyHttpUtils::gameTicketDatas;
StringTable MyHttpUtils::friendInfoDatas;

namespace {

constexpr int kNoApi = -1;

// The api number a request tag carries; kNoApi for a tag that is not a decimal number.
int apiOfTag(const std::string& tag) {
    char* end = nullptr;
    const long value = std::strtol(tag.c_str(), &end, 10);
    if (tag.empty() || *end != '\0' || value < 0 || value > std::numeric_limits<int>::max()) return kNoApi;
    return static_cast<int>(value);
}

}  // namespace

MyHttpUtils* MyHttpUtils::shareMyHttpUtils() {
    // Held for the life of the process, as the response target of every request.
    static const engine::RefPtr<MyHttpUtils> client = engine::makeRef<MyHttpUtils>();
    return client.get();
}

void MyHttpUtils::sendRequest() {
    const unsigned serial = ++lastSentSerial;
    engine::RefPtr<engine::HttpRequest> request = makeRequest();
    request->setResponseCallback(this, [this, serial](engine::HttpClient* sender, engine::HttpResponse* response) {
        if (serial == lastSentSerial) {
            onHttpRequestCompleted(sender, response);
            return;
        }
        // A later request is awaited: this answer fills its table and ends no wait.
        const bool parsed = takeAnswer(response);
        engine::log("an earlier request's answer (%s) ends no wait", parsed ? "taken" : "failed");
    });
    engine::HttpClient::instance().send(request);
    s_pIsThreadEnd = false;
}

engine::RefPtr<engine::HttpRequest> MyHttpUtils::makeRequest() {
    const RequestBean* bean = RequestBean::shareBean();
    engine::RefPtr<engine::HttpRequest> request = engine::makeRef<engine::HttpRequest>();
    request->setUrl(engine::Settings::instance().serverBase() + kApiPath);
    request->setRequestType(engine::HttpRequest::Type::Post);
    request->setResponseCallback(this, [this](engine::HttpClient* sender, engine::HttpResponse* response) {
        onHttpRequestCompleted(sender, response);
    });
    request->setRequestData(bean->text.data(), bean->text.size());
    request->setTag(std::to_string(static_cast<int>(bean->api)));
    // The answer limit applies while the body arrives: a longer answer stops at the bound.
    request->setMaxAnswerBytes(AnswerParser::kMaxAnswerBytes);
    return request;
}

void MyHttpUtils::onHttpRequestCompleted(engine::HttpClient*, engine::HttpResponse* response) {
    if (!response) return;
    NetDatas::retValue = takeAnswer(response) ? 0 : NetDatas::kRequestFailed;
    s_pIsThreadEnd = true;
}

bool MyHttpUtils::takeAnswer(engine::HttpResponse* response) {
    if (!response) return false;
    const engine::HttpRequest* request = response->getHttpRequest();
    engine::log("response code: %ld (request %s)", response->getResponseCode(), request ? request->getTag().c_str() : "?");
    if (!response->isSucceed()) {
        engine::log("response failed");
        engine::log("error buffer: %s", response->getErrorBuffer().c_str());
        return false;
    }
    const int api = request ? apiOfTag(request->getTag()) : kNoApi;
    return AnswerParser::parse(api, response->getResponseData());
}

std::vector<std::string> MyHttpUtils::split(const std::string& text, const std::string& separator) {
    std::vector<std::string> fields;
    if (separator.empty()) {
        fields.push_back(text);
        return fields;
    }
    // Every occurrence closes one field; what follows the last one is the final field.
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string::npos; at = text.find(separator, start)) {
        fields.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    fields.push_back(text.substr(start));
    return fields;
}
