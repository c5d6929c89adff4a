#pragma once
// The steps the screenshot tools take against a running game server, on the render thread:
// frames with the answers of their requests delivered, the game's own requests sent and
// awaited, players registered as the main menu registers them, taps on nodes. Every wait
// ends after kGuard at the latest, so a server that does not answer fails the tool instead
// of hanging it.

#include <chrono>
#include <functional>
#include <string>

namespace engine {
class Node;
}

namespace serversteps {

constexpr auto kGuard = std::chrono::seconds(30);

// A folder of the run's own under /tmp, made the settings' cache and data folders, so the
// players' keys and the downloads never reach the user's own; removed when it goes.
class RunFolder {
public:
    explicit RunFolder(const std::string& tool);
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    // False when the folder could not be made (the settings are left as they were).
    [[nodiscard]] bool ready() const { return !path_.empty(); }

private:
    std::string path_;
};

// Runs a frame, then waits as the fixed-step headless host does: until every request sent so
// far has its answer and every song download has ended or waits for the screen, so the next
// frame delivers them. The same steps then take the same frames on every run, however busy
// the machine (a picture's blinking buttons stand at the same phase).
void frameAndAnswers();
// Runs frames (answers delivered) until `done` holds or kGuard has passed; whether it holds.
bool runUntil(const std::function<bool()>& done);
// Runs `count` frames, answers delivered as they come.
void settle(int count);
// Sends the request the catalogue prepared last and waits for its answer; true when it came
// and succeeded.
bool send();
// The probe, then the display texts, as the start-up chain asks for them.
bool loadTexts();
// Registers host id `hostId` as the main menu does: the key the answer issues becomes the one
// the player's own later calls carry. `avatarUrl` is the picture the host hands out ("" for
// the server's own). The player's game id, or "" when the registration failed.
std::string registerPlayer(int hostId, const std::string& nickname, const std::string& avatarUrl = "");
// The running scene's first child (the screen's layer), or null.
engine::Node* runningLayer();
// One tap at the centre of `node`.
void tapNode(const engine::Node& node);

}  // namespace serversteps
