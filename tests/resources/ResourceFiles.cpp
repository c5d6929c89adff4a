#include "ResourceFiles.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace restest {

std::filesystem::path resourcesDir() { return VONARO_TEST_RESOURCES; }
std::filesystem::path sourceDir() { return VONARO_SOURCE_DIR; }

std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> manifestNames() {
    std::vector<std::string> names;
    std::istringstream lines(readText(resourcesDir() / "manifest.txt"));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        names.push_back(line);
    }
    return names;
}

bool strictNumber(const std::string& field, double& out) {
    const char* begin = field.c_str();
    char* end = nullptr;
    out = std::strtod(begin, &end);
    if (end == begin) return false;
    for (const char* p = end; *p; ++p)
        if (!std::isspace(static_cast<unsigned char>(*p))) return false;
    return std::isfinite(out);
}

namespace {

constexpr int kBitratesMpeg1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr int kBitratesMpeg2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr int kRatesMpeg1[3] = {44100, 48000, 32000};

struct Frame {
    size_t length = 0;
    int samples = 0;
    int rate = 0;
};

// A layer III frame header at `p`, or a frame of length 0 when the bytes are none.
Frame frameAt(const uint8_t* p) {
    Frame f;
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return f;
    const int version = (p[1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const int layer = (p[1] >> 1) & 3;    // 1 layer III
    const int bitrateIndex = p[2] >> 4;
    const int rateIndex = (p[2] >> 2) & 3;
    if (version == 1 || layer != 1 || rateIndex == 3) return f;
    const bool mpeg1 = version == 3;
    const int kbps = (mpeg1 ? kBitratesMpeg1 : kBitratesMpeg2)[bitrateIndex];
    if (kbps == 0) return f;
    f.rate = kRatesMpeg1[rateIndex] / (mpeg1 ? 1 : version == 2 ? 2 : 4);
    f.samples = mpeg1 ? 1152 : 576;
    f.length = size_t((mpeg1 ? 144000 : 72000) * kbps / f.rate + ((p[2] >> 1) & 1));
    return f;
}

size_t id3v2Size(const std::vector<uint8_t>& b) {
    if (b.size() < 10 || b[0] != 'I' || b[1] != 'D' || b[2] != '3') return 0;
    const size_t body = (size_t(b[6] & 0x7F) << 21) | (size_t(b[7] & 0x7F) << 14) | (size_t(b[8] & 0x7F) << 7) |
                        size_t(b[9] & 0x7F);
    return 10 + body + ((b[5] & 0x10) ? 10 : 0);
}

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

}  // namespace

AudioLength mp3Length(const std::vector<uint8_t>& bytes) {
    AudioLength out;
    const size_t start = id3v2Size(bytes);
    size_t pos = start;
    long samples = 0;
    while (pos + 4 <= bytes.size()) {
        const Frame f = frameAt(&bytes[pos]);
        if (f.length < 4 || pos + f.length > bytes.size()) break;
        if (out.sampleRate != 0 && f.rate != out.sampleRate) break;
        out.sampleRate = f.rate;
        samples += f.samples;
        ++out.frames;
        pos += f.length;
    }
    out.bytesCovered = pos - std::min(pos, start);
    if (out.sampleRate > 0) out.seconds = double(samples) / out.sampleRate;
    return out;
}

AudioLength wavLength(const std::vector<uint8_t>& bytes) {
    AudioLength out;
    if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
        std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE")
        return out;
    int frameBytes = 0;
    for (size_t pos = 12; pos + 8 <= bytes.size();) {
        const std::string id(bytes.begin() + long(pos), bytes.begin() + long(pos) + 4);
        const uint32_t size = le32(&bytes[pos + 4]);
        if (pos + 8 + size > bytes.size()) break;
        if (id == "fmt " && size >= 16 && le16(&bytes[pos + 8]) == 1) {
            out.sampleRate = int(le32(&bytes[pos + 12]));
            frameBytes = le16(&bytes[pos + 10]) * le16(&bytes[pos + 22]) / 8;
        } else if (id == "data" && frameBytes > 0 && out.sampleRate > 0) {
            out.frames = long(size / uint32_t(frameBytes));
            out.seconds = double(out.frames) / out.sampleRate;
            out.bytesCovered = pos + 8 + size;
        }
        pos += 8 + size + (size & 1);
    }
    return out;
}

}  // namespace restest
