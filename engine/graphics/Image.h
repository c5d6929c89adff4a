#pragma once
// A decoded picture: 8-bit RGBA pixels, rows top to bottom. Decoding takes PNG or JPEG
// through the codecs the program installed (ImageCodecRegistry); a format without one is
// refused as undecodable ("no PNG decoder is installed"). The caller may name the one format
// it accepts, and is told (false + reason) when the data is not a valid picture of that
// format. Pictures wider or taller than 4096 pixels are refused ("unsupported picture size
// WxH ...") right after their header, before any pixel or decoder memory is taken, and a
// picture file over 16 MiB is refused unread.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class ImageFormat { Auto, Png, Jpeg };

class Image {
public:
    // Largest side accepted from a file. It bounds what a small (downloaded) file can make a
    // decoder allocate to 64 MiB; the game's pictures are far smaller, and many phones cannot
    // hold a larger texture anyway.
    static constexpr unsigned kMaxSide = 4096;

    // Decodes `data`; on failure returns false, leaves the image empty and sets `error`.
    bool initWithData(const uint8_t* data, size_t size, ImageFormat format = ImageFormat::Auto,
                      std::string* error = nullptr);
    // Reads and decodes a file (a resource name is resolved through FileUtils).
    bool initWithFile(const std::string& path, ImageFormat format = ImageFormat::Auto, std::string* error = nullptr);
    // Takes pixels made elsewhere (rendered text, tests); `rgba` holds width*height*4 bytes.
    void initWithPixels(int width, int height, std::vector<uint8_t> rgba);

    [[nodiscard]] int width() const { return width_; }
    [[nodiscard]] int height() const { return height_; }
    [[nodiscard]] const std::vector<uint8_t>& pixels() const { return pixels_; }
    [[nodiscard]] std::vector<uint8_t>& pixels() { return pixels_; }
    [[nodiscard]] bool empty() const { return pixels_.empty(); }

    // Writes the image as a PNG file with the installed PNG codec; false and a log line on
    // failure.
    bool saveToPng(const std::string& path) const;

    // The format whose signature starts `data`; Auto when none does.
    static ImageFormat detectFormat(const uint8_t* data, size_t size);
    // Whether a picture of that size is accepted, and the reason codecs give when it is not.
    static bool acceptedSize(unsigned width, unsigned height);
    static std::string sizeRefusal(unsigned width, unsigned height);
    // The bytes of a picture file (a resource name is resolved through FileUtils); nullopt and
    // `error` when it cannot be read or is over the file size limit.
    static std::optional<std::vector<uint8_t>> readFile(const std::string& path, std::string* error = nullptr);
    // Checks `data` as a picture without decoding its pixels: a known format, a header whose
    // size the decoder accepts and, for PNG, chunks that run whole up to the end marker. Sets
    // the size in pixels; false with `error` as initWithData would give it for such data.
    static bool readInfo(const uint8_t* data, size_t size, int& width, int& height, std::string* error = nullptr);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

}  // namespace engine
