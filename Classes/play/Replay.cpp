#include "play/Replay.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kMagic[4] = {'V', 'R', 'P', 'L'};
const std::string kNoSongId;

// --- writing ----------------------------------------------------------------------------

void putVarint(std::string& out, uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<char>((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

void putFixed(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

uint32_t floatBits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

uint64_t zigzag(int64_t value) {
    return (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
}

int64_t unzigzag(uint64_t value) {
    return static_cast<int64_t>(value >> 1) ^ -static_cast<int64_t>(value & 1);
}

// A whole coordinate of small size costs one or two bytes, any other float five.
constexpr float kWholeLimit = 1 << 20;
void putCoordinate(std::string& out, float value) {
    if (std::fabs(value) < kWholeLimit && value == std::trunc(value) && !(value == 0.f && std::signbit(value))) {
        putVarint(out, zigzag(static_cast<int64_t>(value)) << 1);
        return;
    }
    putVarint(out, 1);
    putFixed(out, floatBits(value), 4);
}

// --- reading ----------------------------------------------------------------------------

class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}

    bool varint(uint64_t& value) {
        value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at_ >= bytes_.size()) return false;
            const auto byte = static_cast<uint8_t>(bytes_[at_++]);
            value |= static_cast<uint64_t>(byte & 0x7f) << shift;
            if (!(byte & 0x80)) return true;
        }
        return false;
    }
    bool count(uint32_t& value, uint32_t limit) {
        uint64_t wide = 0;
        if (!varint(wide) || wide > limit) return false;
        value = static_cast<uint32_t>(wide);
        return true;
    }
    bool fixed(uint64_t& value, int bytes) {
        if (bytes_.size() - at_ < static_cast<size_t>(bytes)) return false;
        value = 0;
        for (int i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(static_cast<uint8_t>(bytes_[at_++])) << (8 * i);
        return true;
    }
    bool floatValue(float& value) {
        uint64_t bits = 0;
        if (!fixed(bits, 4)) return false;
        const auto narrow = static_cast<uint32_t>(bits);
        std::memcpy(&value, &narrow, sizeof value);
        return true;
    }
    bool coordinate(float& value) {
        uint64_t tag = 0;
        if (!varint(tag)) return false;
        if (tag == 1) return floatValue(value) && std::isfinite(value);
        if (tag & 1) return false;
        const int64_t whole = unzigzag(tag >> 1);
        if (whole <= -static_cast<int64_t>(kWholeLimit) || whole >= static_cast<int64_t>(kWholeLimit)) return false;
        value = static_cast<float>(whole);
        return true;
    }
    bool text(std::string& out, uint32_t limit) {
        uint32_t size = 0;
        if (!count(size, limit) || bytes_.size() - at_ < size) return false;
        out = bytes_.substr(at_, size);
        at_ += size;
        return true;
    }
    bool magic() {
        if (bytes_.size() < sizeof kMagic || std::memcmp(bytes_.data(), kMagic, sizeof kMagic) != 0) return false;
        at_ = sizeof kMagic;
        return true;
    }
    [[nodiscard]] bool atEnd() const { return at_ == bytes_.size(); }

private:
    const std::string& bytes_;
    size_t at_ = 0;
};

bool readFrames(Reader& in, std::vector<float>& frames, std::string& error) {
    uint32_t total = 0;
    if (!in.count(total, Replay::kMaxFrames)) {
        error = "the frame count is missing or above " + std::to_string(Replay::kMaxFrames);
        return false;
    }
    frames.reserve(total);
    while (frames.size() < total) {
        uint32_t run = 0;
        float seconds = 0;
        if (!in.count(run, total - static_cast<uint32_t>(frames.size())) || run == 0 || !in.floatValue(seconds)) {
            error = "a run of frames is malformed or longer than the frame count";
            return false;
        }
        if (!(seconds >= 0.f && seconds <= Replay::kMaxFrameSeconds)) {
            error = "a frame's time step is outside 0 to " + std::to_string(Replay::kMaxFrameSeconds) + " s";
            return false;
        }
        frames.insert(frames.end(), run, seconds);
    }
    return true;
}

bool readTouch(Reader& in, uint32_t& frame, size_t frameCount, ReplayTouch& touch) {
    uint32_t delta = 0, flags = 0, points = 0;
    if (!in.count(delta, Replay::kMaxFrames) || !in.count(flags, 7) || !in.count(points, Replay::kMaxPointsPerTouch))
        return false;
    frame += delta;
    if (frame > frameCount || points == 0) return false;
    touch.frame = frame;
    touch.phase = static_cast<engine::TouchPhase>(flags & 3);
    touch.inFrame = (flags & 4) != 0;
    touch.points.resize(points);
    for (engine::TouchPoint& point : touch.points) {
        uint64_t id = 0;
        if (!in.varint(id) || !in.coordinate(point.view.x) || !in.coordinate(point.view.y)) return false;
        const int64_t signedId = unzigzag(id);
        if (signedId < INT32_MIN || signedId > INT32_MAX) return false;
        point.id = static_cast<int>(signedId);
    }
    return true;
}

}  // namespace

bool ReplayTouch::operator==(const ReplayTouch& other) const {
    if (frame != other.frame || inFrame != other.inFrame || phase != other.phase || points.size() != other.points.size())
        return false;
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].id != other.points[i].id || !(points[i].view == other.points[i].view)) return false;
    return true;
}

bool Replay::operator==(const Replay& other) const {
    return songRow == other.songRow && dataHash == other.dataHash && randomState == other.randomState &&
           frames == other.frames && touches == other.touches;
}

const std::string& Replay::songId() const { return songRow.empty() ? kNoSongId : songRow[0]; }

std::string Replay::encode() const {
    std::string out(kMagic, sizeof kMagic);
    putFixed(out, kVersion, 2);
    putFixed(out, dataHash, 8);
    for (uint16_t part : randomState) putFixed(out, part, 2);
    putVarint(out, songRow.size());
    for (const std::string& field : songRow) {
        putVarint(out, field.size());
        out += field;
    }
    putVarint(out, frames.size());
    for (size_t i = 0; i < frames.size();) {
        size_t run = 1;
        while (i + run < frames.size() && floatBits(frames[i + run]) == floatBits(frames[i])) ++run;
        putVarint(out, run);
        putFixed(out, floatBits(frames[i]), 4);
        i += run;
    }
    putVarint(out, touches.size());
    uint32_t previous = 0;
    for (const ReplayTouch& touch : touches) {
        putVarint(out, touch.frame - previous);
        previous = touch.frame;
        putVarint(out, static_cast<uint64_t>(touch.phase) | (touch.inFrame ? 4u : 0u));
        putVarint(out, touch.points.size());
        for (const engine::TouchPoint& point : touch.points) {
            putVarint(out, zigzag(point.id));
            putCoordinate(out, point.view.x);
            putCoordinate(out, point.view.y);
        }
    }
    return out;
}

std::optional<Replay> Replay::decode(const std::string& bytes, std::string& error) {
    if (bytes.size() > kMaxBytes) {
        error = "the replay is larger than " + std::to_string(kMaxBytes) + " bytes";
        return std::nullopt;
    }
    Reader in(bytes);
    uint64_t version = 0, hash = 0;
    if (!in.magic() || !in.fixed(version, 2)) {
        error = "not a replay (no replay header)";
        return std::nullopt;
    }
    if (version != kVersion) {
        error = "replay format version " + std::to_string(version) + " is not " + std::to_string(kVersion);
        return std::nullopt;
    }
    Replay replay;
    uint32_t fields = 0;
    bool ok = in.fixed(hash, 8);
    for (uint16_t& part : replay.randomState) {
        uint64_t value = 0;
        ok = ok && in.fixed(value, 2);
        part = static_cast<uint16_t>(value);
    }
    ok = ok && in.count(fields, kMaxRowFields);
    replay.songRow.resize(ok ? fields : 0);
    for (std::string& field : replay.songRow) ok = ok && in.text(field, kMaxFieldBytes);
    if (!ok) {
        error = "the song row or the header is truncated or past its bounds";
        return std::nullopt;
    }
    replay.dataHash = hash;
    if (!readFrames(in, replay.frames, error)) return std::nullopt;
    uint32_t touches = 0;
    if (!in.count(touches, kMaxTouches)) {
        error = "the touch count is missing or above " + std::to_string(kMaxTouches);
        return std::nullopt;
    }
    uint32_t frame = 0;
    for (uint32_t i = 0; i < touches; ++i) {
        ReplayTouch touch;
        if (!readTouch(in, frame, replay.frames.size(), touch)) {
            error = "touch " + std::to_string(i) + " is malformed or after the last frame";
            return std::nullopt;
        }
        replay.touches.push_back(std::move(touch));
    }
    if (!in.atEnd()) {
        error = "bytes follow the last touch";
        return std::nullopt;
    }
    return replay;
}

uint64_t Replay::hashData(const std::string& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (char c : bytes) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

std::array<uint16_t, 3> Replay::randomGeneratorState() {
    unsigned short probe[3] = {0, 0, 0};
    const unsigned short* current = seed48(probe);
    std::array<uint16_t, 3> state{current[0], current[1], current[2]};
    setRandomGeneratorState(state);
    return state;
}

void Replay::setRandomGeneratorState(const std::array<uint16_t, 3>& state) {
    unsigned short value[3] = {state[0], state[1], state[2]};
    seed48(value);
}
