#pragma once
// Decides whether a submitted grade is the result of the replay sent with it. The API
// handler asks it for every grade that carries a replay; ReplaySimulator is the one that
// plays the replay again with the game's own play screen. Called from many request threads
// at once, never while a storage call is under way.

#include <string>
#include <string_view>

namespace vonaro::server {

struct Grade;
struct Song;

struct ReplayVerdict {
    int status = 200;    // 200 when the grade is the replay's result, else the HTTP refusal
    std::string reason;  // one line, when refused

    [[nodiscard]] bool accepted() const { return status == 200; }
};

class ReplayVerifier {
public:
    virtual ~ReplayVerifier() = default;
    // `replayText` is the form field as sent (ReplayText), `song` the catalogue's song of the
    // grade.
    virtual ReplayVerdict verify(std::string_view replayText, const Song& song, const Grade& grade) = 0;
};

}  // namespace vonaro::server
