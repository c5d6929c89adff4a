#pragma once
// One HTTP request for HttpClient: method, URL, body, tag, user data and where the answer
// goes. The request holds its response target (RefPtr) until the answer has been delivered,
// so a screen that sent it stays alive until then. HttpClient copies the method, URL and body
// when the request is sent; changing them afterwards has no effect on that transfer.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class HttpClient;
class HttpResponse;

using HttpResponseCallback = std::function<void(HttpClient* client, HttpResponse* response)>;

class HttpRequest : public Ref {
public:
    enum class Type { Get, Post };

    void setRequestType(Type type) { type_ = type; }
    [[nodiscard]] Type getRequestType() const { return type_; }
    void setUrl(const std::string& url) { url_ = url; }
    [[nodiscard]] const std::string& getUrl() const { return url_; }
    // The body of a POST, copied byte for byte (NUL bytes included).
    void setRequestData(const char* data, size_t size);
    [[nodiscard]] const std::vector<char>& getRequestData() const { return data_; }
    void setTag(const std::string& tag) { tag_ = tag; }
    [[nodiscard]] const std::string& getTag() const { return tag_; }
    // Most body bytes the answer may have: a longer one fails while it arrives (the transfer
    // stops at the bound, nothing of it is kept). 0, the default: the client's own bound
    // (HttpClient::kMaxAnswerBytes), which also caps any larger value.
    void setMaxAnswerBytes(std::size_t bytes) { maxAnswerBytes_ = bytes; }
    [[nodiscard]] std::size_t getMaxAnswerBytes() const { return maxAnswerBytes_; }
    // Not owned; handed back unchanged with the response.
    void setUserData(void* userData) { userData_ = userData; }
    [[nodiscard]] void* getUserData() const { return userData_; }

    // `target` (may be null) is retained until the callback has run; the client lets go of
    // both target and callback once the response has been delivered, unless the callback set
    // them anew (to send the same request again).
    void setResponseCallback(Ref* target, HttpResponseCallback callback);
    [[nodiscard]] Ref* getTarget() const { return target_.get(); }

private:
    friend class HttpClient;

    Type type_ = Type::Get;
    std::string url_;
    std::vector<char> data_;
    std::string tag_;
    std::size_t maxAnswerBytes_ = 0;
    void* userData_ = nullptr;
    RefPtr<Ref> target_;
    HttpResponseCallback callback_;

protected:
    friend struct RefFactory;
    HttpRequest() = default;
};

}  // namespace engine
