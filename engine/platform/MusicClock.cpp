#include "engine/platform/MusicClock.h"

#include <algorithm>
#include <cmath>

namespace engine {

void MusicClock::addReading(double systemSeconds, double heardSeconds) {
    if (holding_ || !std::isfinite(systemSeconds) || !std::isfinite(heardSeconds)) return;
    if (!readings_.empty() && heardSeconds + loopBase_ < readings_.back().heard - kResyncSeconds)
        loopBase_ = fitted(systemSeconds) - heardSeconds;  // looped: on from where the fit is
    heardSeconds += loopBase_;
    if (!readings_.empty() && (std::abs(fitted(systemSeconds) - heardSeconds) > kResyncSeconds ||
                               systemSeconds < readings_.back().system))
        readings_.clear();
    readings_.push_back({systemSeconds, heardSeconds});
    while (readings_.size() > 2 && readings_.front().system < systemSeconds - kFitWindowSeconds) readings_.pop_front();
}

double MusicClock::fitted(double systemSeconds) const {
    const Reading& last = readings_.back();
    if (readings_.size() < 2) return last.heard + (systemSeconds - last.system);
    // Least squares about the means, so large system times lose no precision.
    double meanSystem = 0, meanHeard = 0;
    for (const Reading& r : readings_) {
        meanSystem += r.system;
        meanHeard += r.heard;
    }
    const double n = static_cast<double>(readings_.size());
    meanSystem /= n;
    meanHeard /= n;
    double covariance = 0, variance = 0;
    for (const Reading& r : readings_) {
        covariance += (r.system - meanSystem) * (r.heard - meanHeard);
        variance += (r.system - meanSystem) * (r.system - meanSystem);
    }
    const double rate = variance > 0 ? std::clamp(covariance / variance, 1 - kMaxRateDeviation, 1 + kMaxRateDeviation) : 1.0;
    return meanHeard + rate * (systemSeconds - meanSystem);
}

std::optional<double> MusicClock::at(double systemSeconds) {
    if (holding_ || readings_.empty()) return lastGiven_;
    double value = fitted(systemSeconds);
    if (lastGiven_) value = std::max(value, *lastGiven_);
    lastGiven_ = value;
    return value;
}

void MusicClock::hold(double systemSeconds) {
    if (holding_) return;
    (void)at(systemSeconds);
    holding_ = true;
}

void MusicClock::resume() {
    holding_ = false;
    readings_.clear();
}

void MusicClock::reset() {
    readings_.clear();
    loopBase_ = 0;
    holding_ = false;
    lastGiven_.reset();
}

}  // namespace engine
