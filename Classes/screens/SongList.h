#pragma once
// The song carousel: one SongItem per song row stacked downward, scrolled by the finger,
// flung with a decaying speed, a tapped song snapped to the centre line, and the column bent
// into an arc whose song on the centre line stands out. It reports to its parent, which
// implements SongListParent: the song standing out, and the song chosen by a second tap.
// The list owns its items (children, z 1, tag 10000 + index).

#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "ground/StringTable.h"
#include "ui/MyTouchableSprite.h"

// What the carousel tells the screen that holds it.
class SongListParent {
public:
    virtual ~SongListParent() = default;
    virtual void standoutItemCallback(int index) = 0;
    virtual void songChooseCallback(int index) = 0;
};

class SongList : public MyTouchableSprite {
public:
    static constexpr const char* kItemPicture = "bg_song_list.png";
    static constexpr int kItemTagBase = 10000;
    static constexpr int kItemZ = 1;
    static constexpr float kPitchGap = 10.f;
    static constexpr float kCentreLine = 240.f;
    static constexpr float kArcDepth = 200.f;
    static constexpr float kLimitSlack = 0.5f;
    static constexpr float kFlingFactor = 25.f;
    static constexpr int kShortestFlingStep = 4;
    static constexpr float kSnapSeconds = 0.2f;
    static constexpr float kSettleSeconds = 0.01f;
    // Tag of the list's own moves (the snap and the settling on a limit).
    static constexpr int kMoveTag = 7001;

    static engine::RefPtr<SongList> create(const StringTable& rows);

    bool init() override;

    // Places the list at `p` and sets its limits; then lays out the arc.
    void mySetPosition(engine::Vec2 p);
    // Stands song `index` on the centre line at once (as far as the limits allow) and makes it
    // the selected song, so that the next tap on it chooses it. Another index is ignored.
    void centreOn(int index);
    void songItemClickCallback(int index);
    void scrollTo(int index);
    void startFling();
    void fling(float dt);
    void stopFling();
    void bounceBack();
    void flingUpdate(float dt);

    bool onTouchBegan(engine::Touch* touch) override;
    void onTouchMoved(engine::Touch* touch) override;
    void onTouchEnded(engine::Touch* touch) override;
    void onTouchCancelled(engine::Touch* touch) override { onTouchEnded(touch); }

    void setEnabled(bool on) { enabled = on; }
    [[nodiscard]] bool isEnabled() const { return enabled; }
    [[nodiscard]] int getItemCount() const { return itemCount; }
    [[nodiscard]] float getPitch() const { return pitch; }
    [[nodiscard]] float getSpeed() const { return speed; }
    [[nodiscard]] bool isFlinging() const { return !notFlinging; }
    [[nodiscard]] int getSelected() const { return selected; }
    [[nodiscard]] engine::Vec2 getLowerBound() const { return lowerBound; }
    [[nodiscard]] float getUpperBound() const { return upperBound; }
    [[nodiscard]] const StringTable& getRows() const { return rows; }
    [[nodiscard]] engine::Node* getItem(int index) const;

private:
    void layOutArc();
    void stopMoving();
    [[nodiscard]] SongListParent* listParent() const;
    [[nodiscard]] float lowestY() const { return lowerBound.y - kLimitSlack; }
    [[nodiscard]] float highestY() const { return upperBound + kLimitSlack; }

    StringTable rows;
    int itemCount = 0;
    float pitch = 0.f;
    bool enabled = true;
    engine::Vec2 lastTouch;
    float lastDelta = 0.f;
    float speed = 0.f;
    bool notFlinging = true;
    engine::Vec2 lowerBound;
    float upperBound = 0.f;
    float centreLine = kCentreLine;
    int selected = -1;

protected:
    friend struct engine::RefFactory;
    explicit SongList(StringTable songRows);
};
