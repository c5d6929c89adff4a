#pragma once
// The timing of a game's hits: for each tap note hit, how far from its due time the touch
// came (seconds; negative early, positive late). The result's timing page shows the mean and
// the spread (standard deviation) in whole milliseconds and offers the mean as a change of
// the audio offset: a player who is late on average hears the music later than the game
// thinks. Plain value; at most kMaxHits are kept (a longer game's later hits are not).

#include <cstddef>
#include <vector>

class HitTiming {
public:
    static constexpr size_t kMaxHits = 20000;
    // Fewer hits than this tell too little to offer an offset.
    static constexpr size_t kFewestForOffset = 8;

    void add(double errorSeconds);
    void clear() { errors_.clear(); }

    [[nodiscard]] size_t count() const { return errors_.size(); }
    [[nodiscard]] size_t earlyCount() const;
    [[nodiscard]] size_t lateCount() const;
    // 0 without hits.
    [[nodiscard]] int meanMs() const;
    [[nodiscard]] int spreadMs() const;
    // The offset that would have put the mean on time: `currentMs` + the mean, or none with
    // fewer than kFewestForOffset hits.
    [[nodiscard]] bool offersOffset() const { return count() >= kFewestForOffset; }
    [[nodiscard]] int suggestedOffsetMs(int currentMs) const { return currentMs + meanMs(); }

private:
    [[nodiscard]] double mean() const;
    std::vector<double> errors_;
};
