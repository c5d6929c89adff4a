/*
 * Runs the `songs list`, `songs add` and `songs remove` commands, which read or edit the catalogue
 * files of a content folder. run picks the command, lets ServerOptions find the folder and turns a
 * thrown Failure into one line on stderr and an exit status. add and remove hold a CatalogueLock
 * from their first read of the rows to their last write, so two edits cannot overwrite each
 * other's rows. Song files and rows are written under a temporary name first, then linked or
 * renamed into place. A running server picks up the new rows only when it starts again.
 */
#include "SongCommands.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "AnswerWriter.h"
#include "SongCatalogue.h"
#include "play/GameData.h"

namespace vonaro::server {
namespace {

using Row = SongCatalogue::Row;

// A refusal or failure: its message and exit status.
struct Failure {
    std::string message;
    // 2 is given instead for missing flags, unusable titles, settings that do not parse and
    // unknown commands.
    int status = 1;
};

int report(const Failure& failure) {
    std::fprintf(stderr, "vonaro-server: %s\n", failure.message.c_str());
    return failure.status;
}

std::string fileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool plainFileName(const std::string& name) {
    // Refusing a leading dot rules out ".." and names shaped like writeTemporary's. The allowed
    // characters leave out "/", "#" and "|", so a name stays inside the folder and cannot split a
    // catalogue row.
    if (name.empty() || name.size() > SongCommands::kMaxFileNameBytes || name[0] == '.') return false;
    for (const char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                             c == '-' || c == '_';
        if (!allowed) return false;
    }
    return true;
}

// The file's bytes, refused past `limit` before reading.
std::string readLimited(const std::string& path, long long limit, const char* what) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        throw Failure{std::string(what) + " " + path + " is not a readable file"};
    }
    if (info.st_size > limit) {
        throw Failure{std::string(what) + " " + path + " has " + std::to_string(info.st_size) +
                      " bytes, more than the limit of " + std::to_string(limit)};
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (!in && !in.eof()) throw Failure{std::string(what) + " " + path + " cannot be read"};
    const std::string text = bytes.str();
    // The file can grow between stat and the read, so the bytes actually read are counted again.
    if (static_cast<long long>(text.size()) > limit) {
        throw Failure{std::string(what) + " " + path + " has more than the limit of " + std::to_string(limit) + " bytes"};
    }
    return text;
}

// "mp3" or "wav" by the first bytes (an ID3 tag or an MPEG frame sync; a RIFF WAVE header),
// else empty.
std::string musicKind(const std::string& bytes) {
    // A plain char may be signed, and 0xFF would then compare as -1.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 3 && bytes.compare(0, 3, "ID3") == 0) return "mp3";
    // The sync is eleven set bits, all of the first byte and the top three of the second: FF FB
    // passes, since FB & E0 is E0.
    if (bytes.size() >= 2 && byte(0) == 0xFF && (byte(1) & 0xE0) == 0xE0) return "mp3";
    // Bytes 4 to 7 hold the RIFF size and are not looked at.
    if (bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WAVE") == 0) return "wav";
    return {};
}

void checkMusic(const std::string& path, const std::string& bytes) {
    const std::string kind = musicKind(bytes);
    if (kind.empty()) throw Failure{"music file " + path + " is neither mp3 nor wav (by its first bytes)"};
    // The comparison is case-sensitive: mp3 bytes in "song.MP3" are refused.
    if (!endsWith(fileName(path), "." + kind)) {
        throw Failure{"music file " + path + " holds " + kind + " but is not named ." + kind};
    }
}

// The game's parser and limits, then the server's note ceiling: what the play screen and the
// catalogue would refuse is refused here.
void checkGameData(const std::string& path, const std::string& text) {
    std::string reason;
    if (!GameData::validate(GameData::parse(text), reason)) {
        throw Failure{"game data file \"" + path + "\" is malformed: " + reason};
    }
    if (SongCatalogue::noteCeiling(text) < 0) {
        throw Failure{"game data file \"" + path + "\" is malformed: a section record is not six numbers"};
    }
}

void checkText(const char* flag, const std::string& text, bool mayBeEmpty) {
    // The text goes into a row as it stands, where a "#" or "|" would shift the fields after it.
    // Text that cleanText would change is therefore refused, not silently altered.
    if ((text.empty() && !mayBeEmpty) || text.size() > SongCommands::kMaxTitleBytes || !AnswerWriter::validUtf8(text) ||
        AnswerWriter::cleanText(text) != text) {
        throw Failure{std::string(flag) + " must be " + (mayBeEmpty ? "" : "non-empty ") + "UTF-8 text of at most " +
                          std::to_string(SongCommands::kMaxTitleBytes) + " bytes without \"#\", \"|\" or control characters",
                      2};
    }
}

// Blocks until no other songs command edits the folder's catalogue; released at the end.
class CatalogueLock {
public:
    explicit CatalogueLock(const std::string& folder) {
        // The lock sits on a file of its own because replaceWhole renames a new file over the
        // catalogue: a lock on the catalogue itself would stay with the replaced file, and the
        // next command would lock the new one without waiting.
        const std::string path = folder + "/" + SongCatalogue::kServerFile + ".lock";
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) {
            // Copied before close, which may change errno.
            const std::string why = std::strerror(errno);
            // A constructor that throws gets no destructor call, so the descriptor has to be
            // closed here.
            if (fd_ >= 0) ::close(fd_);
            throw Failure{"cannot lock " + path + ": " + why};
        }
    }
    // Closing the descriptor releases the flock. The lock file itself stays in the folder for the
    // next command.
    ~CatalogueLock() { ::close(fd_); }
    // A copy would close the same descriptor twice and drop the lock early.
    CatalogueLock(const CatalogueLock&) = delete;
    CatalogueLock& operator=(const CatalogueLock&) = delete;

private:
    int fd_ = -1;
};

// Writes `bytes` to a temporary file in `folder` and syncs it; its path.
std::string writeTemporary(const std::string& folder, const std::string& name, const std::string& bytes) {
    // The temporary file is in the target's own folder because link and rename do not work across
    // file systems; the process id keeps two processes from sharing a name.
    const std::string path = folder + "/." + name + ".tmp-" + std::to_string(::getpid());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool written = fd >= 0;
    // write may take only part of the bytes: if 6 of 10 are taken, the next call starts at offset
    // 6 with 4 left. An interrupted call is repeated, and any other failure ends the loop.
    for (size_t done = 0; written && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) done += static_cast<size_t>(n);
    }
    const std::string why = std::strerror(errno);
    // The sync comes before the caller's link or rename, so the final name is not given to bytes
    // still waiting to reach the disk.
    written = written && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!written) {
        ::unlink(path.c_str());
        throw Failure{"cannot write " + path + ": " + why};
    }
    return path;
}

// Puts `bytes` in place as folder/name: never over an existing file.
void placeNew(const std::string& folder, const std::string& name, const std::string& bytes) {
    const std::string temporary = writeTemporary(folder, name, bytes);
    const std::string target = folder + "/" + name;
    // link fails with EEXIST when the name is taken, where rename would replace the file, so the
    // check and the creation are one step.
    const int linked = ::link(temporary.c_str(), target.c_str());
    // Kept because the unlink that follows may change errno. The temporary name goes in either
    // case; after a successful link the target name alone holds the file.
    const int reason = errno;
    ::unlink(temporary.c_str());
    if (linked != 0 && reason == EEXIST) throw Failure{"a file " + target + " already exists"};
    if (linked != 0) throw Failure{"cannot create " + target + ": " + std::strerror(reason)};
}

// Puts `bytes` in place as folder/name, replacing it whole in one rename.
void replaceWhole(const std::string& folder, const std::string& name, const std::string& bytes) {
    const std::string temporary = writeTemporary(folder, name, bytes);
    const std::string target = folder + "/" + name;
    // A reader that takes no lock, such as list, opens either the old rows or the new ones, never
    // a half-written file.
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        ::unlink(temporary.c_str());
        throw Failure{"cannot replace " + target + ": " + why};
    }
}

// The inverse of readRows: rows {1, A} and {2, B} become "1|A#2|B". No rows give an empty text,
// which readRows reads back as no rows.
std::string joined(const std::vector<Row>& rows) {
    std::string text;
    for (const Row& row : rows) {
        if (!text.empty()) text += '#';
        for (size_t i = 0; i < row.size(); ++i) text += (i == 0 ? "" : "|") + row[i];
    }
    return text;
}

// A file that does not exist counts as no rows, as the removed-songs file may before the first
// removal; a malformed row becomes a Failure.
std::vector<Row> rowsOf(const std::string& folder, const char* file) {
    std::string error;
    auto rows = SongCatalogue::readRows(folder + "/" + file, error);
    if (!rows) throw Failure{error};
    return *rows;
}

// The song's arguments (--music, --data, --title, --subtitle) taken out of `args`; the rest
// are the server's settings.
std::map<std::string, std::string> takeSongFlags(std::vector<std::string>& args) {
    static const char* const kSongFlags[] = {"--music", "--data", "--title", "--subtitle"};
    std::map<std::string, std::string> flags;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        bool taken = false;
        for (const char* flag : kSongFlags) {
            if (args[i] != flag) continue;
            if (i + 1 >= args.size()) throw Failure{args[i] + " needs a value", 2};
            // The next argument is taken as the value whatever it looks like, even if it starts
            // with "--". When a flag is repeated, its last value wins.
            flags[flag] = args[++i];
            taken = true;
        }
        if (!taken) rest.push_back(args[i]);
    }
    args = std::move(rest);
    return flags;
}

int list(const std::string& folder) {
    std::string error;
    // The full load is used, so one malformed row or missing song file fails the command instead
    // of printing a partial list.
    const auto catalogue = SongCatalogue::load(folder, error);
    if (!catalogue) throw Failure{"content: " + error};
    std::printf("id\tkind\ttitle\tsubtitle\tmusic\tdata\n");
    for (const Song& song : catalogue->songs()) {
        std::printf("%s\t%s\t%s\t%s\t%s\t%s\n", song.id.c_str(), song.kind == "5" ? "packaged" : "server",
                    song.title.c_str(), song.subtitle.c_str(), song.musicFile.c_str(), song.dataFile.c_str());
    }
    return 0;
}

int add(const std::string& folder, const std::map<std::string, std::string>& flags) {
    for (const char* needed : {"--music", "--data", "--title"}) {
        if (flags.count(needed) == 0) {
            throw Failure{std::string("songs add needs ") + needed +
                              ": vonaro-server songs add --music FILE --data FILE --title TEXT [--subtitle TEXT]",
                          2};
        }
    }
    const std::string& musicPath = flags.at("--music");
    const std::string& dataPath = flags.at("--data");
    const std::string subtitle = flags.count("--subtitle") != 0 ? flags.at("--subtitle") : "";
    // All checks that need only the arguments and the source files run before the lock is taken,
    // so a slow read of a large file does not hold up another command.
    checkText("--title", flags.at("--title"), false);
    checkText("--subtitle", subtitle, true);
    const std::string musicName = fileName(musicPath);
    const std::string dataName = fileName(dataPath);
    for (const std::string& name : {musicName, dataName}) {
        if (!plainFileName(name)) {
            throw Failure{"file name \"" + name + "\" is not a plain file name (letters, digits, \".\", \"-\", \"_\", "
                          "not starting with \".\", at most " + std::to_string(SongCommands::kMaxFileNameBytes) + " bytes)"};
        }
    }
    // Both files land in the same folder, where the second would collide with the first.
    if (musicName == dataName) throw Failure{"the music and game data files have the same name " + musicName};
    const std::string music = readLimited(musicPath, SongCommands::kMaxMusicBytes, "music file");
    checkMusic(musicPath, music);
    const std::string data = readLimited(dataPath, GameData::kMaxFileBytes, "game data file");
    checkGameData(dataPath, data);

    const CatalogueLock lock(folder);
    std::string error;
    // A song is added only to a catalogue the server could load as it is. That includes having at
    // least one song already, since load refuses an empty catalogue.
    if (!SongCatalogue::load(folder, error)) throw Failure{"content: " + error};
    std::vector<Row> serverRows = rowsOf(folder, SongCatalogue::kServerFile);
    long long lastId = 0;
    // Removed songs count too: their files stay in the folder and their grades are kept, so
    // neither their names nor their ids may be given to a new song.
    for (const char* file : {SongCatalogue::kPackagedFile, SongCatalogue::kServerFile, SongCommands::kRemovedFile}) {
        for (const Row& row : rowsOf(folder, file)) {
            for (const std::string& name : {row[2], row[3]}) {
                if (name == musicName || name == dataName) {
                    throw Failure{"the name " + name + " is already used by song " + row[0] + " (" + file + ")"};
                }
            }
            // Fifteen digits always fit a long long, so stoll cannot throw; other ids are left out
            // of the numbering.
            const bool numeric = !row[0].empty() && row[0].size() <= 15 && row[0].find_first_not_of("0123456789") == std::string::npos;
            if (numeric) lastId = std::max(lastId, std::stoll(row[0]));
        }
    }
    // One past the highest number seen: ids 7 and 12 in the catalogue and 15 among the removed
    // songs give 16. With no numeric id the first is 1.
    const std::string id = std::to_string(lastId + 1);
    placeNew(folder, musicName, music);
    // If the data file cannot be placed, the music file is taken out again; otherwise a second try
    // would stop at its name already existing.
    try {
        placeNew(folder, dataName, data);
    } catch (const Failure&) {
        ::unlink((folder + "/" + musicName).c_str());
        throw;
    }
    // The values must follow the field order of SongCatalogue::Row and number kSongFields, or the
    // next readRows refuses the file. The final "0" makes it a server song.
    serverRows.push_back({id, flags.at("--title"), musicName, dataName, subtitle, "-1", "-1", "-1", "3", "3", "3", "0"});
    // The row is written last, once both files are in place, so a server starting in between does
    // not meet a row without its files.
    replaceWhole(folder, SongCatalogue::kServerFile, joined(serverRows));
    std::printf("vonaro-server: added song %s, %s (%s, %s); a server running on %s serves it after a restart\n",
                id.c_str(), flags.at("--title").c_str(), musicName.c_str(), dataName.c_str(), folder.c_str());
    return 0;
}

int remove(const std::string& folder, const std::string& id) {
    const CatalogueLock lock(folder);
    // Rows are read only once the lock is held; rows read earlier could miss another command's
    // edit, and writing them back would undo it.
    std::vector<Row> serverRows = rowsOf(folder, SongCatalogue::kServerFile);
    std::vector<Row> removedRows = rowsOf(folder, SongCommands::kRemovedFile);
    for (const Row& row : rowsOf(folder, SongCatalogue::kPackagedFile)) {
        if (row[0] == id) throw Failure{"song " + id + " is packaged with the game (songs.txt) and cannot be removed"};
    }
    size_t found = 0;
    while (found < serverRows.size() && serverRows[found][0] != id) ++found;
    if (found == serverRows.size()) throw Failure{"no server song " + id + " in " + folder + "/" + SongCatalogue::kServerFile};
    // The row is kept whole so that add can still see its id and file names. Running remove again
    // after a failure between the two writes appends it a second time, which add's scan tolerates.
    removedRows.push_back(serverRows[found]);
    serverRows.erase(serverRows.begin() + static_cast<std::ptrdiff_t>(found));
    // The removed row first: a failure between the two leaves the song listed twice, never lost.
    replaceWhole(folder, SongCommands::kRemovedFile, joined(removedRows));
    replaceWhole(folder, SongCatalogue::kServerFile, joined(serverRows));
    std::printf("vonaro-server: removed song %s; its grades and files are kept (row in %s); a server running on %s "
                "stops offering it after a restart\n",
                id.c_str(), SongCommands::kRemovedFile, folder.c_str());
    return 0;
}

}  // namespace

// Only the first argument counts, so settings placed before "songs" do not reach these commands.
bool SongCommands::isCommand(const std::vector<std::string>& args) {
    return !args.empty() && args[0] == "songs";
}

int SongCommands::run(const std::vector<std::string>& args, const ServerOptions::Environment& environment,
                      const std::string& builtInContent) {
    try {
        const std::string command = args.size() > 1 ? args[1] : "";
        // The min keeps the start within the vector: with "songs" alone, begin() + 2 would lie
        // past the end.
        std::vector<std::string> rest(args.begin() + std::min<std::ptrdiff_t>(2, static_cast<std::ptrdiff_t>(args.size())),
                                      args.end());
        std::string id;
        if (command == "remove") {
            // The ID must come straight after "remove". Refusing a leading "-" keeps `songs remove
            // --content DIR` from taking "--content" as the ID.
            if (rest.empty() || rest[0].empty() || rest[0][0] == '-') throw Failure{"songs remove needs an ID", 2};
            id = rest[0];
            rest.erase(rest.begin());
        }
        // The song flags are taken out before ServerOptions parses what is left. For list and
        // remove they are not, and reach that parser like any other argument.
        const auto flags = command == "add" ? takeSongFlags(rest) : std::map<std::string, std::string>{};
        const auto parsed = ServerOptions::parse(rest, environment, builtInContent);
        if (!parsed.options) throw Failure{parsed.error, 2};
        const std::string& folder = parsed.options->contentDir;
        if (command == "list") return list(folder);
        if (command == "add") return add(folder, flags);
        if (command == "remove") return remove(folder, id);
        // Reached for a missing or unknown command, and only after the settings parsed, so an
        // error in the settings is reported first.
        throw Failure{"songs needs list, add or remove: vonaro-server songs list | add --music FILE --data FILE "
                      "--title TEXT [--subtitle TEXT] | remove ID [--content DIR]",
                      2};
    } catch (const Failure& failure) {
        return report(failure);
    }
}

}  // namespace vonaro::server
