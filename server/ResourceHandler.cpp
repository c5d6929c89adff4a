#include "ResourceHandler.h"

#include <httplib.h>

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

void ResourceHandler::serve(const std::string& name, httplib::Response& response) const {
    const auto found = isSafeName(name) ? files_.find(name) : files_.end();
    if (found == files_.end()) {
        response.status = 404;
        response.set_content("not found: no such resource\n", "text/plain; charset=utf-8");
        return;
    }
    std::shared_ptr<const std::string> bytes = found->second;
    // The provider writes slices of the shared bytes; the library cuts the requested ranges
    // and leaves the body out of a HEAD answer.
    response.set_content_provider(
        bytes->size(), contentType(name),
        [bytes](size_t offset, size_t length, httplib::DataSink& sink) {
            return sink.write(bytes->data() + offset, length);
        });
}

}  // namespace vonaro::server
