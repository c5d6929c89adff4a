#include "play/Timeline.h"

#include <algorithm>

namespace {

int kindOf(const std::vector<float>& record) { return GameData::truncate(record[4]); }

// How many sections ahead (1 to 3) a spinner follows section i, or 0.
int spinnerAhead(const GameDataTable& datas, int i, float sectionCount) {
    for (int j = 1; j <= 3; ++j) {
        if (static_cast<float>(i) < sectionCount - static_cast<float>(j) &&
            kindOf(datas[static_cast<size_t>(GameData::kFirstSection + i + j)]) == GameData::kKindSpinner)
            return j;
    }
    return 0;
}

}  // namespace

TimelineEvents Timeline::build(const GameDataTable& datas, float leadTime) {
    TimelineEvents events;
    const float count = datas[4][5];
    const float L = leadTime;
    int lookAhead = 0;
    for (int i = 0; static_cast<float>(i) < count; ++i) {
        const int k = GameData::kFirstSection + i;
        const auto& r = datas[static_cast<size_t>(k)];
        const int kind = kindOf(r);
        const bool notes = kind == GameData::kKindSingles || kind == GameData::kKindGroups;
        if (notes && lookAhead == 0) lookAhead = spinnerAhead(datas, i, count);

        // Notes end at least 2 s before a spinner that follows within three sections.
        const bool limited = lookAhead > 0;
        const float limit = limited ? datas[static_cast<size_t>(k + lookAhead)][0] - 2 - L : 0.f;
        auto add = [&](float t, TimeEventType type) {
            if (!limited || t < limit) events.push_back(TimeObject(t, k, kind, type));
        };

        const float start = r[0];
        const float span = r[2];
        const float beats = r[3];
        if (kind == GameData::kKindSingles) {
            const float step = span / beats;
            if (i > 0) add(start - L, TimeEventType::EVENT_SECTION_START);
            for (int j = 0; static_cast<float>(j) < beats; ++j)
                add(start + static_cast<float>(j) * step - L, TimeEventType::EVENT_NOTES);
        } else if (kind == GameData::kKindGroups) {
            const float groups = beats / r[5];
            const float step = span / groups;
            if (i > 0) add(start - L, TimeEventType::EVENT_SECTION_START);
            for (int j = 0; static_cast<float>(j) < groups; ++j)
                add((start - L) + static_cast<float>(j) * step, TimeEventType::EVENT_NOTES);
        } else if (kind == GameData::kKindSpinner) {
            events.push_back(TimeObject(start - L, k, kind, TimeEventType::EVENT_SPINNER));
        }
        lookAhead = std::max(lookAhead - 1, 0);
    }
    return events;
}
