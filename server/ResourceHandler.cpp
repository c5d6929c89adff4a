#include "ResourceHandler.h"

#include <cstdio>

#include "ByteRange.h"

namespace vonaro::server {
namespace {

std::string contentType(const std::string& name) {
    const auto endsWith = [&name](const std::string& suffix) {
        return name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    if (endsWith(".mp3")) return "audio/mpeg";
    if (endsWith(".wav")) return "audio/wav";
    return "application/octet-stream";
}

}  // namespace

bool ResourceHandler::isSafeName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

std::optional<ResourceHandler> ResourceHandler::load(const SongCatalogue& catalogue, std::string& error) {
    ResourceHandler handler;
    for (const Song& song : catalogue.songs()) {
        for (const std::string& name : {song.musicFile, song.dataFile}) {
            Entry entry;
            entry.path = catalogue.folder() + "/" + name;
            if (!OpenFile::identify(entry.path, entry.identity, error)) return std::nullopt;
            handler.files_[name] = std::move(entry);
        }
    }
    return handler;
}

HttpResponse ResourceHandler::changed(const Entry& entry, const std::string& why) {
    if (!entry.changeLogged->exchange(true)) {
        std::fprintf(stderr, "vonaro-server: %s %s since the server started; it is answered 503 until a restart\n",
                     entry.path.c_str(), why.c_str());
    }
    HttpResponse refusal = HttpResponse::text(503, "resource changed on the server; try again later");
    refusal.headers.emplace_back("Retry-After", "60");
    return refusal;
}

HttpResponse ResourceHandler::busy() {
    HttpResponse refusal = HttpResponse::text(503, "server busy; try again");
    refusal.headers.emplace_back("Retry-After", "1");
    return refusal;
}

HttpResponse ResourceHandler::serve(const std::string& name, const std::string& range) const {
    const auto found = isSafeName(name) ? files_.find(name) : files_.end();
    if (found == files_.end()) return HttpResponse::text(404, "not found: no such resource");
    const Entry& entry = found->second;
    std::string error;
    const std::shared_ptr<const OpenFile> file = OpenFile::open(entry.path, error);
    if (!file) {
        // Still the same file on disk: the process is out of descriptors for a moment.
        OpenFile::Identity now;
        std::string unused;
        if (OpenFile::identify(entry.path, now, unused) && now == entry.identity) return busy();
        return changed(entry, "cannot be opened (" + error + ")");
    }
    if (file->identity() != entry.identity) return changed(entry, "was changed on disk");
    const size_t size = file->size();
    HttpResponse response;
    response.contentType = contentType(name);
    response.headers.emplace_back("Accept-Ranges", "bytes");
    const auto slice = ByteRange::parse(range, size);
    if (slice.unsatisfiable) {
        HttpResponse refusal = HttpResponse::text(416, "range not satisfiable");
        refusal.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return refusal;
    }
    response.file = file;
    response.fileLength = size;
    if (!slice.whole) {
        response.status = 206;
        response.headers.emplace_back("Content-Range", "bytes " + std::to_string(slice.first) + "-" +
                                                           std::to_string(slice.last) + "/" + std::to_string(size));
        response.fileOffset = slice.first;
        response.fileLength = slice.last - slice.first + 1;
    }
    return response;
}

}  // namespace vonaro::server
