#include "replay/ReplayDeflate.h"

#define ZLIB_CONST
#include <zlib.h>

#include "engine/base/Log.h"

namespace {

// Level 4: most of what level 9 saves on replays, in a small part of its time (a replay is
// compressed on the frame its game ends; bench/replay_bench's BM_EncodeReplay).
constexpr int kLevel = 4;

std::string refusal(int status, const z_stream& z, size_t size) {
    if (status == Z_STREAM_END && z.avail_in != 0) return "bytes follow the compressed body";
    if (status == Z_STREAM_END)
        return "the compressed body holds " + std::to_string(z.total_out) + " bytes, not " + std::to_string(size);
    if (z.avail_out == 0 && (status == Z_OK || status == Z_BUF_ERROR))
        return "the compressed body holds more than its " + std::to_string(size) + " bytes";
    return "the compressed body is damaged or cut short";
}

}  // namespace

std::string ReplayDeflate::compress(std::string_view bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), kLevel) != Z_OK) {
        engine::logWarning("ReplayDeflate: %zu bytes cannot be compressed (no memory)", bytes.size());
        return {};
    }
    out.resize(size);
    return out;
}

std::optional<std::string> ReplayDeflate::inflate(std::string_view stream, size_t size, std::string& error) {
    if (size / kMaxRatio > stream.size()) {
        error = "the compressed body is too short to hold " + std::to_string(size) + " bytes";
        return std::nullopt;
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        error = "the compressed body cannot be inflated (no memory)";
        return std::nullopt;
    }
    std::string out(size, '\0');
    z.next_in = reinterpret_cast<const Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // All the input and exactly the room of the body at once: the stream must end at both.
    const int status = ::inflate(&z, Z_FINISH);
    const bool whole = status == Z_STREAM_END && z.avail_out == 0 && z.avail_in == 0;
    if (!whole) error = refusal(status, z, size);
    inflateEnd(&z);
    if (!whole) return std::nullopt;
    return out;
}
