#include "engine/platform/HttpRequest.h"

namespace engine {

void HttpRequest::setRequestData(const char* data, size_t size) {
    if (data == nullptr) size = 0;
    data_.assign(data, data + size);
}

void HttpRequest::setResponseCallback(Ref* target, HttpResponseCallback callback) {
    target_.reset(target);
    callback_ = std::move(callback);
}

}  // namespace engine
