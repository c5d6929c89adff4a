#pragma once
// The general compression stage of the replay format: a zlib stream (deflate with an Adler-32
// check) over the body. Inflating is bounded before it starts: the caller says how many bytes
// the body has, a size that no deflate stream of the given length can reach is refused at
// once, and a stream that would inflate past it, ends short of it, is damaged or is followed
// by other bytes is refused with a message. Stateless.

#include <optional>
#include <string>
#include <string_view>

class ReplayDeflate {
public:
    // Deflate turns at most this many bytes into one (zlib's own bound for its format).
    static constexpr size_t kMaxRatio = 1032;

    // The zlib stream of `bytes`; empty (logged) when zlib has no memory for it.
    static std::string compress(std::string_view bytes);
    // The `size` bytes `stream` holds, or none with `error` saying what is wrong.
    static std::optional<std::string> inflate(std::string_view stream, size_t size, std::string& error);
};
