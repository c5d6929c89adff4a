#pragma once
// The result of one game: the six-number record the result panel shows and the server
// receives, whether the song was finished, and how many notes counted. One text form,
// "score=N max_combo=N misses=N medals=G,C,H win=0|1 notes=N", is written to the log and by
// the headless host, and read back by whoever checks a run.

#include <optional>
#include <string>

struct ResultRecord {
    int score = 0;       // truncated toward zero
    int maxCombo = 0;
    int misses = 0;      // misses plus order errors
    int gradeMedal = 0;  // levels 0 to 2, 3 for no medal
    int comboMedal = 0;
    int hitMedal = 0;

    bool operator==(const ResultRecord& other) const {
        return score == other.score && maxCombo == other.maxCombo && misses == other.misses &&
               gradeMedal == other.gradeMedal && comboMedal == other.comboMedal && hitMedal == other.hitMedal;
    }
    bool operator!=(const ResultRecord& other) const { return !(*this == other); }

    // The record's part of the text form: "score=N max_combo=N misses=N medals=G,C,H".
    [[nodiscard]] std::string describe() const;
};

struct PlayResult {
    ResultRecord record;
    bool win = false;
    int notes = 0;  // the note count the ratios were taken against

    // The text form above.
    [[nodiscard]] std::string describe() const;
    // Reads the text form, the whole text and nothing more; none when it does not match.
    static std::optional<PlayResult> parse(const std::string& text);
};
