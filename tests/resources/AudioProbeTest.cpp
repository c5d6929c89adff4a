// The mp3 and wav length probes that the song and sound checks rely on, on small byte
// fixtures whose lengths are known.

#include <gtest/gtest.h>

#include "ResourceFiles.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One MPEG-1 layer III frame header (b1 0xFB: MPEG-1, layer III, no CRC) plus a zero body.
void appendFrame(Bytes& out, uint8_t bitrateAndRate, bool padded, size_t length) {
    const size_t at = out.size();
    out.resize(at + length, 0);
    out[at] = 0xFF;
    out[at + 1] = 0xFB;
    out[at + 2] = uint8_t(bitrateAndRate | (padded ? 0x02 : 0x00));
    out[at + 3] = 0x44;
}

TEST(Mp3Length, CountsFramesAfterAnId3TagAndStopsAtATruncatedFrame) {
    Bytes bytes = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 20};
    bytes.resize(30, 0);
    // 128 kbps at 44.1 kHz: 417 bytes, 418 when padded.
    appendFrame(bytes, 0x90, false, 417);
    appendFrame(bytes, 0x90, true, 418);
    appendFrame(bytes, 0x90, false, 417);
    const size_t whole = bytes.size();
    appendFrame(bytes, 0x90, false, 417);
    bytes.resize(bytes.size() - 100);  // the last frame is cut short

    const restest::AudioLength length = restest::mp3Length(bytes);
    EXPECT_EQ(length.frames, 3);
    EXPECT_EQ(length.sampleRate, 44100);
    EXPECT_DOUBLE_EQ(length.seconds, 3 * 1152.0 / 44100);
    EXPECT_EQ(length.bytesCovered, whole - 30);
}

TEST(Mp3Length, ReadsMpeg2FramesAndRefusesOtherData) {
    Bytes mpeg2;
    for (int i = 0; i < 4; ++i) {
        // MPEG-2 layer III (b1 0xF3), 64 kbps (index 8) at 22.05 kHz: 72000 * 64 / 22050 = 208 bytes.
        const size_t at = mpeg2.size();
        mpeg2.resize(at + 208, 0);
        mpeg2[at] = 0xFF;
        mpeg2[at + 1] = 0xF3;
        mpeg2[at + 2] = 0x80;
    }
    const restest::AudioLength length = restest::mp3Length(mpeg2);
    EXPECT_EQ(length.frames, 4);
    EXPECT_EQ(length.sampleRate, 22050);
    EXPECT_DOUBLE_EQ(length.seconds, 4 * 576.0 / 22050);

    Bytes text(2000, 'x');
    EXPECT_EQ(restest::mp3Length(text).frames, 0);
    EXPECT_EQ(restest::mp3Length(Bytes{}).frames, 0);
}

Bytes wavFile(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataBytes) {
    auto u32 = [](Bytes& b, uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); };
    auto u16 = [](Bytes& b, uint16_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
    Bytes b = {'R', 'I', 'F', 'F'};
    u32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(b, 16);
    u16(b, 1);
    u16(b, channels);
    u32(b, rate);
    u32(b, rate * channels * bits / 8);
    u16(b, uint16_t(channels * bits / 8));
    u16(b, bits);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    u32(b, dataBytes);
    b.resize(b.size() + dataBytes, 0);
    return b;
}

TEST(WavLength, ReadsFramesFromTheFormatAndDataChunks) {
    const restest::AudioLength stereo = restest::wavLength(wavFile(2, 44100, 16, 44100 * 4 / 10));
    EXPECT_EQ(stereo.frames, 4410);
    EXPECT_DOUBLE_EQ(stereo.seconds, 0.1);

    Bytes truncated = wavFile(1, 22050, 16, 2000);
    truncated.resize(truncated.size() - 10);
    EXPECT_EQ(restest::wavLength(truncated).frames, 0);
    EXPECT_EQ(restest::wavLength(Bytes(64, 0)).frames, 0);
}

}  // namespace
