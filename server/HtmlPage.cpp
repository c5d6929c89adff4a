#include "HtmlPage.h"

namespace vonaro::server {
namespace {

// Readable on a phone without zooming: one column, large enough type, tables that fit.
constexpr const char* kStyle =
    "body{font-family:sans-serif;margin:0 auto;max-width:40em;padding:0.5em 1em;line-height:1.4;"
    "color:#1d1d2b;background:#f6f4ee}"
    "nav a{margin-right:1em}h1{font-size:1.4em}table{border-collapse:collapse;width:100%}"
    "th,td{text-align:left;padding:0.3em 0.4em;border-bottom:1px solid #d8d4c8}"
    "td{overflow-wrap:anywhere}th{font-size:0.85em;white-space:nowrap}td.n,td.medals{white-space:nowrap}"
    "td.n,th.n{text-align:right}img.avatar{width:96px;height:auto;border-radius:8px}"
    ".medal{display:inline-block;min-width:1.6em;text-align:center;border-radius:0.8em;margin-right:0.2em}"
    ".m0{background:#f2c94c}.m1{background:#c9ccd1}.m2{background:#d9a06b}.m3{color:#999}"
    ".empty{color:#666}";

}  // namespace

std::string HtmlPage::escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string HtmlPage::document(std::string_view title, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"zh\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
           escape(title) + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n" + body + "</body>\n</html>\n";
}

}  // namespace vonaro::server
