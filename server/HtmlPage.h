#pragma once
// A server-made HTML5 page: the document frame (charset, a viewport for phones, a small
// style sheet, no script) around a body, and the escaping every outside text goes through.
// Only escape() puts text into markup: a nickname or title is never markup, whatever it holds.
// Stateless; safe from any thread.

#include <string>
#include <string_view>

namespace vonaro::server {

class HtmlPage {
public:
    // `text` with &, <, >, " and ' as character references, fit for element content and
    // quoted attribute values alike. Bytes that are not UTF-8 are not repaired: the stored
    // texts are checked to be UTF-8 at the door.
    static std::string escape(std::string_view text);
    // A whole document titled `title` (escaped here) around `body` (markup made with escape()).
    static std::string document(std::string_view title, const std::string& body);
};

}  // namespace vonaro::server
