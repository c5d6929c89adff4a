#include "net/RequestBean.h"

#include <utility>

RequestBean* RequestBean::shareBean() {
    static RequestBean bean;
    return &bean;
}

void RequestBean::set(HttpApi call, std::string formText) {
    api = call;
    text = std::move(formText);
}
