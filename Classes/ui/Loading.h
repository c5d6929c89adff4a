#pragma once
// The busy indicator: a turning circle on a small panel over a shade, hidden until shown.
// In percentage mode it also follows the running download (DownloadBean, NetDatas): it shows
// the percentage and tells its parent screen (its WidgetOwner) through downloadCallback when the
// transfer failed or finished. Whether it is visible is the screens' test for "busy".

#include <string>

#include "engine/base/Ref.h"
#include "engine/nodes/Sprite.h"

namespace engine { class LabelAtlas; }

class Loading : public engine::Sprite {
public:
    static constexpr float kPartScale = 0.35f;
    static constexpr float kDegreesPerSecond = 360.f;
    static constexpr const char* kCounterPicture = "number_download.png";
    static constexpr int kGlyphWidth = 20;
    static constexpr int kGlyphHeight = 28;
    static constexpr char kFirstGlyph = '0';
    static constexpr float kCounterX = -25.f;
    static constexpr float kCounterY = -10.f;
    static constexpr const char* kFinishedLogLine = "100percent,loading hide self";

    // `circle` and `panel` are picture names; hidden after creation. Missing pictures leave
    // their part empty.
    static engine::RefPtr<Loading> create(const std::string& circle, const std::string& panel, bool percentMode);

    bool init() override;

    // Visible, turning; in percentage mode the counter reads "0".
    void show();
    // Invisible, elapsed time back to 0, no longer turning.
    void hide();
    // The per-frame step while shown: turns the circle and, in percentage mode, follows the
    // download.
    void rotate(float dt);

    [[nodiscard]] bool isPercentMode() const { return percentMode; }
    [[nodiscard]] float getElapsed() const { return elapsed; }
    [[nodiscard]] engine::Sprite* getCircle() const { return circle.get(); }
    // The percentage counter, null unless in percentage mode.
    [[nodiscard]] engine::LabelAtlas* getCounter() const { return counter.get(); }

private:
    void followDownload();
    void tellParent();

    std::string circlePicture;
    std::string panelPicture;
    engine::RefPtr<engine::Sprite> circle;
    engine::RefPtr<engine::Sprite> shade;
    engine::RefPtr<engine::Sprite> panel;
    float elapsed = 0.f;
    float speed = kDegreesPerSecond;
    bool percentMode = false;
    engine::RefPtr<engine::LabelAtlas> counter;

protected:
    friend struct engine::RefFactory;
    Loading(std::string circlePictureName, std::string panelPictureName, bool showsPercent);
};
