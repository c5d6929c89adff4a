#pragma once
// When a host's --play enters its song: at once without a game server; with one, as soon as
// the main menu's start-up chain has registered the player, so that the grade the game sends
// is that player's (the server refuses a grade without one). Both hosts ask it before every
// frame. Plain value.

#include <optional>
#include <string>

class SongStart {
public:
    // `dataFile` is the packaged song's game data file name; none when the host plays no song.
    explicit SongStart(std::optional<std::string> dataFile);

    // Enters the song when it is due and not entered yet; false with `refusal` set when the
    // play screen refused it.
    bool enterWhenDue(std::string& refusal);

private:
    std::optional<std::string> dataFile_;
    bool waitForPlayer_;
    bool tried_ = false;
};
