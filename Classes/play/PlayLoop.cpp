#include "play/PlayLoop.h"

#include <algorithm>
#include <limits>

PlayLoop::Step PlayLoop::step(float dt) {
    clock_.tick(dt);
    board_.advanceDoubleScore(dt);
    Step step;
    if (clock_.songOver() || over_) {
        over_ = true;
        step.due = Due::GameEnd;
        return step;
    }
    step.musicOver = clock_.musicOver();
    if (clock_.sectionDue()) {
        step.due = Due::SectionChange;
        step.scoresSpinner = clock_.getSection().kind == GameData::kKindSpinner;
        step.nextSection = clock_.getSectionIndex() + 1;
        return step;
    }
    if (const auto event = clock_.takeDueEvent()) takeEvent(*event, step);
    return step;
}

void PlayLoop::takeEvent(const TimeObject& event, Step& step) const {
    if (event.getType() == TimeEventType::EVENT_SECTION_START) {
        if (!clock_.isSectionStarted()) step.due = Due::KeyNote;
        return;
    }
    const SectionRecord& section = clock_.getSection();
    switch (event.getKind()) {
    case GameData::kKindSingles:
        if (spawner_.roomForNote()) step.due = Due::Note;
        break;
    case GameData::kKindGroups:
        if (spawner_.roomForGroup(section.group)) step.due = Due::Group;
        step.groupSize = section.group;
        break;
    case GameData::kKindSpinner:
        step.due = Due::Spinner;
        step.spinnerSeconds = section.span;
        break;
    default:
        break;
    }
}

double PlayLoop::secondsToNextDue(bool paused) const {
    if (paused) return std::numeric_limits<double>::infinity();
    if (over_) return 0.0;
    const double toNext = clock_.secondsToNextDue();
    if (board_.getDoubleScoreMode() != 1) return toNext;
    return std::min(toNext, static_cast<double>(board_.getRules().doubleScoreDuration - board_.getDoubleScoreTime()));
}
