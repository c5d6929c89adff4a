#pragma once
// Shared by the note tests: a play-screen stand-in that records what notes report and
// applies the play screen's order rule, a catch-all touch handler asked after every note,
// and a fixture that runs the stand-in as the screen.

#include <algorithm>
#include <type_traits>
#include <vector>

#include "engine/director/Director.h"
#include "engine/core/TouchDelegate.h"
#include "engine/core/TouchDispatcher.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"
#include "notes/BubbleBase.h"
#include "notes/LiveNoteSource.h"
#include "notes/NoteHost.h"
#include "notes/Spiner.h"
#include "support/GameTestFixture.h"

struct NoteReport {
    int id;
    HitResult result;
    float ratio;
};

struct NoteDismissal {
    std::vector<int> noteIds;
    std::vector<engine::Rect> rects;
    int kind;
};

class RecordingHost : public engine::Node, public NoteHost, public LiveNoteSource {
public:
    static engine::RefPtr<RecordingHost> create() { return engine::makeRef<RecordingHost>(); }

    void playEffectSound() override { ++sounds; }
    bool isHitOrderError(int id) override {
        if (id < highestHitId) return true;
        highestHitId = id;
        return false;
    }
    void countCallback(int id, HitResult result, float ratio) override { reports.push_back({id, result, ratio}); }
    void bubbleDismissCallback(BubbleBase* const* notes, int noteCount, const engine::Rect* rects, int rectCount,
                               DismissKind kind) override {
        NoteDismissal d{{}, std::vector<engine::Rect>(rects, rects + rectCount), static_cast<int>(kind)};
        for (int i = 0; i < noteCount; ++i) {
            d.noteIds.push_back(notes[i]->getId());
            liveNotes.erase(std::remove(liveNotes.begin(), liveNotes.end(), notes[i]), liveNotes.end());
        }
        dismissals.push_back(d);
    }
    [[nodiscard]] const std::vector<engine::RefPtr<BubbleBase>>& getLiveNotes() const override { return liveNotes; }
    [[nodiscard]] Spiner* getSpinner() const override { return spinner.get(); }

    [[nodiscard]] const NoteReport* reportOf(int id) const {
        auto it = std::find_if(reports.begin(), reports.end(), [id](const NoteReport& r) { return r.id == id; });
        return it == reports.end() ? nullptr : &*it;
    }

    int sounds = 0;
    int highestHitId = 0;
    std::vector<NoteReport> reports;
    std::vector<NoteDismissal> dismissals;
    // As the play screen keeps them: notes put on the screen until they are dismissed.
    std::vector<engine::RefPtr<BubbleBase>> liveNotes;
    engine::RefPtr<Spiner> spinner;

protected:
    friend struct engine::RefFactory;
    RecordingHost() = default;
};

// Claims every touch that reaches it; registered after the notes' priority, so it only sees
// the touches no note claimed.
class TouchProbe : public engine::Node, public engine::TargetedTouchDelegate {
public:
    engine::Ref* touchOwner() override { return this; }
    bool onTouchBegan(engine::Touch*) override {
        ++began;
        return true;
    }
    int began = 0;

protected:
    friend struct engine::RefFactory;
    TouchProbe() = default;
};

class NoteTest : public GameTestFixture {
protected:
    static constexpr engine::Vec2 kCentre{400.f, 240.f};

    void SetUp() override {
        GameTestFixture::SetUp();
        host = RecordingHost::create();
        runLayer(host);
        probe = engine::makeRef<TouchProbe>();
        dispatcher()->addTargetedDelegate(probe.get(), 1, true);
    }
    void TearDown() override {
        dispatcher()->removeDelegate(probe.get());
        probe = nullptr;
        host = nullptr;
        GameTestFixture::TearDown();
    }

    static engine::TouchDispatcher* dispatcher() { return engine::Director::getInstance()->getTouchDispatcher(); }

    // Puts a freshly created note on the screen at `position`.
    template <class T>
    T* put(const engine::RefPtr<T>& note, engine::Vec2 position = kCentre, int zOrder = 0) {
        EXPECT_TRUE(note);
        if (!note) return nullptr;
        note->setPosition(position);
        host->addChild(note, zOrder);
        if constexpr (std::is_base_of_v<BubbleBase, T>) host->liveNotes.emplace_back(note);
        if constexpr (std::is_base_of_v<Spiner, T>) host->spinner = note;
        return note.get();
    }

    // The miss or error picture a note shows, or null.
    static const engine::Sprite* overlayOf(const engine::Node& note) {
        return dynamic_cast<const engine::Sprite*>(note.getChildByTag(BubbleBase::kOverlayTag));
    }
    static bool showsPicture(const engine::Node& note, const char* picture) {
        const engine::Sprite* overlay = overlayOf(note);
        return overlay && overlay->getTexture() && overlay->getTexture()->name().find(picture) != std::string::npos;
    }
    [[nodiscard]] bool onScreen(const engine::Node* note) const { return note && note->getParent() == host.get(); }

    engine::RefPtr<RecordingHost> host;
    engine::RefPtr<TouchProbe> probe;
};
