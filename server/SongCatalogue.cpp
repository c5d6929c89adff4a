#include "SongCatalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ResourceHandler.h"

namespace vonaro::server {
namespace {


std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<double> number(const std::string& field) {
    const char* begin = field.c_str();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    while (end != nullptr && (*end == ' ' || *end == '\n' || *end == '\r' || *end == '\t')) ++end;
    if (end == begin || end == nullptr || *end != '\0' || !std::isfinite(value)) return std::nullopt;
    return value;
}

// The number truncated toward zero, clamped to +-2^53 first: converting a double past the
// int64 range is undefined.
int64_t whole(double value) {
    constexpr double kBound = 9007199254740992.0;
    return static_cast<int64_t>(std::clamp(value, -kBound, kBound));
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \r\n\t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \r\n\t") - first + 1);
}

}  // namespace

int64_t SongCatalogue::noteCeiling(const std::string& dataText) {
    const std::vector<std::string> records = split(dataText, '#');
    if (records.size() < 5) return -1;
    int64_t ceiling = 0;
    for (size_t i = 5; i < records.size(); ++i) {
        std::vector<double> fields;
        for (const std::string& field : split(records[i], '|')) {
            const auto value = number(field);
            if (!value) return -1;
            fields.push_back(*value);
        }
        if (fields.size() < 6) return -1;
        const int64_t beats = whole(fields[3]);
        const int64_t kind = whole(fields[4]);
        const int64_t group = whole(fields[5]);
        if (beats < 0 || beats > 100000 || group < 0) return -1;
        if (kind == 1) ceiling += 2 * beats + 1;
        if (kind == 2 && group > 0) ceiling += (beats / group) * group + 1;
        if (kind == 3) ceiling += 5;
    }
    return ceiling;
}

std::optional<std::vector<SongCatalogue::Row>> SongCatalogue::readRows(const std::string& path,
                                                                      std::string& error) {
    std::vector<Row> rows;
    const auto text = readFile(path);
    if (!text || trimmed(*text).empty()) return rows;
    for (const std::string& record : split(trimmed(*text), '#')) {
        Row fields = split(record, '|');
        if (fields.size() != kSongFields) {
            error = path + ": a song row has " + std::to_string(fields.size()) + " fields, not 12";
            return std::nullopt;
        }
        rows.push_back(std::move(fields));
    }
    return rows;
}

std::optional<SongCatalogue> SongCatalogue::load(const std::string& folder, std::string& error) {
    SongCatalogue catalogue;
    catalogue.folder_ = folder;
    for (const char* name : {kPackagedFile, kServerFile}) {
        const std::string path = folder + "/" + name;
        const auto rows = readRows(path, error);
        if (!rows) return std::nullopt;
        for (const Row& fields : *rows) {
            Song song{fields[0], fields[1], fields[2], fields[3], fields[4], fields[11], 0};
            if (song.id.empty() || catalogue.find(song.id) != nullptr) {
                error = path + ": song id \"" + song.id + "\" is empty or given twice";
                return std::nullopt;
            }
            const bool namesSafe = ResourceHandler::isSafeName(song.musicFile) &&
                                   ResourceHandler::isSafeName(song.dataFile);
            const auto data = namesSafe ? readFile(folder + "/" + song.dataFile) : std::nullopt;
            song.noteCeiling = data ? noteCeiling(*data) : -1;
            // The overload that reports instead of throwing: a name the system refuses (too
            // long, say) is a missing file, not an exception out of the server's start.
            std::error_code unreadable;
            if (song.noteCeiling < 0 || !std::filesystem::is_regular_file(folder + "/" + song.musicFile, unreadable)) {
                error = path + ": song " + song.id + " has a missing or malformed file (" + song.musicFile +
                        ", " + song.dataFile + ")";
                return std::nullopt;
            }
            catalogue.songs_.push_back(std::move(song));
        }
    }
    if (catalogue.songs_.empty()) {
        error = "no songs in " + folder + " (songs.txt, server_songs.txt)";
        return std::nullopt;
    }
    return catalogue;
}

const Song* SongCatalogue::find(const std::string& id) const {
    for (const Song& song : songs_) {
        if (song.id == id) return &song;
    }
    return nullptr;
}

}  // namespace vonaro::server
