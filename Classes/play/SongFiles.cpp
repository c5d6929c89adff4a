#include "play/SongFiles.h"

#include "engine/platform/FileUtils.h"
#include "net/SongRow.h"

std::optional<SongFiles> SongFiles::locate(const StringTable& rows, const std::string& cacheDir, std::string& refusal) {
    if (rows.empty() || rows[0].size() < SongRow::kFieldCount) {
        refusal = "the song row has " + std::to_string(rows.empty() ? 0 : rows[0].size()) + " fields, needs " +
                  std::to_string(SongRow::kFieldCount);
        return std::nullopt;
    }
    const auto& row = rows[0];
    for (size_t field : {SongRow::kMusicFile, SongRow::kDataFile}) {
        if (!engine::FileUtils::isSafeFileName(row[field])) {
            refusal = "unsafe file name \"" + row[field] + "\"";
            return std::nullopt;
        }
    }
    const std::string folder = row[SongRow::kKind] == SongRow::kPackagedKind ? kPackagedFolder : cacheDir;
    return SongFiles{folder + row[SongRow::kMusicFile], folder + row[SongRow::kDataFile]};
}
