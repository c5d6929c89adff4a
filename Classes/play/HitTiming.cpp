#include "play/HitTiming.h"

#include <algorithm>
#include <cmath>

void HitTiming::add(double errorSeconds) {
    if (!std::isfinite(errorSeconds) || errors_.size() >= kMaxHits) return;
    errors_.push_back(errorSeconds);
}

size_t HitTiming::earlyCount() const {
    return static_cast<size_t>(std::count_if(errors_.begin(), errors_.end(), [](double e) { return e < 0; }));
}

size_t HitTiming::lateCount() const {
    return static_cast<size_t>(std::count_if(errors_.begin(), errors_.end(), [](double e) { return e > 0; }));
}

double HitTiming::mean() const {
    if (errors_.empty()) return 0;
    double sum = 0;
    for (double e : errors_) sum += e;
    return sum / static_cast<double>(errors_.size());
}

int HitTiming::meanMs() const { return static_cast<int>(std::lround(mean() * 1000)); }

int HitTiming::spreadMs() const {
    if (errors_.size() < 2) return 0;
    const double m = mean();
    double squares = 0;
    for (double e : errors_) squares += (e - m) * (e - m);
    return static_cast<int>(std::lround(std::sqrt(squares / static_cast<double>(errors_.size())) * 1000));
}
