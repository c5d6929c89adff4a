// The ownership rules the compiler holds: Ref objects are made through create/makeRef only,
// a raw pointer becomes a RefPtr only when written out, and a RefPtr never turns back into a
// raw pointer by itself.

#include <gtest/gtest.h>

#include <type_traits>

#include "engine/actions/Sequence.h"
#include "engine/base/Ref.h"
#include "engine/core/Touch.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/HttpRequest.h"
#include "friends/FriendInfoListScene.h"
#include "friends/FriendInviteInside.h"
#include "friends/FriendListScene.h"
#include "friends/FriendMain.h"
#include "friends/FriendRecommand.h"
#include "replay/ReplayFinger.h"

namespace {

using engine::RefPtr;

template <class T>
constexpr bool madeOnlyThroughTheFactory = !std::is_default_constructible_v<T> && !std::is_copy_constructible_v<T>;

static_assert(madeOnlyThroughTheFactory<engine::Node>, "no stack or member Node");
static_assert(madeOnlyThroughTheFactory<engine::Sprite>);
static_assert(madeOnlyThroughTheFactory<engine::Layer>);
static_assert(madeOnlyThroughTheFactory<engine::Scene>);
static_assert(madeOnlyThroughTheFactory<engine::HttpRequest>);
static_assert(!std::is_constructible_v<engine::Touch, int>, "a Touch too is made through makeRef");
// The game's screens and nodes follow the same rule.
static_assert(madeOnlyThroughTheFactory<FriendMain>);
static_assert(madeOnlyThroughTheFactory<FriendListScene>);
static_assert(madeOnlyThroughTheFactory<FriendInfoListScene>);
static_assert(madeOnlyThroughTheFactory<FriendInviteInside>);
static_assert(madeOnlyThroughTheFactory<FriendRecommand>);
static_assert(madeOnlyThroughTheFactory<ReplayFinger>);

static_assert(std::is_constructible_v<RefPtr<engine::Node>, engine::Node*>, "written out, a raw pointer is taken");
static_assert(!std::is_convertible_v<engine::Node*, RefPtr<engine::Node>>, "but never silently");
static_assert(!std::is_convertible_v<RefPtr<engine::Node>, engine::Node*>, "get() is the only way back");
static_assert(std::is_convertible_v<RefPtr<engine::Sprite>, RefPtr<engine::Node>>, "derived to base stays implicit");
static_assert(!std::is_convertible_v<RefPtr<engine::Node>, RefPtr<engine::Sprite>>, "base to derived needs refCast");

TEST(Ownership, AnObjectMadeByMakeRefBelongsToItsFirstHolder) {
    const RefPtr<engine::Node> node = engine::makeRef<engine::Node>();
    EXPECT_EQ(node->referenceCount(), 1);
    const RefPtr<engine::Node> second(node.get());
    EXPECT_EQ(node->referenceCount(), 2);
    EXPECT_TRUE(second == node);
    EXPECT_TRUE(engine::refCast<engine::Sprite>(node) == nullptr);
}

}  // namespace
