#pragma once
// Makes ready what the play screen may show after it is built, so that no frame of the song
// waits for a file or a decoder: every picture of the count-down, the notes and their hit
// effect, the spinner, the combo display and the pause and result panels (read into the
// texture cache and, when frames are drawn, decoded), and the hit effect's particle
// definition (kept by ParticleDefinitionCache). The music and the hit sound are preloaded
// with the game's values (GameScene::initDatas).
// The play screen owns one: once it is built it calls start (the pictures of its first frame
// and of its hidden furniture now, then a piece at a time from a timer of the screen's, once
// per count-down frame), and finish when its play loop starts. Without a renderer nothing is decoded: pictures
// decode when first drawn, and the base layer's pictures that the screen hides never do.

#include <string>
#include <vector>

#include "engine/nodes/AssetPreloader.h"

class PlayAssets {
public:
    // Every picture and definition file loadNext loads, in that order: the count-down
    // pictures first, as the count-down shows them from its first second.
    static const std::vector<std::string>& files();
    // Decodes now, when frames are drawn, the pictures of the visible nodes under `screen` and
    // of the hidden furniture (PlayDisplay's count-down ring and mask); other hidden pictures
    // decode only when they first show.
    static void prepareBuilt(const engine::Node& screen);

    // A new game's loading on `screen`: prepareBuilt, then from the first file, one piece (a
    // file read and decoded, or its copy for the renderer made) each frame from a timer on
    // `screen` that ends once everything is loaded.
    void start(engine::Node& screen);
    // Loads everything not loaded yet and stops the timer.
    void finish(engine::Node& screen);
    [[nodiscard]] bool isDone() const { return preloader_.isDone(); }

private:
    engine::AssetPreloader preloader_;
};
