#include "replay/Replay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "replay/ReplayDeflate.h"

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

// How many binary places `value` has after the point: the smallest s that makes value × 2^s
// whole, read from its bits (kMaxScale + 1 for infinity and NaN).
int fractionBits(float value) {
    const uint32_t bits = floatBits(value);
    const int exponent = static_cast<int>((bits >> 23) & 0xff);
    uint32_t mantissa = bits & 0x7fffff;
    if (exponent == 0xff) return kMaxScale + 1;
    if (mantissa == 0 && exponent == 0) return 0;
    if (exponent != 0) mantissa |= 0x800000;
    int trailingZeros = 0;
    for (; !(mantissa & 1); mantissa >>= 1) ++trailingZeros;
    // value = mantissa × 2^(exponent - 150), or × 2^-149 for a denormal.
    return std::max(0, (exponent == 0 ? 149 : 150 - exponent) - trailingZeros);
}

// The smallest scale that makes the point and the one before it whole, or -1.
int commonScale(engine::Vec2 point, engine::Vec2 previous) {
    if (isNegativeZero(point.x) || isNegativeZero(point.y)) return -1;
    const int scale = std::max({fractionBits(point.x), fractionBits(point.y), fractionBits(previous.x),
                                fractionBits(previous.y)});
    if (scale > kMaxScale) return -1;
    int64_t ignored = 0;
    for (float value : {point.x, point.y, previous.x, previous.y})
        if (!scaled(value, scale, ignored)) return -1;  // too large at that scale
    return scale;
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
    [[nodiscard]] size_t offset() const { return at_; }

private:
    const std::string& bytes_;
    size_t at_ = 0;
};

bool validStep(float seconds) { return seconds >= 0.f && seconds <= Replay::kMaxFrameSeconds; }

std::string stepBoundsError() {
    return "a frame's time step is outside 0 to " + std::to_string(Replay::kMaxFrameSeconds) + " s";
}

constexpr uint64_t kMaxStepTicks = static_cast<uint64_t>(Replay::kMaxFrameSeconds) * Replay::kStepTicksPerSecond;
constexpr int kTickScale = 10;  // 2^10 ticks a second
static_assert(1 << kTickScale == Replay::kStepTicksPerSecond);

// `step` as a whole number of ticks (exact, so the float read back has the same bits), or false.
bool wholeTicks(float step, uint64_t& ticks) {
    if (std::signbit(step) || !validStep(step)) return false;
    const double scaledStep = std::ldexp(static_cast<double>(step), kTickScale);
    if (scaledStep != std::trunc(scaledStep)) return false;
    ticks = static_cast<uint64_t>(scaledStep);
    return true;
}

float tickStep(uint64_t ticks) { return std::ldexp(static_cast<float>(ticks), -kTickScale); }

// Version 3: each entry is one varint h. h even: one frame of h/2 ticks. h odd: a run of
// h/2 frames of the raw f32 step that follows (steps that are no whole number of ticks, such
// as the fixed 1/60 s of the headless host).
void putFrames(std::string& out, const std::vector<float>& frames) {
    putVarint(out, frames.size());
    for (size_t i = 0; i < frames.size();) {
        uint64_t ticks = 0;
        if (wholeTicks(frames[i], ticks)) {
            putVarint(out, ticks << 1);
            ++i;
            continue;
        }
        size_t run = 1;
        while (i + run < frames.size() && floatBits(frames[i + run]) == floatBits(frames[i])) ++run;
        putVarint(out, run << 1 | 1);
        putFixed(out, floatBits(frames[i]), 4);
        i += run;
    }
}

bool readFrameCount(Reader& in, uint32_t& total, std::string& error) {
    if (in.count(total, Replay::kMaxFrames)) return true;
    error = "the frame count is missing or above " + std::to_string(Replay::kMaxFrames);
    return false;
}

bool readRawRun(Reader& in, uint32_t run, std::vector<float>& frames, std::string& error) {
    float seconds = 0;
    if (!in.floatValue(seconds)) {
        error = "a run of frames is malformed or longer than the frame count";
        return false;
    }
    if (!validStep(seconds)) {
        error = stepBoundsError();
        return false;
    }
    frames.insert(frames.end(), run, seconds);
    return true;
}

bool readFrames(Reader& in, std::vector<float>& frames, std::string& error) {
    uint32_t total = 0;
    if (!readFrameCount(in, total, error)) return false;
    frames.reserve(total);
    while (frames.size() < total) {
        uint64_t head = 0;
        if (!in.varint(head)) {
            error = "a frame's step is missing";
            return false;
        }
        const uint64_t value = head >> 1;
        if (!(head & 1)) {
            if (value > kMaxStepTicks) {
                error = stepBoundsError();
                return false;
            }
            frames.push_back(tickStep(value));
        } else if (value == 0 || value > total - frames.size()) {
            error = "a run of frames is malformed or longer than the frame count";
            return false;
        } else if (!readRawRun(in, static_cast<uint32_t>(value), frames, error)) {
            return false;
        }
    }
    return true;
}

// Version 2: runs of equal steps, each a varint run length and the raw f32 step.
bool readFrameRuns(Reader& in, std::vector<float>& frames, std::string& error) {
    uint32_t total = 0;
    if (!readFrameCount(in, total, error)) return false;
    frames.reserve(total);
    while (frames.size() < total) {
        uint32_t run = 0;
        if (!in.count(run, total - static_cast<uint32_t>(frames.size())) || run == 0) {
            error = "a run of frames is malformed or longer than the frame count";
            return false;
        }
        if (!readRawRun(in, run, frames, error)) return false;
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
    if (frame != other.frame || inFrame != other.inFrame || phase != other.phase || timeTicks != other.timeTicks ||
        points.size() != other.points.size())
        return false;
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].id != other.points[i].id || !(points[i].view == other.points[i].view)) return false;
    return true;
}

bool Replay::operator==(const Replay& other) const {
    return songRow == other.songRow && dataHash == other.dataHash && randomState == other.randomState &&
           frames == other.frames && touches == other.touches && subStepTicks == other.subStepTicks &&
           offsetMs == other.offsetMs;
}

const std::string& Replay::songId() const { return songRow.empty() ? kNoSongId : songRow[0]; }

std::string Replay::encode() const {
    std::string body(dataHash.begin(), dataHash.end());
    for (uint16_t part : randomState) putFixed(body, part, 2);
    putVarint(body, songRow.size());
    for (const std::string& field : songRow) {
        putVarint(body, field.size());
        body += field;
    }
    putFrames(body, frames);
    putVarint(body, touches.size());
    TouchCursor cursor;
    for (const ReplayTouch& touch : touches) {
        putVarint(body, touch.frame - cursor.frame);
        cursor.frame = touch.frame;
        putVarint(body, touchHead(touch));
        for (const engine::TouchPoint& point : touch.points) {
            putVarint(body, zigzag(point.id - cursor.id));
            putPoint(body, point.view, cursor.point);
            cursor.id = point.id;
            cursor.point = point.view;
        }
    }
    // Version 4: the timing part, after the touches so the parts before it read as in 3.
    putVarint(body, subStepTicks);
    putVarint(body, zigzag(offsetMs));
    int64_t lastTicks = 0;
    for (const ReplayTouch& touch : touches) {
        putVarint(body, zigzag(touch.timeTicks - lastTicks));
        lastTicks = touch.timeTicks;
    }
    std::string out(kMagic, sizeof kMagic);
    putFixed(out, kVersion, 2);
    putVarint(out, body.size());
    return out + ReplayDeflate::compress(body);
}

namespace {

// The version whose body is stored as it is, its frames as runs of raw steps.
constexpr uint64_t kUncompressedVersion = 2;
// The first version with the timing part.
constexpr uint64_t kTimingVersion = 4;

struct Body {
    uint64_t version = 0;
    std::string bytes;
};

// The body of a replay file: for version 3 inflated (its size bounded first), for version 2
// the bytes after the version as they are.
std::optional<Body> bodyOf(const std::string& bytes, std::string& error) {
    Reader in(bytes);
    uint64_t version = 0;
    if (!in.magic() || !in.fixed(version, 2)) {
        error = "not a replay (no replay header)";
        return std::nullopt;
    }
    if (version < Replay::kOldestReadVersion || version > Replay::kVersion) {
        error = "replay format version " + std::to_string(version) + " is not read by this build (it reads versions " +
                std::to_string(Replay::kOldestReadVersion) + " to " + std::to_string(Replay::kVersion) + ")";
        return std::nullopt;
    }
    if (version == kUncompressedVersion) return Body{version, bytes.substr(in.offset())};
    uint64_t size = 0;
    if (!in.varint(size) || size > Replay::kMaxBytes) {
        error = "the body's size is missing or above " + std::to_string(Replay::kMaxBytes) + " bytes";
        return std::nullopt;
    }
    auto inflated = ReplayDeflate::inflate(std::string_view(bytes).substr(in.offset()), size, error);
    if (!inflated) return std::nullopt;
    return Body{version, std::move(*inflated)};
}

bool readHead(Reader& in, Replay& replay, std::string& error) {
    uint32_t fields = 0;
    bool ok = in.raw(replay.dataHash.data(), replay.dataHash.size());
    for (uint16_t& part : replay.randomState) {
        uint64_t value = 0;
        ok = ok && in.fixed(value, 2);
        part = static_cast<uint16_t>(value);
    }
    ok = ok && in.count(fields, Replay::kMaxRowFields);
    replay.songRow.resize(ok ? fields : 0);
    for (std::string& field : replay.songRow) ok = ok && in.text(field, Replay::kMaxFieldBytes);
    if (!ok) error = "the song row or the header is truncated or past its bounds";
    return ok;
}

bool readTouches(Reader& in, Replay& replay, std::string& error) {
    uint32_t touches = 0;
    if (!in.count(touches, Replay::kMaxTouches)) {
        error = "the touch count is missing or above " + std::to_string(Replay::kMaxTouches);
        return false;
    }
    TouchCursor cursor;
    for (uint32_t i = 0; i < touches; ++i) {
        ReplayTouch touch;
        if (!readTouch(in, cursor, replay.frames.size(), touch)) {
            error = "touch " + std::to_string(i) + " is malformed or after the last frame";
            return false;
        }
        replay.touches.push_back(std::move(touch));
    }
    return true;
}

// The sub-step, the offset and each touch's time (version 4 on).
bool readTiming(Reader& in, Replay& replay, std::string& error) {
    uint32_t subStep = 0;
    uint64_t offset = 0;
    bool ok = in.count(subStep, Replay::kMaxSubStepTicks) && in.varint(offset);
    const int64_t offsetMs = ok ? unzigzag(offset) : 0;
    ok = ok && offsetMs >= -Replay::kMaxOffsetMs && offsetMs <= Replay::kMaxOffsetMs;
    replay.subStepTicks = subStep;
    replay.offsetMs = static_cast<int32_t>(offsetMs);
    // A touch's time lies within the game: at most the longest game's ticks, either way.
    constexpr int64_t kMaxTicks = int64_t{Replay::kMaxFrames} * int64_t{Replay::kStepTicksPerSecond} * 10;
    int64_t ticks = 0;
    for (ReplayTouch& touch : replay.touches) {
        uint64_t delta = 0;
        ok = ok && in.varint(delta);
        const int64_t move = ok ? unzigzag(delta) : 0;
        ok = ok && move >= -kMaxTicks && move <= kMaxTicks && ticks + move >= -kMaxTicks && ticks + move <= kMaxTicks;
        ticks += move;
        touch.timeTicks = ticks;
    }
    if (!ok) error = "the timing part is truncated or past its bounds";
    return ok;
}

bool atEnd(Reader& in, std::string& error) {
    if (in.atEnd()) return true;
    error = "bytes follow the last part";
    return false;
}

}  // namespace

std::optional<Replay> Replay::decode(const std::string& bytes, std::string& error) {
    if (bytes.size() > kMaxBytes) {
        error = "the replay is larger than " + std::to_string(kMaxBytes) + " bytes";
        return std::nullopt;
    }
    const std::optional<Body> body = bodyOf(bytes, error);
    if (!body) return std::nullopt;
    Reader in(body->bytes);
    Replay replay;
    const bool runsOnly = body->version == kUncompressedVersion;
    const bool read = readHead(in, replay, error) &&
                      (runsOnly ? readFrameRuns(in, replay.frames, error) : readFrames(in, replay.frames, error)) &&
                      readTouches(in, replay, error) &&
                      (body->version < kTimingVersion || readTiming(in, replay, error)) && atEnd(in, error);
    if (!read) return std::nullopt;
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
