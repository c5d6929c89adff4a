// The text lookup, the shared transfer share handle and the download record.

#include <gtest/gtest.h>

#include <curl/curl.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ground/GlobalData.h"
#include "net/DownloadBean.h"
#include "support/GameTestFixture.h"

class GlobalDataTest : public GameTestFixture {};

TEST_F(GlobalDataTest, TextLookupShowsFieldOneOrAnEmptyTextAndNeverReadsPastTheTable) {
    GlobalData::zh_cn = {{"0", "score"}, {"1"}, {"2", "second", "extra"}, {}};
    struct Case {
        int index;
        const char* expected;
    };
    const Case cases[] = {
        {0, "score"}, {1, ""}, {2, "second"}, {3, ""}, {4, ""}, {30, ""}, {-1, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(GlobalData::text(c.index), c.expected) << "text " << c.index;

    GlobalData::zh_cn.clear();
    EXPECT_EQ(GlobalData::text(0), "") << "before the system texts arrive";
}

TEST_F(GlobalDataTest, AppendedAnswersLeaveTheNumbersPointingIntoTheFirstSet) {
    for (int i = 0; i < 31; ++i) GlobalData::zh_cn.push_back({std::to_string(i), "first " + std::to_string(i)});
    for (int i = 0; i < 31; ++i) GlobalData::zh_cn.push_back({std::to_string(i), "second " + std::to_string(i)});
    EXPECT_EQ(GlobalData::text(30), "first 30");
    EXPECT_EQ(GlobalData::text(14), "first 14");
}

TEST_F(GlobalDataTest, DownloadsShareOneHandleEvenWhenTheirFirstUseOverlaps) {
    void* previous = GlobalData::share_handle;
    GlobalData::share_handle = nullptr;

    constexpr int kDownloads = 8;
    std::vector<CURL*> transfers;
    for (int i = 0; i < kDownloads; ++i) transfers.push_back(curl_easy_init());
    std::vector<std::thread> threads;
    for (CURL* transfer : transfers) threads.emplace_back([transfer] { GlobalData::setShareHandle(transfer); });
    for (std::thread& thread : threads) thread.join();
    void* shared = GlobalData::share_handle;
    ASSERT_NE(shared, nullptr);

    GlobalData::setShareHandle(transfers.front());
    EXPECT_EQ(GlobalData::share_handle, shared) << "a later download made a second handle";
    EXPECT_FALSE(logContains("createDnsShare")) << "the share could not be configured";

    for (CURL* transfer : transfers) curl_easy_cleanup(transfer);
    curl_share_cleanup(static_cast<CURLSH*>(shared));
    GlobalData::share_handle = previous;
}

TEST_F(GlobalDataTest, ANullTransferIsLoggedAndIgnored) {
    GlobalData::setShareHandle(nullptr);
    EXPECT_TRUE(logContains("setShareHandle: no transfer handle"));
}

TEST_F(GlobalDataTest, DownloadRecordIsOneInstanceAndRefusesNamesThatDoNotFit) {
    DownloadBean* bean = DownloadBean::shareBean();
    EXPECT_EQ(DownloadBean::shareBean(), bean);

    const std::string longest(DownloadBean::kNameSize - 1, 'a');
    EXPECT_TRUE(bean->setName(longest));
    EXPECT_EQ(std::string(bean->getName()), longest);

    EXPECT_FALSE(bean->setName(std::string(DownloadBean::kNameSize, 'b')));
    EXPECT_STREQ(bean->getName(), "") << "a refused name must not leave a cut-off one behind";
    EXPECT_TRUE(logContains("does not fit"));

    EXPECT_TRUE(bean->setName("song.mp3"));
    EXPECT_STREQ(bean->getName(), "song.mp3");
}
