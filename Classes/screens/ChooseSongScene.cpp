#include "screens/ChooseSongScene.h"

#include "app/GameApp.h"
#include "app/SceneId.h"
#include "app/ScreenMetrics.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "play/PlayRunner.h"
#include "ui/MyMenuItemSprite.h"

namespace {
constexpr const char* kSongButtonPicture = "bg_song_list.png";
constexpr const char* kFont = "黑体";
constexpr float kSongFontSize = 22.f;
// The text sits right of the note icon at the button's left end.
constexpr float kSongTextOffsetX = 18.f;
constexpr engine::Color3B kSongTextColour{90, 50, 20};
constexpr float kFirstSongY = 330.f;
constexpr float kSongSpacing = 100.f;
constexpr int kSongMenuZ = 2;
constexpr size_t kNameField = 1;
constexpr size_t kInfoField = 4;
}  // namespace

engine::RefPtr<engine::Scene> ChooseSongScene::scene(const StringTable& rows) {
    engine::RefPtr<ChooseSongScene> layer = create(rows);
    if (!layer) return nullptr;
    engine::RefPtr<engine::Scene> scene = engine::Scene::create();
    scene->addChild(layer);
    return scene;
}

engine::RefPtr<ChooseSongScene> ChooseSongScene::create(const StringTable& rows) {
    engine::RefPtr<ChooseSongScene> layer = engine::makeRef<ChooseSongScene>();
    layer->rows = rows;
    return layer->init() ? layer : nullptr;
}

bool ChooseSongScene::init() {
    if (!BaseLayer::init()) return false;
    addSongButtons();
    setKeypadEnabled(true);
    GameApp::playBgMusic();
    return true;
}

void ChooseSongScene::addSongButtons() {
    songs = PlayRunner::packagedSongs();
    if (songs.size() > static_cast<size_t>(kMaxSongs)) {
        engine::log("ChooseSongScene: %zu packaged songs, showing the first %d", songs.size(), kMaxSongs);
        songs.resize(kMaxSongs);
    }
    engine::RefPtr<engine::Menu> menu = engine::Menu::create();
    menu->setPosition(0, 0);
    for (size_t i = 0; i < songs.size(); ++i) {
        const std::vector<std::string>& row = songs[i];
        engine::RefPtr<engine::MenuItemSprite> button =
            MyMenuItemSprite::create(kSongButtonPicture, 1.f, this, &ChooseSongScene::songCallback);
        if (!button) continue;
        button->setPosition(SCREEN_WIDTH / 2, kFirstSongY - kSongSpacing * static_cast<float>(i));
        const std::string text = row.size() > kInfoField ? row[kNameField] + "  " + row[kInfoField] : row[0];
        if (auto label = engine::Label::create(text, kFont, kSongFontSize)) {
            label->setColor(kSongTextColour);
            const engine::Size size = button->getContentSize();
            label->setPosition(size.width / 2 + kSongTextOffsetX, size.height / 2);
            button->addChild(label);
        }
        menu->addChild(button, 0, kFirstSongTag + static_cast<int>(i));
    }
    addChild(menu, kSongMenuZ);
}

void ChooseSongScene::songCallback(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item) return;
    const int index = item->getTag() - kFirstSongTag;
    if (index < 0 || static_cast<size_t>(index) >= songs.size()) return;
    GameApp::playButtonEffect();
    GameApp::stopBgMusic();
    GameApp::ChangeScene(SceneId::kGame, StringTable{songs[static_cast<size_t>(index)]});
}

void ChooseSongScene::mainMenuCallback(engine::Ref* sender) {
    auto* item = dynamic_cast<engine::Node*>(sender);
    if (!item || item->getTag() != kBackButtonTag) return;
    GameApp::playButtonEffect();
    GameApp::ChangeScene(SceneId::kMainMenu);
}

void ChooseSongScene::keyBackClicked() {
    GameApp::playButtonEffect();
    GameApp::ChangeScene(SceneId::kMainMenu);
}
