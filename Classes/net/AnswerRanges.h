#pragma once
// The ranges of the numbers in server answers that screens show or compute with (scores,
// combos, misses, medals, ranks, the total score). A field in its table's list is either
// empty (not sent: short rows are padded, and an empty answer is one row of empty fields) or
// a decimal integer (an optional "-" and digits) within its range; anything else makes the
// whole answer a failed one, so a value that cannot be right never reaches the screen.
// The ranges follow the server's own bounds: a saved score is 0 .. 2^31-1, combo and misses
// at most a song's notes (below 2^31), medals 0 .. 3, "-1" marks "not played"; sums of
// scores (rankings, totals) are 0 .. 2^63-1 and ranks start at 1. Stateless.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class AnswerRanges {
public:
    AnswerRanges() = delete;

    struct Range {
        std::size_t column;
        std::int64_t lowest;
        std::int64_t highest;
        bool notPlayedAllowed;  // "-1" also accepted
        const char* name;       // for the log line
    };

    // The checked columns of the rows of call `api` (empty for a call whose rows carry no
    // checked number).
    static std::vector<Range> of(int api);
    // Why `row` of an answer to `api` cannot be right ("column 5 (best score) holds ..."),
    // or nothing when every checked field is in its range.
    static std::optional<std::string> violation(int api, const std::vector<std::string>& row);
    // The field as an integer; nothing for a text that is no decimal integer or is past int64.
    static std::optional<std::int64_t> integer(const std::string& text);
};
