#include "SongFiles.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace e2e {
namespace {

// Cuts `text` at every `separator`; the piece after the last one counts too.
std::vector<std::string> cut(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::string piece;
    std::istringstream in(text);
    while (std::getline(in, piece, separator)) pieces.push_back(piece);
    if (text.empty() || text.back() == separator) pieces.emplace_back();
    return pieces;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

std::string resourcesDir() { return VONARO_TEST_RESOURCES "/"; }

std::vector<PackagedSong> packagedSongs() {
    std::vector<PackagedSong> songs;
    for (const std::string& record : cut(readFile(resourcesDir() + "songs/songs.txt"), '#')) {
        const std::string row = trimmed(record);
        if (row.empty()) continue;
        PackagedSong song;
        song.fields = cut(row, '|');
        if (song.fields.size() > 3) {
            song.musicFile = song.fields[2];
            song.dataFile = song.fields[3];
        }
        songs.push_back(song);
    }
    return songs;
}

GameDataRecords readGameData(const std::string& path) {
    GameDataRecords records;
    for (const std::string& recordText : cut(readFile(path), '#')) {
        std::vector<float> record;
        for (const std::string& field : cut(recordText, '|'))
            record.push_back(static_cast<float>(std::strtod(field.c_str(), nullptr)));
        records.push_back(record);
    }
    return records;
}

SongNumbers songNumbers(const GameDataRecords& records) {
    SongNumbers numbers;
    if (records.size() < 5 || records[0].size() < 5 || records[4].size() < 5) return numbers;
    numbers.startHealth = records[0][1];
    numbers.healthPerMiss = records[0][4];
    numbers.tailTime = records[4][0];
    numbers.musicEndTime = records[4][4];
    return numbers;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string testName(const std::string& text) {
    std::string name;
    for (char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

}  // namespace e2e
