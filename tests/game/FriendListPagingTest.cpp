// The friend list's load-more against a local server that answers the rows of the ids it is
// sent: each page asks the five friends after those shown, a page is counted only once its
// answer has arrived, and a failed page is asked again, so no friend is listed twice or lost.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/HttpClient.h"
#include "engine/platform/Settings.h"
#include "friends/FriendInfo.h"
#include "friends/FriendListScene.h"
#include "ground/GameApp.h"
#include "ground/GlobalData.h"
#include "ground/SceneId.h"
#include "net/MyHttpUtils.h"
#include "support/GameTestFixture.h"
#include "support/LocalHttpServer.h"
#include "ui/Loading.h"

using testsupport::LocalHttpServer;
using testsupport::RecordedRequest;
using testsupport::Reply;

namespace {

constexpr int kFirstHostId = 101;
constexpr int kFriends = 12;
// Two seconds of frames: far more than the answer's at least 0.2 s wait before the screen takes it.
constexpr int kFramesToTakeAnAnswer = 120;

// A friend row as the server gives it: game id, host id, nickname, avatar, total, today.
std::vector<std::string> friendRow(const std::string& hostId) {
    return {std::to_string(std::stoi(hostId) + 1000), hostId, "F" + hostId, "", "10", "0"};
}

}  // namespace

class FriendListPagingTest : public GameTestFixture {
protected:
    void SetUp() override {
        GameTestFixture::SetUp();
        for (int i = 0; i <= 47; ++i) GlobalData::zh_cn.push_back({std::to_string(i), "text " + std::to_string(i)});
        GlobalData::emptyStr = "\n";  // the tail, as the start-up probe learns it
        server = std::make_unique<LocalHttpServer>([this](const RecordedRequest& request) { return serve(request); });
        engine::Settings::instance().setServerBase(server->url(""));
        for (int i = 0; i < kFriends; ++i)
            FriendInfo::friendsInGame.push_back({std::to_string(kFirstHostId + i), "F", "", FriendInfo::kPlays});
        // As the hub leaves it: the first page fetched.
        for (int i = 0; i < static_cast<int>(FriendInfo::kPageSize); ++i)
            MyHttpUtils::friendListDatas.push_back(friendRow(std::to_string(kFirstHostId + i)));
        FriendListScene::pageNumber = 1;
        GameApp::ChangeScene(SceneId::kFriendList, {});
        frames(2);
        screen = dynamic_cast<FriendListScene*>(runningLayer());
        ASSERT_NE(screen, nullptr);
    }

    // The rows of the ids in the request's friend_ids field; a 500 while `failing`.
    Reply serve(const RecordedRequest& request) {
        if (failing) return Reply::answer(500, "storage failure\n");
        std::string body = "\xEF\xBB\xBF";
        for (const std::string& id : askedIds(request)) {
            if (body.size() > 3) body += "#";
            for (const std::string& field : friendRow(id)) body += field + "|";
            body.pop_back();
        }
        return Reply::answer(200, body + "\n");
    }
    static std::vector<std::string> askedIds(const RecordedRequest& request) {
        const std::string name = "friend_ids=";
        const size_t start = request.body.find(name) + name.size();
        std::string ids = request.body.substr(start, request.body.find('&', start) - start);
        for (size_t bar = ids.find("%7C"); bar != std::string::npos; bar = ids.find("%7C", bar + 1))
            ids.replace(bar, 3, "|");
        return MyHttpUtils::split(ids, "|");
    }

    // Presses load-more, waits for the server to be asked and for the screen to take the
    // answer; returns the ids the page asked for.
    std::vector<std::string> loadMore() {
        const size_t before = server->requestCount();
        screen->loadmoreCallback();
        EXPECT_TRUE(server->waitForRequests(before + 1));
        // Each frame follows the end of the transfer in flight, as the headless host's do, so
        // the answer is delivered in the next frame and taken in the one after.
        for (int frame = 0; frame < kFramesToTakeAnAnswer && screen->getLoading()->isVisible(); ++frame) {
            engine::HttpClient::instance().waitUntilIdle();
            frames(1);
        }
        EXPECT_FALSE(screen->getLoading()->isVisible()) << "the answer was never taken";
        return askedIds(server->requests().back());
    }
    std::vector<std::string> shownHostIds() const {
        std::vector<std::string> ids;
        for (const auto& row : screen->getShownRows()) ids.push_back(row.at(1));
        return ids;
    }
    static std::vector<std::string> hostIds(int first, int count) {
        std::vector<std::string> ids;
        for (int i = 0; i < count; ++i) ids.push_back(std::to_string(first + i));
        return ids;
    }

    std::unique_ptr<LocalHttpServer> server;
    bool failing = false;
    FriendListScene* screen = nullptr;
};

TEST_F(FriendListPagingTest, EachPageAsksTheFiveFriendsAfterThoseShownUntilTheLast) {
    EXPECT_EQ(loadMore(), hostIds(106, 5));
    EXPECT_EQ(FriendListScene::pageNumber, 2);
    EXPECT_EQ(shownHostIds(), hostIds(101, 10));
    EXPECT_EQ(loadMore(), hostIds(111, 2)) << "the last page holds the two friends left";
    EXPECT_EQ(FriendListScene::pageNumber, 3);
    EXPECT_EQ(shownHostIds(), hostIds(101, kFriends));
}

TEST_F(FriendListPagingTest, AFailedPageIsNotCountedAndIsAskedAgain) {
    failing = true;
    EXPECT_EQ(loadMore(), hostIds(106, 5));
    EXPECT_EQ(FriendListScene::pageNumber, 1) << "a page counts once its answer has arrived";
    EXPECT_NE(screen->getDialog(), nullptr) << "the failure offers a retry";
    failing = false;
    EXPECT_EQ(loadMore(), hostIds(106, 5));
    EXPECT_EQ(FriendListScene::pageNumber, 2);
    EXPECT_EQ(shownHostIds(), hostIds(101, 10));
}
