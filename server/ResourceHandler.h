#pragma once
// Serves the song files of the catalogue under /vonaro/resources/NAME: GET with byte ranges
// (a resumed download asks for "bytes=N-"), HEAD with Content-Length and no body. Only the
// files the catalogue names are served, from memory (they are read once at start); any
// other name, and every name holding "/", "\", NUL or being "." or "..", is 404.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "SongCatalogue.h"

#include "HttpMessage.h"

namespace vonaro::server {

class ResourceHandler {
public:
    // Reads every file of the catalogue; nullopt with `error` set when one cannot be read.
    static std::optional<ResourceHandler> load(const SongCatalogue& catalogue, std::string& error);

    // Answers a GET or HEAD of `name` (already percent-decoded); `range` is the request's
    // Range header ("" for the whole file). One range is served (206); a list of several,
    // or a header that is not a byte range, gets the whole file.
    [[nodiscard]] HttpResponse serve(const std::string& name, const std::string& range) const;

    // The one check every outside file name passes: not empty, no "/", "\" or NUL, not "." or "..".
    static bool isSafeName(const std::string& name);

private:
    std::map<std::string, std::shared_ptr<const std::string>> files_;
};

}  // namespace vonaro::server
