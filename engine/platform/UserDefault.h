#pragma once
// Small persisted key/value store in the data folder (file kFileName). Values are kept as
// text; the typed getters parse them and return the default for a missing key or a value
// that does not parse. A setter that changes a value writes the whole file at once, atomically
// (FileUtils::writeFileAtomically). A damaged or half-written file reads as empty (logged) and
// is replaced whole by the next write. Render thread only.
//
// File format (UTF-8 or any bytes; keys and values escaped so every string round-trips):
//   vonaro-user-defaults 1
//   <key>\t<value>            one line per entry, sorted by key
//   end <entries> <fnv1a-32 of the entry lines, 8 hex digits>
// Escapes inside keys and values: \\ \t \n \r \0.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace engine {

class UserDefault {
public:
    static constexpr const char* kFileName = "UserDefault.txt";

    static UserDefault& instance();

    [[nodiscard]] bool getBoolForKey(const std::string& key, bool defaultValue = false);
    [[nodiscard]] int getIntegerForKey(const std::string& key, int defaultValue = 0);
    [[nodiscard]] float getFloatForKey(const std::string& key, float defaultValue = 0.f);
    [[nodiscard]] std::string getStringForKey(const std::string& key,
                                              const std::string& defaultValue = {});

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setStringForKey(const std::string& key, const std::string& value);

    // Writes the values if a change has not reached the file yet; true when the file is current.
    bool flush();
    // The file in the current data folder.
    [[nodiscard]] std::string filePath() const;

    // Text form of the store, and its parser (nullopt with a reason for a damaged text).
    static std::string serialize(const std::map<std::string, std::string>& values);
    static std::optional<std::map<std::string, std::string>> parse(const std::string& text,
                                                                   std::string* reason);

private:
    UserDefault() = default;
    // Loads the file when nothing is loaded yet or the data folder has changed since.
    void ensureLoaded();
    std::optional<std::string> find(const std::string& key);
    void store(const std::string& key, const std::string& value);

    std::map<std::string, std::string> values_;
    std::optional<std::string> loadedFrom_;
    bool dirty_ = false;
};

}  // namespace engine
