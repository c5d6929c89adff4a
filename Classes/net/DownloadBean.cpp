#include "net/DownloadBean.h"

#include <cstring>

#include "engine/base/Log.h"

DownloadBean* DownloadBean::shareBean() {
    // Trivially destructible, so a download thread still running at exit never sees it die.
    static DownloadBean bean;
    return &bean;
}

bool DownloadBean::setName(const std::string& fileName) {
    if (fileName.size() >= kNameSize) {
        engine::log("DownloadBean: file name of %zu bytes does not fit in %zu", fileName.size(), kNameSize);
        name[0] = '\0';
        return false;
    }
    std::memcpy(name, fileName.c_str(), fileName.size() + 1);
    return true;
}
