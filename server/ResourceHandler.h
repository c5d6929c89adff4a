#pragma once
// Serves the song files of the catalogue under /vonaro/resources/NAME: GET with byte ranges
// (a resumed download asks for "bytes=N-"), HEAD with Content-Length and no body. Only the
// files the catalogue names are served; any other name, and every name holding "/", "\",
// NUL or being "." or "..", is 404.
//
// Files are sent from disk, never held in memory: at start each file's identity (size,
// inode, time of change) is read; each answer opens the file and sends from that descriptor,
// so memory does not grow with the catalogue or a file's size. A file that is no longer the
// one read at start (rewritten, renamed over, removed) is answered 503 and logged once: the
// sizes the game was told and the parts it already holds stay true, and a download never
// mixes two versions of a song. A restart serves the new file.
//
// Threads: serve() from any number of request threads at once.

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "HttpMessage.h"
#include "OpenFile.h"
#include "SongCatalogue.h"

namespace vonaro::server {

class ResourceHandler {
public:
    // Reads the identity of every file of the catalogue; nullopt with `error` set when one
    // cannot be read.
    static std::optional<ResourceHandler> load(const SongCatalogue& catalogue, std::string& error);

    // Answers a GET or HEAD of `name` (already percent-decoded); `range` is the request's
    // Range header ("" for the whole file). One range is served (206); a list of several,
    // or a header that is not a byte range, gets the whole file.
    [[nodiscard]] HttpResponse serve(const std::string& name, const std::string& range) const;

    // The one check every outside file name passes: not empty, no "/", "\" or NUL, not "." or "..".
    static bool isSafeName(const std::string& name);

private:
    struct Entry {
        std::string path;
        OpenFile::Identity identity;  // as read at start
        std::shared_ptr<std::atomic<bool>> changeLogged = std::make_shared<std::atomic<bool>>(false);
    };

    // The 503 of a file that is not the one read at start, logged the first time.
    static HttpResponse changed(const Entry& entry, const std::string& why);
    // The 503 of a file that cannot be opened for a moment (no descriptor free).
    static HttpResponse busy();

    std::map<std::string, Entry> files_;
};

}  // namespace vonaro::server
