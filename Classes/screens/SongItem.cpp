#include "screens/SongItem.h"

#include <cmath>
#include <fstream>

#include "engine/base/Log.h"
#include "engine/core/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/platform/FileUtils.h"
#include "net/SongDownloader.h"
#include "net/SongRow.h"
#include "screens/SongList.h"
#include "ui/LabelFit.h"
#include "ui/Pictures.h"

namespace {
constexpr engine::Color3B kBlack{0, 0, 0};
}  // namespace

engine::RefPtr<SongItem> SongItem::create(int index, const std::string& picture, const std::vector<std::string>& row) {
    engine::RefPtr<SongItem> item = engine::makeRef<SongItem>(index, picture, row);
    return item->init() ? item : nullptr;
}

SongItem::SongItem(int songIndex, std::string pictureName, std::vector<std::string> songRow)
    : index(songIndex), picture(std::move(pictureName)), row(std::move(songRow)) {}

bool SongItem::needsDownload(const std::vector<std::string>& row) {
    if (row.size() > SongRow::kKind && row[SongRow::kKind] == SongRow::kPackagedKind) return false;
    if (row.size() <= SongRow::kMusicFile || !engine::FileUtils::isSafeFileName(row[SongRow::kMusicFile])) return true;
    return !std::ifstream(SongDownloader::localPath(row[SongRow::kMusicFile]), std::ios::binary).is_open();
}

bool SongItem::init() {
    if (!Sprite::init()) return false;
    pictureSize = ::pictureSize(picture);
    background = spriteOrPlaceholder(picture);
    background->setScale(kPictureScale);
    background->setAnchorPoint({0.f, 0.5f});
    background->setPosition(kBackgroundX, 0.f);
    addChild(background);
    nameLabel = engine::Label::create(row.size() > SongRow::kTitle ? row[SongRow::kTitle] : std::string(), kFont, kFontSize);
    if (nameLabel) {
        nameLabel->setColor(kBlack);
        nameLabel->setAnchorPoint({0.f, 0.5f});
        nameLabel->setPosition(0.f, 0.f);
        addChild(nameLabel);
    }
    if (needsDownload(row)) {
        mark = spriteOrPlaceholder(kMarkPicture);
        mark->setScale(kPictureScale);
        // Anchored at its left edge: centred at 0 it covered the note icon before it.
        mark->setAnchorPoint({0.f, 0.5f});
        mark->setPosition(0.f, 0.f);
        addChild(mark);
        if (nameLabel) nameLabel->setPosition(kMarkedLabelX, 0.f);
    }
    // A long title shrinks to end before the window's edge when its row stands on the centre line.
    if (nameLabel) {
        labelScale = scaleToFit(*nameLabel, kTitleRightX - nameLabel->getPositionX());
        nameLabel->setScale(labelScale);
    }
    return true;
}

engine::Rect SongItem::rect() const {
    return {kBackgroundX, -0.5f * kPictureScale * pictureSize.height, kPictureScale * pictureSize.width,
            kPictureScale * pictureSize.height};
}

bool SongItem::containsTouchLocation(engine::Touch* touch) const {
    return rect().containsPoint(convertTouchToNodeSpace(touch));
}

engine::Size SongItem::getSize() const {
    return {kPictureScale * pictureSize.width, kPictureScale * pictureSize.height};
}

SongList* SongItem::list() const { return dynamic_cast<SongList*>(getParent()); }

void SongItem::showPressed(bool pressed) {
    const float pictureScale = pressed ? kPressedPictureScale : kPictureScale;
    background->setScale(pictureScale);
    if (mark) mark->setScale(pictureScale);
    if (nameLabel) nameLabel->setScale(labelScale * (pressed ? kPressedLabelScale : 1.f));
}

bool SongItem::onTouchBegan(engine::Touch* touch) {
    startY = touch->getLocation().y;
    SongList* owner = list();
    if (!owner || !containsTouchLocation(touch) || !owner->onTouchBegan(touch)) return false;
    showPressed(true);
    return true;
}

void SongItem::onTouchMoved(engine::Touch* touch) {
    verticalTravel = touch->getLocation().y - startY;
    if (std::abs(static_cast<int>(verticalTravel)) < kShortestScroll) return;
    if (SongList* owner = list()) owner->onTouchMoved(touch);
}

void SongItem::onTouchEnded(engine::Touch* touch) {
    showPressed(false);
    const bool click = containsTouchLocation(touch) && std::abs(static_cast<int>(verticalTravel)) <= kLongestClick;
    verticalTravel = 0.f;
    // The list may drop this item in its callback; keep it alive until the end of this call.
    const engine::RefPtr<SongItem> self(this);
    SongList* owner = list();
    if (!owner) return;
    if (click) {
        engine::log("call");
        owner->songItemClickCallback(index);
    } else {
        engine::log("no call");
        owner->onTouchEnded(touch);
    }
}
