/*
 * Keeps encoded replays in a folder where the number in a file's name is the only record of its
 * age. A save fixes its folder and limit on the caller's thread, then leaves the encoding, writing
 * and pruning to ReplayStoreWriter. Listing and loading flush that writer before they touch the
 * disk, so they see the saves queued before them.
 */
#include "replay/ReplayStore.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/platform/Settings.h"
#include "engine/platform/UserDefault.h"
#include "replay/ReplayStoreWriter.h"

namespace {

constexpr const char* kExtension = ".replay";
// Must match the "%010lu" in write: a name of another length gives number 0, and filesIn would
// pass over the file.
constexpr size_t kNumberDigits = 10;

std::string currentFolder() { return engine::Settings::instance().dataDir() + ReplayStore::kFolder; }

// The number of a kept file's name, or 0 for a name that is not one of ours.
unsigned long numberOf(const std::filesystem::path& file) {
    const std::string stem = file.stem().string();
    if (file.extension() != kExtension || stem.size() != kNumberDigits ||
        stem.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoul(stem);
}

// The kept files of `folder`, oldest first.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::pair<unsigned long, std::string>> found;
    std::error_code error;
    // A folder that cannot be opened yields the end iterator through `error`, so the result is an
    // empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (const unsigned long number = numberOf(entry.path())) found.emplace_back(number, entry.path().string());
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& [number, path] : found) paths.push_back(std::move(path));
    return paths;
}

// Writes `bytes` as the newest file of `folder`, then removes the oldest beyond `kept`.
void write(const std::string& bytes, const std::string& folder, size_t kept) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::vector<std::string> existing = filesIn(folder);
    // Counts on from the highest number present, so gaps are not filled: after 3, 4 and 7 comes 8.
    const unsigned long next = existing.empty() ? 1 : numberOf(existing.back()) + 1;
    char name[32];
    std::snprintf(name, sizeof name, "%010lu%s", next, kExtension);
    const std::string path = folder + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
        engine::log("ReplayStore: the replay cannot be written to \"%s\"", path.c_str());
        return;
    }
    existing.push_back(path);
    // Reached only after a successful write, so a failed save costs no older replay. With 21 files
    // and `kept` 20, only index 0 goes; with `kept` lowered to 5, indices 0 to 15 go at once.
    for (size_t i = 0; i + kept < existing.size(); ++i) std::filesystem::remove(existing[i], error);
}

}  // namespace

std::vector<std::string> ReplayStore::files() {
    flush();
    return filesIn(currentFolder());
}

void ReplayStore::flush() { ReplayStoreWriter::instance().flush(); }

std::optional<Replay> ReplayStore::load(const std::string& file, std::string& error) {
    flush();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot read the replay file \"" + file + "\"";
        return std::nullopt;
    }
    // One byte past the limit is enough to refuse an oversized file without reading it all.
    std::string bytes(Replay::kMaxBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file shorter than the buffer ends the read early; gcount then gives its true length and
    // the zero padding is cut off.
    bytes.resize(static_cast<size_t>(in.gcount()));
    std::string reason;
    auto replay = Replay::decode(bytes, reason);
    if (!replay) error = "replay \"" + file + "\" refused: " + reason;
    return replay;
}

void ReplayStore::save(const Replay& replay) {
    const int kept = std::clamp(engine::UserDefault::instance().getIntegerForKey(kKeptKey, kDefaultKept), 0, kMaxKept);
    if (kept == 0) return;
    // Replay and folder are captured by value because the task runs after this call has returned.
    ReplayStoreWriter::instance().post([replay, folder = currentFolder(), kept] {
        write(replay.encode(), folder, static_cast<size_t>(kept));
    });
}
