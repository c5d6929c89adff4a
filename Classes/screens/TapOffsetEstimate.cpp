#include "screens/TapOffsetEstimate.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kMadToDeviation = 1.4826;
constexpr double kMsPerSecond = 1000.0;
constexpr double kTurn = 6.283185307179586;  // radians in a whole beat

// `value` moved by whole periods into [centre - period/2, centre + period/2).
double around(double value, double centre, double period) {
    return value - period * std::floor((value - centre) / period + 0.5);
}

double median(std::vector<double> values) {
    const size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle), values.end());
    const double upper = values[middle];
    if (values.size() % 2 == 1) return upper;
    return (upper + *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle))) / 2;
}

}  // namespace

TapOffsetEstimate::TapOffsetEstimate(double periodSeconds) : period_(periodSeconds) {}

void TapOffsetEstimate::addTap(double seconds) {
    errors_.push_back(around(seconds, 0, period_));
    if (errors_.size() > kMaxTaps) errors_.pop_front();
}

void TapOffsetEstimate::clear() { errors_.clear(); }

std::optional<TapOffsetEstimate::Result> TapOffsetEstimate::estimate() const {
    if (errors_.size() < kMinTaps) return std::nullopt;

    // The circular mean of the errors as phases of the beat picks the window they cluster in.
    double sine = 0, cosine = 0;
    for (double error : errors_) {
        const double angle = kTurn * error / period_;
        sine += std::sin(angle);
        cosine += std::cos(angle);
    }
    const double centre = std::atan2(sine, cosine) * period_ / kTurn;
    std::vector<double> errors;
    for (double error : errors_) errors.push_back(around(error, centre, period_));

    const double middle = median(errors);
    std::vector<double> distances;
    for (double error : errors) distances.push_back(std::abs(error - middle));
    const double limit = std::max(kOutlierFloorSeconds, kOutlierDeviations * kMadToDeviation * median(distances));

    std::vector<double> kept;
    for (double error : errors)
        if (std::abs(error - middle) <= limit) kept.push_back(error);

    double sum = 0;
    for (double error : kept) sum += error;
    const double mean = sum / static_cast<double>(kept.size());
    double squares = 0;
    for (double error : kept) squares += (error - mean) * (error - mean);

    Result result;
    result.used = kept.size();
    result.dropped = errors.size() - kept.size();
    result.offsetMs = mean * kMsPerSecond;
    result.spreadMs = std::sqrt(squares / static_cast<double>(kept.size())) * kMsPerSecond;
    return result;
}
