#pragma once
// The answer to an HttpRequest, handed to the request's callback on the render thread.
// Success means the transfer completed with a status below 400; an error status still
// carries its code and body. The response holds its request (and so the request's tag).

#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/platform/HttpRequest.h"

namespace engine {

class HttpResponse : public Ref {
public:

    [[nodiscard]] HttpRequest* getHttpRequest() const { return request_.get(); }
    [[nodiscard]] bool isSucceed() const { return succeeded_; }
    // The HTTP status, or 0 when no answer arrived.
    [[nodiscard]] long getResponseCode() const { return responseCode_; }
    // Why the request failed; empty on success.
    [[nodiscard]] const std::string& getErrorBuffer() const { return errorText_; }
    // The body bytes exactly as received.
    [[nodiscard]] const std::vector<char>& getResponseData() const { return data_; }

private:
    RefPtr<HttpRequest> request_;
    bool succeeded_;
    long responseCode_;
    std::string errorText_;
    std::vector<char> data_;

protected:
    friend struct RefFactory;
    HttpResponse(RefPtr<HttpRequest> request, bool succeeded, long responseCode,
                 std::string errorText, std::vector<char> data)
        : request_(std::move(request)),
          succeeded_(succeeded),
          responseCode_(responseCode),
          errorText_(std::move(errorText)),
          data_(std::move(data)) {}
};

}  // namespace engine
