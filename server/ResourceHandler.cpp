#include "ResourceHandler.h"

#include "ByteRange.h"

#include <fstream>
#include <sstream>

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
            std::ifstream in(catalogue.folder() + "/" + name, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            if (!in) {
                error = "cannot read " + catalogue.folder() + "/" + name;
                return std::nullopt;
            }
            handler.files_[name] = std::make_shared<const std::string>(bytes.str());
        }
    }
    return handler;
}

HttpResponse ResourceHandler::serve(const std::string& name, const std::string& range) const {
    const auto found = isSafeName(name) ? files_.find(name) : files_.end();
    if (found == files_.end()) return HttpResponse::text(404, "not found: no such resource");
    const std::shared_ptr<const std::string>& bytes = found->second;
    const size_t size = bytes->size();
    HttpResponse response;
    response.contentType = contentType(name);
    response.headers.emplace_back("Accept-Ranges", "bytes");
    const auto slice = ByteRange::parse(range, size);
    if (slice.unsatisfiable) {
        HttpResponse refusal = HttpResponse::text(416, "range not satisfiable");
        refusal.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return refusal;
    }
    if (!slice.whole) {
        response.status = 206;
        response.headers.emplace_back("Content-Range", "bytes " + std::to_string(slice.first) + "-" +
                                                           std::to_string(slice.last) + "/" + std::to_string(size));
        response.sharedOwner = bytes;
        response.sharedSlice = std::string_view(*bytes).substr(slice.first, slice.last - slice.first + 1);
        return response;
    }
    response.sharedOwner = bytes;
    response.sharedSlice = *bytes;
    return response;
}

}  // namespace vonaro::server
