// The display text table: any answer to the texts call fills it so that every text number
// reads a text (empty when absent) without leaving the table.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ground/GlobalData.h"
#include "net/AnswerParser.h"
#include "net/HttpApi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GlobalData::zh_cn.clear();
    GlobalData::emptyStr.clear();
    const std::vector<char> body(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    AnswerParser::parse(static_cast<int>(HttpApi::SysData), body);
    const int rows = static_cast<int>(GlobalData::zh_cn.size());
    size_t total = 0;
    for (int i = -2; i <= rows + 2; ++i) total += GlobalData::text(i).size();
    if (total > size) std::abort();
    return 0;
}
