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

// A point is written relative to the point before it (any touch's): both as whole numbers at
// the finest binary scale 2^scale that makes all four coordinates whole, so that the small
// moves of one finger cost a byte or three a coordinate. Values too large or too fine for
// that (and -0) are written as two raw floats behind the scale kRawPoint.
constexpr int kMaxScale = 30;
constexpr uint64_t kRawPoint = kMaxScale + 1;
constexpr double kScaledLimit = 4503599627370496.0;  // 2^52

// `value` × 2^scale as a whole number below 2^52, or false.
bool scaled(float value, int scale, int64_t& whole) {
    const double wide = std::ldexp(static_cast<double>(value), scale);
    if (!(std::fabs(wide) < kScaledLimit) || wide != std::trunc(wide)) return false;
    whole = static_cast<int64_t>(wide);
    return true;
}

bool isNegativeZero(float value) { return value == 0.f && std::signbit(value); }

// The smallest scale that makes the point and the one before it whole, or -1.
int commonScale(engine::Vec2 point, engine::Vec2 previous) {
    if (isNegativeZero(point.x) || isNegativeZero(point.y)) return -1;
    int64_t ignored = 0;
    for (int scale = 0; scale <= kMaxScale; ++scale)
        if (scaled(point.x, scale, ignored) && scaled(point.y, scale, ignored) && scaled(previous.x, scale, ignored) &&
            scaled(previous.y, scale, ignored))
            return scale;
    return -1;
}

void putPoint(std::string& out, engine::Vec2 point, engine::Vec2 previous) {
    const int scale = commonScale(point, previous);
    if (scale < 0) {
        putVarint(out, kRawPoint);
        putFixed(out, floatBits(point.x), 4);
        putFixed(out, floatBits(point.y), 4);
        return;
    }
    putVarint(out, static_cast<uint64_t>(scale));
    for (const auto& [value, before] : {std::pair{point.x, previous.x}, std::pair{point.y, previous.y}}) {
        int64_t whole = 0, wholeBefore = 0;
        scaled(value, scale, whole);
        scaled(before, scale, wholeBefore);
        putVarint(out, zigzag(whole - wholeBefore));
    }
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
    bool raw(uint8_t* out, size_t size) {
        if (bytes_.size() - at_ < size) return false;
        std::memcpy(out, bytes_.data() + at_, size);
        at_ += size;
        return true;
    }
    bool floatValue(float& value) {
        uint64_t bits = 0;
        if (!fixed(bits, 4)) return false;
        const auto narrow = static_cast<uint32_t>(bits);
        std::memcpy(&value, &narrow, sizeof value);
        return true;
    }
    bool finiteFloat(float& value) { return floatValue(value) && std::isfinite(value); }
    bool point(engine::Vec2& value, engine::Vec2 previous) {
        uint64_t scale = 0;
        if (!varint(scale) || scale > kRawPoint) return false;
        if (scale == kRawPoint) return finiteFloat(value.x) && finiteFloat(value.y);
        return scaledCoordinate(value.x, previous.x, static_cast<int>(scale)) &&
               scaledCoordinate(value.y, previous.y, static_cast<int>(scale));
    }
    bool text(std::string& out, uint32_t limit) {
        uint32_t size = 0;
        if (!count(size, limit) || bytes_.size() - at_ < size) return false;
        out = bytes_.substr(at_, size);
        at_ += size;
        return true;
    }
    bool scaledCoordinate(float& value, float previous, int scale) {
        int64_t before = 0;
        uint64_t delta = 0;
        if (!scaled(previous, scale, before) || !varint(delta)) return false;
        const int64_t move = unzigzag(delta);
        if (move <= -static_cast<int64_t>(kScaledLimit) || move >= static_cast<int64_t>(kScaledLimit)) return false;
        const int64_t whole = before + move;
        if (whole <= -static_cast<int64_t>(kScaledLimit) || whole >= static_cast<int64_t>(kScaledLimit)) return false;
        value = static_cast<float>(std::ldexp(static_cast<double>(whole), -scale));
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

constexpr int64_t kIdSpan = int64_t{1} << 32;

// The previous touch's frame, point id and point, which the next touch is written against.
struct TouchCursor {
    uint32_t frame = 0;
    int64_t id = 0;
    engine::Vec2 point;
};

// The head of a touch: bits 0-1 the phase, bit 2 "in frame", bits 3-6 the point count - 1.
uint64_t touchHead(const ReplayTouch& touch) {
    return static_cast<uint64_t>(touch.phase) | (touch.inFrame ? 4u : 0u) | (touch.points.size() - 1) << 3;
}

bool readTouch(Reader& in, TouchCursor& cursor, size_t frameCount, ReplayTouch& touch) {
    uint32_t delta = 0, head = 0;
    if (!in.count(delta, Replay::kMaxFrames) || !in.count(head, 127)) return false;
    cursor.frame += delta;
    if (cursor.frame > frameCount) return false;
    touch.frame = cursor.frame;
    touch.phase = static_cast<engine::TouchPhase>(head & 3);
    touch.inFrame = (head & 4) != 0;
    touch.points.resize((head >> 3) + 1);
    for (engine::TouchPoint& point : touch.points) {
        uint64_t idDelta = 0;
        if (!in.varint(idDelta)) return false;
        // Two ids differ by less than 2^32; a larger move is refused before it can overflow.
        const int64_t move = unzigzag(idDelta);
        if (move < -kIdSpan || move > kIdSpan) return false;
        const int64_t id = cursor.id + move;
        if (id < INT32_MIN || id > INT32_MAX || !in.point(point.view, cursor.point)) return false;
        point.id = static_cast<int>(id);
        cursor.id = id;
        cursor.point = point.view;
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
    out.append(dataHash.begin(), dataHash.end());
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
    TouchCursor cursor;
    for (const ReplayTouch& touch : touches) {
        putVarint(out, touch.frame - cursor.frame);
        cursor.frame = touch.frame;
        putVarint(out, touchHead(touch));
        for (const engine::TouchPoint& point : touch.points) {
            putVarint(out, zigzag(point.id - cursor.id));
            putPoint(out, point.view, cursor.point);
            cursor.id = point.id;
            cursor.point = point.view;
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
    uint64_t version = 0;
    if (!in.magic() || !in.fixed(version, 2)) {
        error = "not a replay (no replay header)";
        return std::nullopt;
    }
    if (version != kVersion) {
        error = "replay format version " + std::to_string(version) + " is not read by this build (it reads version " +
                std::to_string(kVersion) + " only)";
        return std::nullopt;
    }
    Replay replay;
    uint32_t fields = 0;
    bool ok = in.raw(replay.dataHash.data(), replay.dataHash.size());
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
    if (!readFrames(in, replay.frames, error)) return std::nullopt;
    uint32_t touches = 0;
    if (!in.count(touches, kMaxTouches)) {
        error = "the touch count is missing or above " + std::to_string(kMaxTouches);
        return std::nullopt;
    }
    TouchCursor cursor;
    for (uint32_t i = 0; i < touches; ++i) {
        ReplayTouch touch;
        if (!readTouch(in, cursor, replay.frames.size(), touch)) {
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

Sha256::Digest Replay::hashData(std::string_view bytes) { return Sha256::of(bytes); }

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
