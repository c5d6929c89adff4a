#include "screens/SongList.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/CallFunc.h"
#include "engine/actions/MoveActions.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/core/Touch.h"
#include "screens/SongItem.h"
#include "ui/Pictures.h"

namespace {

int wholePart(float value) { return static_cast<int>(value); }

}  // namespace

engine::RefPtr<SongList> SongList::create(const StringTable& rows) {
    engine::RefPtr<SongList> list = engine::makeRef<SongList>(rows);
    return list->init() ? list : nullptr;
}

SongList::SongList(StringTable songRows) : rows(std::move(songRows)) {}

bool SongList::init() {
    if (!Sprite::init()) return false;
    itemCount = static_cast<int>(rows.size());
    pitch = SongItem::kPictureScale * pictureSize(kItemPicture).height + kPitchGap;
    for (int i = 0; i < itemCount; ++i) {
        engine::RefPtr<SongItem> item = SongItem::create(i, kItemPicture, rows[static_cast<std::size_t>(i)]);
        if (!item) continue;
        item->setPosition(0.f, -static_cast<float>(i) * pitch);
        addChild(item, kItemZ, kItemTagBase + i);
    }
    lowerBound = {0.f, -pitch};
    upperBound = static_cast<float>(itemCount + 2) * pitch;
    centreLine = kCentreLine;
    enabled = true;
    layOutArc();
    return true;
}

void SongList::mySetPosition(engine::Vec2 p) {
    lowerBound = {p.x, p.y - pitch};
    upperBound = static_cast<float>(itemCount + 2) * pitch;
    centreLine = kCentreLine;
    // With few songs the upper limit can lie below the start or the lower limit: then the
    // list keeps the start and reaches both the first and the last song at the centre line.
    if (upperBound < p.y || upperBound <= lowerBound.y) {
        upperBound = std::max(p.y, centreLine + static_cast<float>(std::max(itemCount - 1, 0)) * pitch);
        lowerBound.y = std::min(lowerBound.y, centreLine);
    }
    setPosition(p);
    layOutArc();
}

engine::Node* SongList::getItem(int index) const { return getChildByTag(kItemTagBase + index); }

SongListParent* SongList::listParent() const { return dynamic_cast<SongListParent*>(getParent()); }

void SongList::layOutArc() {
    const float listY = getPositionY();
    const float c = centreLine;
    for (int i = 0; i < itemCount; ++i) {
        auto* item = dynamic_cast<SongItem*>(getItem(i));
        if (!item) continue;
        const float d = item->getPositionY() + listY;
        const float x = d >= c ? -kArcDepth * (1.f - (d - c) / c) : -kArcDepth * d / c;
        item->setPosition(x, item->getPositionY());
        if (static_cast<float>(wholePart(std::abs(d - c))) < item->getSize().height / 2) {
            if (SongListParent* parent = listParent()) parent->standoutItemCallback(i);
        }
    }
}

bool SongList::onTouchBegan(engine::Touch* touch) {
    if (!enabled) return false;
    lastTouch = touch->getLocation();
    // A step left from a touch that ended as a click must not fling the next one.
    lastDelta = 0.f;
    stopMoving();
    stopFling();
    engine::log("touch began");
    return true;
}

void SongList::onTouchMoved(engine::Touch* touch) {
    selected = -1;
    const engine::Vec2 location = touch->getLocation();
    lastDelta = location.y - lastTouch.y;
    const float newY = std::clamp(getPositionY() + lastDelta, lowestY(), highestY());
    setPosition(getPositionX(), newY);
    lastTouch = location;
    layOutArc();
}

void SongList::onTouchEnded(engine::Touch* touch) {
    bounceBack();
    if (std::abs(wholePart(lastDelta)) > kShortestFlingStep) startFling();
    lastDelta = 0.f;
}

void SongList::startFling() {
    speed = lastDelta * kFlingFactor;
    notFlinging = false;
    schedule(&SongList::fling, 0.f);
    schedule(&SongList::flingUpdate, 0.f);
}

void SongList::fling(float dt) {
    float newY = getPositionY() + speed * dt;
    if (newY <= lowestY()) {
        newY = lowestY();
    } else if (newY >= upperBound) {
        newY = highestY();
    }
    setPosition(getPositionX(), newY);
    // Magnitude a little over one less each frame, whatever the speed.
    const int n = std::abs(wholePart(speed));
    speed = n > 0 ? speed * static_cast<float>(n - 1) / static_cast<float>(n) : 0.f;
    const bool goesOn = std::abs(wholePart(speed)) > 1 && newY > lowestY() && newY < highestY();
    if (!goesOn) {
        stopFling();
        bounceBack();
    }
}

void SongList::flingUpdate(float dt) { layOutArc(); }

void SongList::stopFling() {
    notFlinging = true;
    unschedule(&SongList::fling);
    unschedule(&SongList::flingUpdate);
    layOutArc();
}

void SongList::stopMoving() { stopActionByTag(kMoveTag); }

void SongList::bounceBack() {
    engine::RefPtr<engine::MoveTo> settle;
    if (getPositionY() <= lowestY()) {
        settle = engine::MoveTo::create(kSettleSeconds, {lowerBound.x, lowestY()});
    } else if (getPositionY() >= highestY()) {
        settle = engine::MoveTo::create(kSettleSeconds, {getPositionX(), highestY()});
    }
    if (!settle) return;
    stopMoving();
    settle->setTag(kMoveTag);
    runAction(settle);
}

void SongList::scrollTo(int index) {
    engine::Node* item = getItem(index);
    if (!item) return;
    const float offset = centreLine - (item->getPositionY() + getPositionY());
    schedule(&SongList::flingUpdate, 0.f);
    stopMoving();
    engine::RefPtr<engine::Sequence> snap = engine::Sequence::create(
        {engine::MoveTo::create(kSnapSeconds, {getPositionX(), getPositionY() + offset}),
         engine::CallFunc::create([this] { stopFling(); })});
    snap->setTag(kMoveTag);
    runAction(snap);
}

void SongList::centreOn(int index) {
    engine::Node* item = getItem(index);
    if (!item) return;
    stopFling();
    stopMoving();
    const float y = std::clamp(centreLine - item->getPositionY(), lowestY(), highestY());
    setPosition(getPositionX(), y);
    selected = index;
    layOutArc();
}

void SongList::songItemClickCallback(int index) {
    if (index == selected) {
        engine::log("call 1");
        if (SongListParent* parent = listParent()) parent->songChooseCallback(index);
        return;
    }
    engine::log("call 2");
    selected = index;
    scrollTo(index);
}
