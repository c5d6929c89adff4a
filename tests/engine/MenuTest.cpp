// Menus and menu items: which touches a menu claims, the selected look under the finger,
// activation on release, priority against the game's own handlers, layout, and items made
// from nodes and from picture files.

#include <functional>

#include "InputTestFixture.h"
#include "PlatformTestUtil.h"
#include "engine/core/Touch.h"
#include "engine/graphics/Image.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"

using engine::makeRef;
using engine::Menu;
using engine::MenuItem;
using engine::MenuItemImage;
using engine::MenuItemSprite;
using engine::Node;
using engine::Ref;
using engine::RefPtr;
using engine::Touch;
using engine::Vec2;

namespace {

// A priority-0 swallowing handler, as the game's own touch widgets register; claims all.
class Catcher : public Ref, public engine::TargetedTouchDelegate {
public:
    Ref* touchOwner() override { return this; }
    bool onTouchBegan(Touch*) override { ++began; return true; }
    int began = 0;

protected:
    friend struct engine::RefFactory;
    Catcher() = default;
};

RefPtr<Node> image(float w, float h) {
    auto n = Node::create();
    n->setContentSize({w, h});
    return n;
}

class MenuTouches : public inputtest::InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        a = button(1, {200, 200});
        b = button(2, {400, 200});
        menu = Menu::create({a, b});
        menu->setPosition(0, 0);
        scene()->addChild(menu);
        catcher = makeRef<Catcher>();
        touches()->addTargetedDelegate(catcher.get(), 0, true);  // registered after the menu
    }

    // A 100 × 40 button centred on `pos` whose callback records the sender.
    RefPtr<MenuItemSprite> button(int tag, Vec2 pos) {
        auto item = MenuItemSprite::create(image(100, 40), image(100, 40), [this](Ref* sender) { senders.push_back(sender); });
        item->setTag(tag);
        item->setPosition(pos);
        return item;
    }

    RefPtr<MenuItemSprite> a, b;
    RefPtr<Menu> menu;
    RefPtr<Catcher> catcher;
    std::vector<Ref*> senders;
};

TEST_F(MenuTouches, TapOnAnItemCallsItsCallbackWithTheItemAsSenderBeforeHandlersAtZero) {
    tap({240, 215});  // inside a's 150..250 × 180..220
    ASSERT_EQ(senders, std::vector<Ref*>{a.get()});
    EXPECT_EQ(static_cast<MenuItem*>(senders[0])->getTag(), 1);
    EXPECT_EQ(catcher->began, 0) << "the menu swallowed the touch";

    tap({300, 200});  // between the items: the menu claims nothing
    EXPECT_EQ(senders.size(), 1u);
    EXPECT_EQ(catcher->began, 1);

    tap({350, 180});  // b's corner: edges belong to the item
    EXPECT_EQ(senders, (std::vector<Ref*>{a.get(), b.get()}));
}

TEST_F(MenuTouches, NothingIsClaimedOnADisabledOrHiddenItemOrMenu) {
    struct Case { const char* name; std::function<void()> apply; };
    RefPtr<Node> holder = Node::create();
    const Case cases[] = {
        {"disabled item", [&] { a->setEnabled(false); }},
        {"hidden item", [&] { a->setVisible(false); }},
        {"disabled menu", [&] { menu->setEnabled(false); }},
        {"hidden menu", [&] { menu->setVisible(false); }},
        {"hidden parent", [&] {
             menu->removeFromParent();
             holder->addChild(menu);
             scene()->addChild(holder);
             holder->setVisible(false);
         }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        senders.clear();
        catcher->began = 0;
        k.apply();
        tap({200, 200});
        EXPECT_TRUE(senders.empty());
        EXPECT_EQ(catcher->began, 1);
        EXPECT_FALSE(a->isSelected());
        // Undo for the next case.
        a->setEnabled(true);
        a->setVisible(true);
        menu->setEnabled(true);
        menu->setVisible(true);
        holder->setVisible(true);
        tap({200, 200});
        EXPECT_EQ(senders.size(), 1u) << "restored menu works again";
    }
}

TEST_F(MenuTouches, TheSelectedLookFollowsTheFingerAndReleaseActivatesTheItemUnderIt) {
    press({200, 200});
    EXPECT_TRUE(a->isSelected());
    EXPECT_TRUE(a->getSelectedImage()->isVisible());
    EXPECT_FALSE(a->getNormalImage()->isVisible());
    move({400, 200});
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(a->getNormalImage()->isVisible());
    EXPECT_TRUE(b->isSelected());
    EXPECT_EQ(menu->getSelectedItem(), b.get());
    move({300, 300});
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(menu->getSelectedItem(), nullptr);
    release({300, 300});
    EXPECT_TRUE(senders.empty()) << "released off every item";

    press({200, 200});
    move({390, 200});
    release({390, 200});
    EXPECT_EQ(senders, std::vector<Ref*>{b.get()});
    EXPECT_FALSE(b->isSelected());

    senders.clear();
    press({200, 200});
    cancel({200, 200});
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(senders.empty());
    EXPECT_EQ(catcher->began, 0);
}

TEST_F(MenuTouches, AMenuFollowsOneFingerAtATime) {
    press({200, 200}, 1);
    press({400, 200}, 2);  // not claimed by the busy menu: goes on to the handler at 0
    EXPECT_EQ(catcher->began, 1);
    release({400, 200}, 2);
    release({200, 200}, 1);
    EXPECT_EQ(senders, std::vector<Ref*>{a.get()});
}

TEST_F(MenuTouches, CallbackMayRemoveTheMenuAndTheMenuLeavingUnselects) {
    bool gone = false;
    struct Probe : Ref { bool* flag; explicit Probe(bool* f) : flag(f) {} ~Probe() override { *flag = true; }

    protected:
        friend struct engine::RefFactory;
        Probe() = default;
    };
    a->setUserObject(makeRef<Probe>(&gone));
    a->setCallback([&](Ref* sender) {
        senders.push_back(sender);
        menu->removeFromParent();
        menu = nullptr;
        a = nullptr;  // the item's last owners are the menu and the running activation
    });
    tap({200, 200});
    EXPECT_EQ(senders.size(), 1u);
    EXPECT_TRUE(gone);

    // A menu that leaves the screen while a finger is on an item unselects it and never activates.
    auto other = button(3, {600, 100});
    auto second = Menu::create({other});
    second->setPosition(0, 0);
    scene()->addChild(second);
    press({600, 100});
    EXPECT_TRUE(other->isSelected());
    second->removeFromParent();
    EXPECT_FALSE(other->isSelected());
    release({600, 100});
    EXPECT_EQ(senders.size(), 1u);
}

TEST_F(MenuTouches, DefaultPositionIsTheWindowCentreAndItemScaleShrinksTheTouchArea) {
    auto centred = button(4, {0, 0});
    centred->setScale(0.5f);
    auto m = Menu::create({centred});
    EXPECT_EQ(m->getPosition(), Vec2(400, 240));
    scene()->addChild(m);
    EXPECT_EQ(centred->rect(), engine::Rect(-25, -10, 50, 20));
    tap({440, 240});  // inside the unscaled box only
    EXPECT_TRUE(senders.empty());
    tap({420, 245});
    EXPECT_EQ(senders, std::vector<Ref*>{centred.get()});
}

using MenuLayout = EngineTestFixture;

TEST_F(MenuLayout, AlignsItemsInAColumnOrARowAroundTheMenuOrigin) {
    auto item = [](float w, float h) {
        auto i = MenuItem::create();
        i->setContentSize({w, h});
        return i;
    };
    auto tall = item(10, 40), small = item(30, 20), scaled = item(10, 20);
    scaled->setScale(2.f);  // counts as 20 × 40
    auto m = Menu::create({tall, small, scaled});
    m->alignItemsVertically(5);  // total 40 + 5 + 20 + 5 + 40 = 110
    EXPECT_EQ(tall->getPosition(), Vec2(0, 35));
    EXPECT_EQ(small->getPosition(), Vec2(0, 0));
    EXPECT_EQ(scaled->getPosition(), Vec2(0, -35));
    m->alignItemsHorizontally(10);  // total 10 + 10 + 30 + 10 + 20 = 80
    EXPECT_EQ(tall->getPosition(), Vec2(-35, 0));
    EXPECT_EQ(small->getPosition(), Vec2(-5, 0));
    EXPECT_EQ(scaled->getPosition(), Vec2(30, 0));
}

using MenuItems = EngineTestFixture;

TEST_F(MenuItems, SpriteItemTakesItsNormalImageSizeAndShowsOneImagePerState) {
    auto normal = image(50, 30), pressed = image(50, 30), disabled = image(50, 30);
    // The pressed look of the game's standard button: 1.2 × the picture, centred on it.
    pressed->setScale(1.2f);
    pressed->setPosition(-5, -3);
    auto item = MenuItemSprite::create(normal, pressed, disabled, nullptr);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->getContentSize(), engine::Size(50, 30));
    EXPECT_EQ(item->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(pressed->getAnchorPoint(), Vec2(0, 0));
    const engine::Rect grown = pressed->boundingBox();
    EXPECT_NEAR(grown.getMidX(), 25, 1e-4);
    EXPECT_NEAR(grown.getMidY(), 15, 1e-4);

    auto shown = [&] { return std::vector<bool>{normal->isVisible(), pressed->isVisible(), disabled->isVisible()}; };
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    item->selected();
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    item->unselected();
    item->setEnabled(false);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
    item->setDisabledImage(nullptr);
    EXPECT_TRUE(normal->isVisible()) << "no disabled image: the normal one";
    EXPECT_EQ(disabled->getParent(), nullptr);

    auto larger = image(80, 60);
    item->setNormalImage(larger);
    EXPECT_EQ(item->getContentSize(), engine::Size(80, 60));
    EXPECT_EQ(normal->getParent(), nullptr);

    EXPECT_FALSE(MenuItemSprite::create(nullptr, pressed, nullptr));

    auto m = Menu::create();
    m->addChild(Node::create());
    EXPECT_EQ(m->getChildrenCount(), 0u);
    EXPECT_TRUE(logContains("only menu items"));
}

TEST_F(MenuItems, ImageItemLoadsItsPicturesOrIsNullWithALogLine) {
    TempFolder dir;
    engine::Image picture;
    picture.initWithPixels(30, 20, std::vector<uint8_t>(30 * 20 * 4, 200));
    ASSERT_TRUE(picture.saveToPng(dir / "button.png"));

    int calls = 0;
    auto item = MenuItemImage::create(dir / "button.png", dir / "button.png", [&](Ref*) { ++calls; });
    ASSERT_TRUE(item);
    EXPECT_EQ(item->getContentSize(), engine::Size(30, 20));
    ASSERT_NE(item->getSelectedImage(), nullptr);
    EXPECT_NE(item->getSelectedImage(), item->getNormalImage());
    item->activate();
    item->setEnabled(false);
    item->activate();
    EXPECT_EQ(calls, 1) << "a disabled item does not call back";

    EXPECT_FALSE(MenuItemImage::create(dir / "missing.png", dir / "button.png", nullptr));
    EXPECT_TRUE(logContains("missing.png"));
    EXPECT_FALSE(MenuItemImage::create(dir / "button.png", dir / "button.png", dir / "gone.png", nullptr));
    EXPECT_TRUE(logContains("gone.png"));
}

}  // namespace
