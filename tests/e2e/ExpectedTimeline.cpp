#include "ExpectedTimeline.h"

#include <algorithm>

namespace e2e {
namespace {

constexpr float kLeadTime = 1.0f;
constexpr float kSpinnerGap = 2.0f;  // seconds kept free of notes before a spinner
constexpr int kLookAhead = 3;        // sections looked at for a coming spinner
constexpr int kFirstSection = 5;
enum Kind { kSingles = 1, kGroups = 2, kSpinner = 3 };

int kindOf(const std::vector<float>& record) { return record.size() > 4 ? static_cast<int>(record[4]) : 0; }

}  // namespace

std::vector<TimelineEvent> expectedTimeline(const GameDataRecords& records) {
    std::vector<TimelineEvent> events;
    if (records.size() < kFirstSection || records[4].size() < 6) return events;
    const float count = records[4][5];
    int ahead = 0;  // sections until a spinner that limits this section's notes; 0 for none
    for (int i = 0; i < count; ++i) {
        const int k = i + kFirstSection;
        if (static_cast<size_t>(k) >= records.size()) break;
        const std::vector<float>& r = records[static_cast<size_t>(k)];
        const int kind = kindOf(r);
        if ((kind == kSingles || kind == kGroups) && ahead == 0) {
            for (int j = 1; j <= kLookAhead; ++j) {
                if (i < count - j && static_cast<size_t>(k + j) < records.size() &&
                    kindOf(records[static_cast<size_t>(k + j)]) == kSpinner) {
                    ahead = j;
                    break;
                }
            }
        }
        const float limit = ahead > 0 ? records[static_cast<size_t>(k + ahead)][0] - kSpinnerGap - kLeadTime : 0;
        auto add = [&](float time, EventType type) {
            if (ahead == 0 || time < limit) events.push_back({time, k, kind, type});
        };
        const float start = r[0];
        if (kind == kSingles) {
            const float step = r[2] / r[3];
            if (i > 0) add(start - kLeadTime, EventType::SectionStart);
            for (int j = 0; j < r[3]; ++j) add(start + j * step - kLeadTime, EventType::Notes);
        } else if (kind == kGroups) {
            const float groups = r[3] / r[5];
            const float step = r[2] / groups;
            if (i > 0) add(start - kLeadTime, EventType::SectionStart);
            for (int j = 0; j < groups; ++j) add((start - kLeadTime) + j * step, EventType::Notes);
        } else if (kind == kSpinner) {
            events.push_back({start - kLeadTime, k, kind, EventType::Spinner});
        }
        ahead = std::max(ahead - 1, 0);
    }
    return events;
}

}  // namespace e2e
