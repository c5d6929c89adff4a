// Picture decoding: PNG and JPEG, a caller that asks for one format, and broken data.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "support/TempPath.h"
#include "RenderTestSupport.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureCache.h"
#include "engine/platform/FileUtils.h"

using namespace engine;
using namespace rendertest;

namespace {

const std::string kJpegFixture = std::string(VONARO_SOURCE_DIR) + "/tests/engine/fixtures/red-blue.jpg";

std::vector<uint8_t> readAll(const std::string& path) {
    // A file that cannot be read gives an empty vector, so callers check for that where it
    // matters.
    auto bytes = FileUtils::instance().getFileData(path);
    return bytes ? *bytes : std::vector<uint8_t>{};
}

// The bytes of a small PNG with a see-through column, made through Image::saveToPng.
std::vector<uint8_t> pngBytes() {
    std::vector<uint8_t> rgba;
    // The largest values are 40 * 5 = 200 and 60 * 3 = 180, so each fits a byte, and every pixel
    // differs from its neighbours in red or green.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) rgba.insert(rgba.end(), {uint8_t(40 * x), uint8_t(60 * y), 200, uint8_t(x == 5 ? 0 : 255)});
    Image image;
    image.initWithPixels(6, 4, rgba);
    const std::string path = uniqueTempPath("image-test.png");
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that returns
    // void.
    EXPECT_TRUE(image.saveToPng(path));
    return readAll(path);
}

TEST(ImageTest, JpegDecodesToItsColours) {
    // Once with the format named and once with it worked out from the data; both must give the
    // same picture.
    for (ImageFormat format : {ImageFormat::Jpeg, ImageFormat::Auto}) {
        Image image;
        std::string error;
        ASSERT_TRUE(image.initWithFile(kJpegFixture, format, &error)) << error;
        EXPECT_EQ(image.width(), 16);
        EXPECT_EQ(image.height(), 8);
        // JPEG loses detail, so the colours are compared with a tolerance and sampled away from
        // the place where red meets blue.
        EXPECT_TRUE(near(pixelAt(image, 2, 4), kRed, 12));
        EXPECT_TRUE(near(pixelAt(image, 13, 4), kBlue, 12));
    }
}

TEST(ImageTest, PngKeepsEveryPixelAndItsAlpha) {
    const std::vector<uint8_t> bytes = pngBytes();
    Image image;
    ASSERT_TRUE(image.initWithData(bytes.data(), bytes.size(), ImageFormat::Png));
    ASSERT_EQ(image.width(), 6);
    ASSERT_EQ(image.height(), 4);
    // Pixel (3, 2) was written as red 40 * 3 = 120 and green 60 * 2 = 120, with blue fixed at 200;
    // an x and y mix-up would give 80 and 180.
    EXPECT_EQ(pixelAt(image, 3, 2), (Color4B{120, 120, 200, 255}));
    EXPECT_EQ(pixelAt(image, 5, 1).a, 0);
}

TEST(ImageTest, EachDecoderRefusesTheOtherFormat) {
    const std::vector<uint8_t> jpeg = readAll(kJpegFixture);
    const std::vector<uint8_t> png = pngBytes();
    // An unreadable fixture would be refused too, and the test would then pass for the wrong
    // reason.
    ASSERT_FALSE(jpeg.empty());
    struct Case {
        const char* what;
        // A reference, so the vectors above must outlive the table.
        const std::vector<uint8_t>& data;
        ImageFormat asked;
    };
    const Case cases[] = {{"a JPEG given to the PNG decoder", jpeg, ImageFormat::Png},
                          {"a PNG given to the JPEG decoder", png, ImageFormat::Jpeg}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image image;
        std::string error;
        EXPECT_FALSE(image.initWithData(c.data.data(), c.data.size(), c.asked, &error));
        EXPECT_FALSE(error.empty());
        // A failed load leaves no partial picture and no size behind.
        EXPECT_TRUE(image.empty());
        EXPECT_EQ(image.width(), 0);
    }
}

TEST(ImageTest, BrokenDataFailsCleanly) {
    const std::vector<uint8_t> png = pngBytes();
    // Keeps every cut below inside the data.
    ASSERT_GT(png.size(), 40u);
    const std::vector<uint8_t> garbage = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'};
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
    };
    // A PNG starts with 8 signature bytes. The header chunk fills bytes 8 to 32, so a cut at 20
    // ends right after the width, and the end chunk is exactly 12 bytes: length, type and checksum
    // of 4 each.
    const Case cases[] = {
        {"signature only", {png.begin(), png.begin() + 8}},
        {"cut in the header", {png.begin(), png.begin() + 20}},
        {"cut in the pixel data", {png.begin(), png.begin() + png.size() / 2}},
        {"end chunk missing", {png.begin(), png.end() - 12}},
        {"not a picture", garbage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Image image;
        std::string error;
        EXPECT_FALSE(image.initWithData(c.data.data(), c.data.size(), ImageFormat::Auto, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(image.empty());
        // Start at 1 so that the 0 checked below shows that readInfo wrote to the width on
        // failure.
        int width = 1, height = 1;
        std::string checkError;
        // Reading the header alone would not be enough here: the data that lacks only its end
        // chunk has a perfect header and must still be refused.
        EXPECT_FALSE(Image::readInfo(c.data.data(), c.data.size(), width, height, &checkError)) << "seen without decoding";
        EXPECT_FALSE(checkError.empty());
        EXPECT_EQ(width, 0);
    }
}

TEST(ImageTest, ReadInfoGivesTheSizeWithoutDecoding) {
    const std::vector<uint8_t> png = pngBytes();
    const std::vector<uint8_t> jpeg = readAll(kJpegFixture);
    // The tuples hold pointers so that the byte vectors are not copied.
    for (const auto& [data, w, h] : {std::tuple{&png, 6, 4}, std::tuple{&jpeg, 16, 8}}) {
        int width = 0, height = 0;
        std::string error;
        EXPECT_TRUE(Image::readInfo(data->data(), data->size(), width, height, &error)) << error;
        EXPECT_EQ(width, w);
        EXPECT_EQ(height, h);
    }
}

// CRC-32 as PNG chunks carry it.
uint32_t pngCrc(const uint8_t* data, size_t size) {
    // The register starts with all bits set and is inverted at the end, as the PNG checksum
    // requires.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // Handles one bit, lowest first. 0 - 1 gives a mask of all ones and 0 - 0 gives none, so
        // the polynomial is mixed in only when the bit shifted out was set.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// Overwrites `width` bytes from `at`, highest byte first; the range must already exist. 8192 is
// 0x2000, so four bytes become 00 00 20 00 and two become 20 00.
void putBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + i] = uint8_t(value >> (8 * (width - 1 - i)));
}

// A small file whose header claims a huge picture is refused before any pixel memory is
// taken: a downloaded picture must not be able to ask for hundreds of megabytes.
TEST(ImageTest, HeadersClaimingHugePicturesAreRefused) {
    // Twice the side limit. At four bytes a pixel, such a picture would take 256 MiB.
    constexpr uint32_t kHuge = 8192;
    std::vector<uint8_t> png = pngBytes();
    // 33 bytes are the signature and the whole header chunk, so the three writes below stay inside
    // the data.
    ASSERT_GT(png.size(), 33u);
    putBigEndian(png, 16, kHuge, 4);  // IHDR width
    putBigEndian(png, 20, kHuge, 4);  // IHDR height
    // The checksum covers the chunk's type and its 13 data bytes, 17 in all from offset 12, and is
    // stored right behind them at 29. Left as it was, it would no longer match, and the file could
    // be refused as damaged and not for its size.
    putBigEndian(png, 29, pngCrc(png.data() + 12, 17), 4);

    std::vector<uint8_t> jpeg = readAll(kJpegFixture);
    size_t frame = 0;  // the start-of-frame marker: FF C0..C2, length, precision, height, width
    // Starts behind the two-byte start marker, which also makes 0 free to mean "not found". The
    // bound leaves room for the size fields, whose last byte is at frame + 8.
    for (size_t i = 2; i + 9 < jpeg.size() && frame == 0; ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] >= 0xC0 && jpeg[i + 1] <= 0xC2) frame = i;
    ASSERT_NE(frame, 0u);
    // Marker, length and precision take 2 + 2 + 1 bytes, so the height is at 5 and the width at 7.
    // JPEG has no checksum to renew.
    putBigEndian(jpeg, frame + 5, kHuge, 2);
    putBigEndian(jpeg, frame + 7, kHuge, 2);

    for (const auto* data : {&png, &jpeg}) {
        Image image;
        std::string error;
        EXPECT_FALSE(image.initWithData(data->data(), data->size(), ImageFormat::Auto, &error));
        EXPECT_EQ(error, "unsupported picture size 8192x8192 (at most 4096 on each side)");
        EXPECT_TRUE(image.empty());
        int width = 0, height = 0;
        // The check without decoding must refuse the size in the same words.
        EXPECT_FALSE(Image::readInfo(data->data(), data->size(), width, height, &error));
        EXPECT_EQ(error, "unsupported picture size 8192x8192 (at most 4096 on each side)");
    }
}

// Decodes base64 text (no line breaks).
std::vector<uint8_t> fromBase64(const std::string& text) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<uint8_t> bytes;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        const size_t value = alphabet.find(c);
        // Padding or any other character outside the alphabet ends the text.
        if (value == std::string::npos) break;
        bits = (bits << 6) | static_cast<unsigned>(value);
        // Each character adds 6 bits, and a byte is taken off the top once 8 are there. "/9j" has
        // the values 63, 61 and 35: after two characters 12 bits give FF and leave 4, and the
        // third makes 10, which give D8 and leave 2. Bits left over at the end are dropped.
        if ((count += 6) >= 8) bytes.push_back(static_cast<uint8_t>(bits >> (count -= 8)));
    }
    return bytes;
}

// A 117-byte progressive JPEG claiming 63504 x 16717: the decoder would take gigabytes for
// its coefficients before the first row if the size were checked after starting.
const char* kHugeProgressiveJpeg =
    "/9j/2wBDAAIBAQEBAQIBAQECAgICAgQDAgICAgUEBAMEBgUGBgYFBgYGBw0IBgcAAAAAAAAAYwoKCgoKBggLDAsKDAkKCgr/wgALCEFN+"
    "BABAREA/8QAFQABAQAAAAAAAAAAAAAAAAAABwj/2gAIAQEAAAAG";

TEST(ImageTest, ProgressiveJpegClaimingAHugePictureIsRefusedAtItsHeader) {
    const std::vector<uint8_t> jpeg = fromBase64(kHugeProgressiveJpeg);
    // Shows that the text was decoded to its end and did not stop at a stray character.
    ASSERT_EQ(jpeg.size(), 117u);
    Image image;
    std::string error;
    EXPECT_FALSE(image.initWithData(jpeg.data(), jpeg.size(), ImageFormat::Jpeg, &error));
    EXPECT_EQ(error, "unsupported picture size 63504x16717 (at most 4096 on each side)");
    EXPECT_TRUE(image.empty());
}

// A progressive picture inside the side limit whose coefficients need more than the
// decoder may take (4096 x 4096, one sample a pixel: 32 MiB) is refused by the decoder.
TEST(ImageTest, ProgressiveJpegPastTheDecoderMemoryIsRefused) {
    std::vector<uint8_t> jpeg = fromBase64(kHugeProgressiveJpeg);
    ASSERT_EQ(jpeg.size(), 117u);
    // The start-of-frame marker FF C2: length, precision, height, width.
    const uint8_t marker[] = {0xFF, 0xC2};
    // The marker is searched for, so the test does not rely on a fixed offset in the data.
    const auto frame = std::search(jpeg.begin(), jpeg.end(), std::begin(marker), std::end(marker));
    ASSERT_NE(frame, jpeg.end());
    const size_t at = static_cast<size_t>(frame - jpeg.begin());
    // A side of exactly 4096 still passes the size check, so the refusal has to come from the
    // decoder.
    putBigEndian(jpeg, at + 5, 4096, 2);
    putBigEndian(jpeg, at + 7, 4096, 2);
    Image image;
    std::string error;
    EXPECT_FALSE(image.initWithData(jpeg.data(), jpeg.size(), ImageFormat::Jpeg, &error));
    // 4096 * 4096 coefficients of two bytes come to exactly 33554432, so with anything else the
    // decoder allocates the total is over the limit.
    EXPECT_EQ(error, "the decoder needs more than its limit of 33554432 bytes");
    EXPECT_TRUE(image.empty());
}

class TextureFileTest : public EngineTestFixture {};

TEST_F(TextureFileTest, TruncatedPngMakesNoTextureAndSaysWhy) {
    const std::vector<uint8_t> png = pngBytes();
    const std::string path = uniqueTempPath("truncated.png");
    // Half the file has an intact header but lacks its end, so the texture has to be refused when
    // it is created and not at its first use.
    ASSERT_TRUE(FileUtils::instance().writeFileAtomically(path, png.data(), png.size() / 2));
    EXPECT_EQ(Texture::createWithFile(path), nullptr);
    EXPECT_TRUE(logContains("truncated.png"));
}

// A texture from a file has its size at once and its pixels only when they are first asked
// for; they are those the file decodes to.
TEST_F(TextureFileTest, PixelsDecodeWhenFirstAskedFor) {
    const std::vector<uint8_t> png = pngBytes();
    const std::string path = uniqueTempPath("lazy.png");
    ASSERT_TRUE(FileUtils::instance().writeFileAtomically(path, png.data(), png.size()));
    const RefPtr<Texture> texture = Texture::createWithFile(path);
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->isDecoded());
    // The size is known although nothing has been decoded yet.
    EXPECT_EQ(texture->getContentSize(), Size(6, 4));
    Image expected;
    ASSERT_TRUE(expected.initWithData(png.data(), png.size()));
    // Asking for the image is what starts the decoding, so isDecoded is checked before this line
    // and again after it.
    EXPECT_EQ(texture->image().pixels(), expected.pixels());
    EXPECT_TRUE(texture->isDecoded());
    // Decoding again is allowed and reports success.
    EXPECT_TRUE(texture->decode());
}

// Compressed data damaged inside whole chunks is found only when decoding: the texture says
// so once, keeps its size and draws nothing.
TEST_F(TextureFileTest, PixelsThatDoNotDecodeAreLoggedOnceAndStayEmpty) {
    std::vector<uint8_t> png = pngBytes();
    const auto idat = std::search(png.begin(), png.end(), std::begin("IDAT"), std::end("IDAT") - 1);
    ASSERT_NE(idat, png.end());
    // Skips the four letters of the chunk type and overwrites the start of the compressed data,
    // including its zlib header. Length and type stay as they were, so the chunks still line up
    // and the texture is created.
    std::fill(idat + 4, idat + 12, uint8_t(0xAB));
    const std::string path = uniqueTempPath("damaged.png");
    ASSERT_TRUE(FileUtils::instance().writeFileAtomically(path, png.data(), png.size()));
    const RefPtr<Texture> texture = Texture::createWithFile(path);
    ASSERT_NE(texture, nullptr);
    EXPECT_FALSE(texture->decode());
    // Asks for the pixels a second time after the failure; the count below shows that this adds no
    // second line to the log.
    EXPECT_TRUE(texture->image().empty());
    EXPECT_EQ(texture->getContentSize(), Size(6, 4));
    const auto lines = logLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("damaged.png") != std::string::npos; }),
              1);
}

TEST_F(TextureFileTest, APictureFileOverTheLimitIsRefusedUnread) {
    const std::string path = uniqueTempPath("large.png");
    std::vector<uint8_t> bytes = pngBytes();
    // One byte over 16 MiB. The bytes added behind the valid PNG are zeros, and the message must
    // name the file's size, not its content.
    bytes.resize(16 * 1024 * 1024 + 1);
    ASSERT_TRUE(FileUtils::instance().writeFileAtomically(path, bytes.data(), bytes.size()));
    Image image;
    std::string error;
    EXPECT_FALSE(image.initWithFile(path, ImageFormat::Auto, &error));
    EXPECT_EQ(error, path + " has 16777217 bytes, more than the limit of 16777216");
}

// A picture that failed is not read and decoded again while its file stays the same; once
// the file is replaced it loads.
TEST_F(TextureFileTest, AFailedPictureIsDecodedOnceUntilItsFileChanges) {
    TextureCache& cache = TextureCache::instance();
    // The cache is shared by the whole process, so it is emptied here and again at the end.
    cache.removeAllTextures();
    const std::vector<uint8_t> png = pngBytes();
    const std::string path = uniqueTempPath("later.png");
    ASSERT_TRUE(FileUtils::instance().writeFileAtomically(path, png.data(), png.size() / 2));
    // Counts the log lines that name the file, which stands for the number of failed attempts.
    const auto failures = [this] {
        const auto lines = logLines();
        return std::count_if(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.find("later.png") != std::string::npos; });
    };
    EXPECT_EQ(cache.addImage(path), nullptr);
    // Answered from the remembered failure: another attempt would log a second line.
    EXPECT_EQ(cache.addImage(path), nullptr);
    EXPECT_EQ(failures(), 1);
    // Same path, but the content is now whole and the size differs, so the remembered failure no
    // longer applies.
    ASSERT_TRUE(FileUtils::instance().writeFileAtomically(path, png.data(), png.size()));
    const RefPtr<Texture> texture = cache.addImage(path);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->image().width(), 6);
    cache.removeAllTextures();
}

}  // namespace
