#pragma once
// Readers for the resources suite: where the resources and sources are, whole files, the
// manifest of names the game loads, strict decimal fields, and length probes for mp3 and wav
// files that read the files' own frame and chunk headers.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace restest {

std::filesystem::path resourcesDir();
std::filesystem::path sourceDir();

std::vector<uint8_t> readBytes(const std::filesystem::path& path);
std::string readText(const std::filesystem::path& path);

// The names listed in Resources/manifest.txt (comment and blank lines skipped).
std::vector<std::string> manifestNames();

// A field that is exactly one finite decimal number, blanks and line breaks around it allowed.
bool strictNumber(const std::string& field, double& out);

struct AudioLength {
    long frames = 0;        // mp3: audio frames; wav: sample frames
    double seconds = 0;
    int sampleRate = 0;
    size_t bytesCovered = 0;  // bytes from the first frame (or chunk) to the end of the last
};

// Walks the MPEG audio layer III frames from the start of the data (after an ID3v2 tag, if
// any) until a byte is not a valid frame header or a frame would run past the end.
AudioLength mp3Length(const std::vector<uint8_t>& bytes);
// Reads a RIFF/WAVE file's PCM format and data chunks; frames 0 when they are missing.
AudioLength wavLength(const std::vector<uint8_t>& bytes);

}  // namespace restest
