#pragma once
// The song chooser (screen 2): the player's songs (a copy of the answer to the songs request)
// in the carousel, an information panel for the song standing out, and the way to play one.
// A song that is not packaged must be complete in the resource cache first: the chooser
// compares the cached music file with the server's (the sizes are found off the render
// thread, so a server that does not answer never holds the frames), offers the download, fetches the music
// file and then the game data file with a percentage indicator, and lets Back stop it.
// The screen owns its panel, dialogs, indicator and carousel through the tree; the members
// are handles onto those children.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/nodes/Scene.h"
#include "ground/StringTable.h"
#include "net/SongDownloader.h"
#include "screens/SongList.h"
#include "ui/BaseLayer.h"

namespace engine {
class Label;
class LabelAtlas;
class MenuItemSprite;
}  // namespace engine

class ChooseSongScene : public BaseLayer, public SongListParent {
public:
    static constexpr int kHelpButtonTag = 2005;
    static constexpr int kPanelZ = 600;
    // Over the panel, whose top-left corner lies under the button.
    static constexpr int kHelpZ = kPanelZ + 1;
    // Over everything else on the screen, the help button too.
    static constexpr int kDialogZ = kHelpZ + 1;
    static constexpr int kCarouselZ = 400;
    static constexpr float kCarouselX = 730.f;
    static constexpr float kCarouselY = 300.f;
    // Dialog kinds.
    static constexpr int kDownloadKind = 0;
    static constexpr int kFinishKind = 1;
    static constexpr int kRetryKind = 13;
    static constexpr int kStopKind = 14;
    // Pending actions.
    static constexpr int kNoAction = 0;
    static constexpr int kDownloadMissing = 2;
    static constexpr int kFinishIncomplete = 3;
    // Download stages.
    static constexpr int kMusicStage = 0;
    static constexpr int kDataStage = 1;
    // fileState results.
    static constexpr int kFileMissing = 0;
    static constexpr int kFilePartial = 1;
    static constexpr int kFileComplete = 2;
    static constexpr int kFileUnknown = -1;

    // The scene holding a new chooser; its songs are a copy of MyHttpUtils::songDatas.
    static engine::RefPtr<engine::Scene> scene(const StringTable& rows);
    static engine::RefPtr<ChooseSongScene> create(const StringTable& rows);

    bool init() override;

    void refreshCallback() override;
    void standoutItemCallback(int index) override;
    void songChooseCallback(int index) override;
    // Of a file of `local` bytes in the cache whose served copy has `remote` bytes (-1: no
    // answer): 0 missing, 1 partly downloaded, 2 complete, -1 larger than the server's or no
    // answer.
    static int fileState(std::int64_t local, double remote);
    // True while the sizes of the chosen song's files are being found (off the render thread).
    [[nodiscard]] bool isCheckingSizes() const { return sizeCheck != nullptr; }
    void tabCallback(int button, int type) override;
    using BaseLayer::tabCallback;
    void sendReqs();
    void downloadCallback() override;
    void updateSongInfoPanel();
    void mainMenuCallback(engine::Ref* sender) override;
    void setButtonsEnable(bool on);
    void keyBackClicked() override;

    [[nodiscard]] const StringTable& getRows() const { return rows; }
    [[nodiscard]] const StringTable& getSongTable() const { return songTable; }
    [[nodiscard]] SongList* getSongList() const { return songList.get(); }
    [[nodiscard]] MyDialog* getDialog() const { return dialog.get(); }
    [[nodiscard]] Loading* getDownloadLoading() const { return downloadLoading.get(); }
    [[nodiscard]] int getPendingAction() const { return pendingAction; }
    [[nodiscard]] int getStage() const { return stage; }
    [[nodiscard]] const std::vector<std::string>& getPanelRow() const { return panelRow; }
    [[nodiscard]] engine::Label* getTitleLabel() const { return titleLabel.get(); }
    [[nodiscard]] engine::Label* getSecondLine() const { return secondLine.get(); }
    // Values of best score, best combo and fewest misses, and the three medals, in order.
    [[nodiscard]] engine::LabelAtlas* getValue(int i) const { return values[static_cast<std::size_t>(i)].get(); }
    [[nodiscard]] engine::LabelAtlas* getMedal(int i) const { return medals[static_cast<std::size_t>(i)].get(); }
    [[nodiscard]] engine::Sprite* getMedalCaption() const { return medalCaption.get(); }
    [[nodiscard]] engine::MenuItemSprite* getHelpButton() const { return helpButton.get(); }

private:
    void buildHelpButton();
    void buildPanel();
    float addValueRow(const char* caption, float aboveY, int slot);
    void buildCarousel();
    void showDialog(const char* firstButton, int text, int kind);
    void showDownloadIndicator();
    void startFile(std::size_t field);
    void play();
    void askSongList();
    // Starts finding the sizes of the chosen row's file `field`; awaitSizes acts on them.
    void checkSizesOf(std::size_t field);
    void awaitSizes(float);

    StringTable rows;
    StringTable songTable;
    std::vector<std::string> chosenRow;
    std::vector<std::string> panelRow;
    int pendingAction = kNoAction;
    int stage = kMusicStage;
    bool askingSongList = false;
    std::shared_ptr<const SongDownloader::SizeCheck> sizeCheck;
    std::size_t sizeCheckField = 0;  // the chosen row's field whose sizes sizeCheck finds
    engine::RefPtr<Loading> downloadLoading;
    engine::RefPtr<MyDialog> dialog;
    engine::RefPtr<SongList> songList;
    engine::RefPtr<engine::Menu> helpMenu;
    engine::RefPtr<engine::MenuItemSprite> helpButton;
    engine::RefPtr<engine::Label> titleLabel;
    engine::RefPtr<engine::Label> secondLine;
    std::vector<engine::RefPtr<engine::LabelAtlas>> values;
    engine::RefPtr<engine::Sprite> medalCaption;
    std::vector<engine::RefPtr<engine::LabelAtlas>> medals;

protected:
    friend struct engine::RefFactory;
    ChooseSongScene() = default;
};
