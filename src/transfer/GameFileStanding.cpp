#include "transfer/GameFileStanding.h"

#include "fs/FileSystem.h"
#include "modinfo/ByteCopy.h"
#include "modinfo/TextFile.h"
#include "transfer/FolderStamps.h"
#include "transfer/SharedState.h"

#include <cstdint>

namespace ks {
namespace {

// A copy onto a FAT drive keeps the last-write time to two seconds only.
constexpr std::int64_t kTwoSeconds = 2 * 10'000'000;

// The standing that a comparison with what tells the file tells; `same`:
// what the same bytes make it.
InGame Told(Comparison compared, InGame same)
{
    switch (compared) {
    case Comparison::NotThere: return InGame::Absent;
    case Comparison::OneFile: return InGame::OneFile;
    case Comparison::Same: return same;
    case Comparison::Different: break;
    }
    return InGame::Other;
}

} // namespace

InGame StandingOf(const RecordedFile& file, FolderStamps* listings)
{
    const std::string path = GamePath + file.InGame();
    fs::FileStamp stamp;
    const fs::ErrorCode error =
        listings != nullptr ? listings->StampOf(path, stamp) : fs::StampOf(path, stamp);
    if (error != fs::kErrorSuccess) {
        if (MeansNotThere(error, path))
            return InGame::Absent;
        fs::RaiseInOutError(error, path);
    }
    if (stamp.size != file.stamp.size)
        return InGame::Changed;
    if (file.how == RecordedFile::How::Moved) {
        const std::int64_t apart = stamp.lastWrite - file.stamp.lastWrite;
        return apart <= kTwoSeconds && apart >= -kTwoSeconds ? InGame::AsRecorded : InGame::Changed;
    }
    const auto digest = DigestOf(path);
    if (!digest)
        return InGame::Absent;
    return *digest == file.digest ? InGame::AsRecorded : InGame::Changed;
}

InGame StandingOf(const std::string& game, const ModsFile& mod)
{
    return Told(CompareBytes(mod.path, game), InGame::ModsCopy);
}

InGame StandingOf(const std::string& game, const ModsTextCopy& mod)
{
    return Told(CompareTextCopy(mod.source, game), InGame::ModsCopy);
}

InGame StandingOf(const std::string& game, const SavedCopy& saved)
{
    const Comparison bytes = CompareBytes(saved.path, game);
    if (bytes == Comparison::Same || !saved.isList)
        return Told(bytes, InGame::GamesOwn);
    const Comparison text = CompareTextCopy(game, saved.path);
    return Told(text == Comparison::Same ? text : bytes, InGame::GamesOwn);
}

} // namespace ks
