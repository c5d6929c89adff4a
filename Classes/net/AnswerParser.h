#pragma once
// Turns the body of a game server answer into rows of the process-wide tables (MyHttpUtils'
// tables, UserInfo::userInfo, GlobalData::zh_cn, the probe text GlobalData::emptyStr), by the
// number of the call it answers. Tables are only ever appended to; emptying one is the
// sender's choice. Stateless apart from those tables; render thread only.
//
// Grammar: three leading bytes carrying no data, then records at "#", fields at "|".
// Short rows: every row appended to a table is padded with empty fields to the number of
// columns screens read from that table (columnCount), so no screen ever indexes past a row.
// Limits: an answer over kMaxAnswerBytes, or with more than kMaxAnswerRows records, is
// refused whole (logged, no table changed), so an answer costs memory in proportion to what
// a real one needs. Numbers: a field that screens show or compute with and that is outside
// its range (AnswerRanges) makes the whole answer a failure too (logged, no table changed).

#include <cstddef>
#include <string>
#include <vector>

#include "ground/StringTable.h"

class AnswerParser {
public:
    AnswerParser() = delete;

    static constexpr size_t kPrefixBytes = 3;
    static constexpr size_t kProbeHeaderBytes = 14;
    // Rank rows carry id, nickname, score and rank; the own-row flag is added behind them.
    static constexpr size_t kRankDataColumns = 4;

    // A real answer is a few kilobytes: the longest, a friend list, about 2000 rows.
    static constexpr size_t kMaxAnswerBytes = 1024 * 1024;
    static constexpr size_t kMaxAnswerRows = 10000;

    // Parses the answer `body` to call `api` into its table (see the class comment). An api
    // without a parse step changes nothing. False (logged, nothing changed) for an answer
    // over a limit or with a number out of its range.
    static bool parse(int api, const std::vector<char>& body);

    // The body less its first three bytes ("" when it has no more).
    static std::string answerText(const std::vector<char>& body);
    // The rows of `text`: records at "#", fields at "|", each padded to `columns` fields.
    static StringTable rows(const std::string& text, size_t columns);
    // How many columns every row of the table filled by `api` has at least (0: not parsed).
    static size_t columnCount(int api);

private:
    static bool withinLimits(int api, const std::string& text, size_t bodyBytes);
    static void learnProbeText(const std::string& text);
    static void cutProbeText(std::string& text);
    static StringTable rankRows(const std::string& text);
    // False (logged) when a row holds a number outside its range (AnswerRanges).
    static bool numbersInRange(int api, const StringTable& incoming);
    static StringTable* tableFor(int api);
};
