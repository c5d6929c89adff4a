#pragma once
// The shared request record: the form text of the next server call and its number. One
// instance for the process, created on first use by shareBean() and never freed. A screen
// fills it (RequestTexts builds every text of the catalogue) and asks its base layer to send;
// MyHttpUtils::sendRequest copies both out, so the record may be refilled at once.
//
// The text is a std::string: it is built whole and sent whole whatever its length (a
// nickname, an avatar address or an id list of any length), never cut to a fixed buffer.

#include <string>

#include "net/HttpApi.h"

class RequestBean {
public:
    static RequestBean* shareBean();

    // Sets the call and its form text in one step.
    void set(HttpApi call, std::string formText);

    std::string text;
    HttpApi api = HttpApi::Probe;

private:
    RequestBean() = default;
};
