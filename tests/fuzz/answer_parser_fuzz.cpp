// Server answer parser: any body for any call number parses without fault into rows that are
// never shorter than the columns screens read, and the state dump of the result is valid JSON
// text (its strings escape whatever the answer held). The first input byte picks the call.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/JsonWriter.h"
#include "engine/base/Utf8.h"
#include "ground/GlobalData.h"
#include "net/AnswerParser.h"
#include "net/MyHttpUtils.h"
#include "net/UserInfo.h"

namespace {

constexpr int kCalls[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 18, 20, 9};

StringTable* tableOf(int api) {
    switch (api) {
        case 1: return &GlobalData::zh_cn;
        case 2:
        case 3: return &UserInfo::userInfo;
        case 4: return &MyHttpUtils::todayDatas;
        case 5: return &MyHttpUtils::totalDatas;
        case 6: return &MyHttpUtils::songDatas;
        case 7: return &MyHttpUtils::friendListDatas;
        case 8: return &MyHttpUtils::friendRecommandDatas;
        case 18: return &MyHttpUtils::userSongDatas;
        default: return nullptr;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int api = kCalls[data[0] % (sizeof kCalls / sizeof kCalls[0])];
    const std::vector<char> body(reinterpret_cast<const char*>(data) + 1, reinterpret_cast<const char*>(data) + size);
    for (StringTable* table : {&GlobalData::zh_cn, &UserInfo::userInfo, &MyHttpUtils::todayDatas,
                               &MyHttpUtils::totalDatas, &MyHttpUtils::songDatas, &MyHttpUtils::friendListDatas,
                               &MyHttpUtils::friendRecommandDatas, &MyHttpUtils::userSongDatas})
        table->clear();
    UserInfo::userInfo = {{"7"}};
    const size_t before = api == 2 || api == 3 ? 1 : 0;

    AnswerParser::parse(api, body);

    if (StringTable* table = tableOf(api)) {
        const size_t columns = AnswerParser::columnCount(api);
        for (size_t i = before; i < table->size(); ++i)
            if ((*table)[i].size() < columns) std::abort();
        engine::JsonWriter json;
        json.beginArray();
        for (const auto& row : *table) json.value(row);
        json.endArray();
        if (!engine::isValidUtf8(json.str())) std::abort();
    }
    return 0;
}
