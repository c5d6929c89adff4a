/*
 * Holds the shared values, a bounds-checked text lookup and the lazy creation of the one DNS
 * share.
 */
#include "ground/GlobalData.h"

#include <mutex>

#include "engine/base/Log.h"
#include "engine/platform/TransferLibrary.h"

int GlobalData::useSDK = 0;
StringTable GlobalData::zh_cn;
std::string GlobalData::emptyStr;
void* GlobalData::share_handle = nullptr;

const char countDowns[4][20] = {"count_down_3.png", "count_down_2.png", "count_down_1.png",
                                "count_down_go.png"};
const char audios[2][100] = {"", "normal-slidertick.wav"};

namespace {
constexpr size_t kTextField = 1;
}

const std::string& GlobalData::text(int index) {
    // Static because text returns a reference, which must outlive the call when there is no row or
    // field to refer to.
    static const std::string empty;
    if (index < 0 || static_cast<size_t>(index) >= zh_cn.size()) return empty;
    const auto& row = zh_cn[static_cast<size_t>(index)];
    return row.size() > kTextField ? row[kTextField] : empty;
}

void GlobalData::setShareHandle(void* transfer) {
    if (!transfer) {
        engine::log("GlobalData::setShareHandle: no transfer handle");
        return;
    }
    // Download threads only; the render thread never waits on this lock.
    static std::mutex creation;
    // The handle is copied out under the lock and attached after it is released, so downloads wait
    // for each other only around creation. If creation gives null, nothing is attached and the
    // next call tries again.
    void* share = nullptr;
    {
        std::lock_guard<std::mutex> lock(creation);
        if (!share_handle) share_handle = engine::createDnsShare();
        share = share_handle;
    }
    if (share) engine::attachDnsShare(transfer, share, kDnsCacheTimeoutSeconds);
}
