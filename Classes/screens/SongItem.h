#pragma once
// One song of the carousel: the song list background, the title and, for a song not packaged
// with the game whose music file is not in the cache, the not-downloaded mark. It handles the
// touches that begin on it: a press travelling at most 9 points is a click reported to its
// list (SongList, always its parent); from 11 points on the moves scroll the list.

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "ui/MyTouchableSprite.h"

namespace engine { class Label; }
class SongList;

class SongItem : public MyTouchableSprite {
public:
    static constexpr float kPictureScale = 0.83f;
    static constexpr float kPressedPictureScale = 0.9f;
    static constexpr float kPressedLabelScale = 1.1f;
    static constexpr float kBackgroundX = -50.f;
    static constexpr float kMarkedLabelX = 50.f;
    // Where a title must end: the row on the centre line stands at x 530 of the window (the
    // list at 730, the arc 200 to the left), so this is 16 points short of the window's edge.
    static constexpr float kTitleRightX = 254.f;
    static constexpr int kLongestClick = 9;
    static constexpr int kShortestScroll = 11;
    static constexpr const char* kMarkPicture = "undownload.png";
    static constexpr const char* kFont = "黑体";
    static constexpr float kFontSize = 20.f;

    static engine::RefPtr<SongItem> create(int index, const std::string& picture, const std::vector<std::string>& row);

    bool init() override;

    // The background's box in item coordinates.
    [[nodiscard]] engine::Rect rect() const;
    [[nodiscard]] bool containsTouchLocation(engine::Touch* touch) const;
    // The background's size at its resting scale.
    [[nodiscard]] engine::Size getSize() const;

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override { onTouchEnded(touch); }

    [[nodiscard]] int getIndex() const { return index; }
    [[nodiscard]] engine::Sprite* getBackground() const { return background.get(); }
    [[nodiscard]] engine::Label* getNameLabel() const { return nameLabel.get(); }
    // Null when the song needs no download.
    [[nodiscard]] engine::Sprite* getMark() const { return mark.get(); }

    // Whether a song row is not packaged and its music file is missing from the cache.
    static bool needsDownload(const std::vector<std::string>& row);

private:
    [[nodiscard]] SongList* list() const;
    void showPressed(bool pressed);

    int index = 0;
    std::string picture;
    std::vector<std::string> row;
    engine::Size pictureSize;
    engine::RefPtr<engine::Sprite> background;
    engine::RefPtr<engine::Label> nameLabel;
    float labelScale = 1.f;  // below 1 for a title shrunk to end at kTitleRightX
    engine::RefPtr<engine::Sprite> mark;
    float verticalTravel = 0.f;
    float startY = 0.f;

protected:
    friend struct engine::RefFactory;
    SongItem(int songIndex, std::string pictureName, std::vector<std::string> songRow);
};
