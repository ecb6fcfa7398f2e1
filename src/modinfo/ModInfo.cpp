#include "modinfo/ModInfo.h"

#include "fs/FileSystem.h"
#include "fs/Paths.h"
#include "modinfo/TextFile.h"
#include "ui/Dialogs.h"

namespace ks {
namespace {

constexpr const char* kMissingInfoMessage =
    "Could not find: \"KSinfo.dat\", extract it from the Kestrane mod zip-file, and put it in "
    "the same folder as this \"KSActivator.exe\".";

} // namespace

ModInfo ReadModInfo(const char* name)
{
    TextFile file;
    file.ResetDecoded(name);
    ModInfo info;
    std::string line;
    for (int i = 0; i < kHeaderLines; ++i) {
        file.ReadLine(line);
        if (i == 0)
            info.state = line;
        else if (i == 1)
            info.gamePath = line;
    }
    // The end test comes before each read, as in the walks.
    const auto next = [&] {
        if (file.Eof())
            return false;
        file.ReadLine(line);
        return true;
    };
    for (std::size_t section = 0; section < kSectionCount; ++section) {
        const char* marker = kSections[section].endMarker;
        bool ended = false;
        while (next()) {
            if (marker != nullptr && line == marker) {
                ended = true;
                break;
            }
            info.listed[section].push_back(line);
        }
        if (!ended)
            break; // the end of the file: every later section is empty
        info.markers = section + 1;
    }
    file.Close();
    // Kept for the whole command, which may list tens of thousands of files:
    // without the room each list grew for.
    for (auto& entries : info.listed)
        entries.shrink_to_fit();
    return info;
}

InfoCursor::InfoCursor(const ModInfo& info) : info_(&info) {}

bool InfoCursor::Eof() const
{
    if (info_ == nullptr)
        throw fs::EInOutError(fs::kErrorFileNotOpen);
    // Past the last entry of the last section the file reaches.
    return section_ >= info_->markers && next_ >= info_->listed[section_].size();
}

void InfoCursor::ReadLine(std::string& line)
{
    if (Eof()) {
        line.clear();
        return;
    }
    const std::vector<std::string>& entries = info_->listed[section_];
    if (next_ < entries.size()) {
        line = entries[next_++];
        return;
    }
    line = kSections[section_].endMarker;
    ++section_;
    next_ = 0;
}

bool IsModActive()
{
    if (!fs::FileExists(kInfoFileName)) {
        ui::ShowMessage(kMissingInfoMessage);
        return false;
    }
    return ReadIsModActive();
}

bool ReadIsModActive()
{
    return ReadModInfo().IsActive();
}

std::string RecordedGamePathLine()
{
    return ReadModInfo(kGamePathInfoFileName).gamePath;
}

bool GamePathRecorded()
{
    return RecordedGamePathLine() != kEmptyGamePath;
}

void SetInfoValue(const std::string& key, const std::string& value)
{
    // The current file is the only source: a temporary copy found lying
    // around is a leftover of an interrupted run, not the state.
    TextFile source;
    source.ResetDecoded(kInfoFileName);
    // Refused before anything is written, so that nothing changes at all.
    if (fs::IsReadOnly(kInfoFileName))
        fs::RaiseInOutError(fs::kErrorAccessDenied, kInfoFileName);

    // Declared before the copy's file, so that the copy is closed by the time
    // it is removed.
    fs::TemporaryFile temporaryCopy(kInfoTempFileName);
    // In the encoding the file came in: every line but the one rewritten
    // keeps its bytes. An ANSI file that cannot spell the new value becomes
    // UTF-8 with its mark, which every editor reads, its lines the same
    // characters.
    const TextEncoding encoding =
        CanEncode(value, source.Encoding()) ? source.Encoding() : TextEncoding::Utf8WithBom;
    TextFile copy;
    copy.Rewrite(kInfoTempFileName, encoding);

    if (key == kStatusKey) {
        copy.WriteLine(value);
        source.ReadLine();
        source.CopyLineTo(copy);
    } else if (key == kGamePathKey) {
        source.CopyLineTo(copy);
        copy.WriteLine(value);
        source.ReadLine();
    }
    while (!source.Eof())
        source.CopyLineTo(copy);

    // On the disk before it takes the file's place: a crash then leaves the
    // old content or the new, never a part of either.
    copy.Flush();
    copy.Close();
    source.Close();
    const fs::ErrorCode replaced = fs::ReplaceOneFile(kInfoTempFileName, kInfoFileName);
    if (replaced != fs::kErrorSuccess)
        fs::RaiseInOutError(replaced, kInfoFileName);
    temporaryCopy.Keep();
}

std::string WithFinalBackslash(const std::string& gamePath)
{
    return gamePath == kEmptyGamePath ? gamePath : fs::WithFinalDelimiter(gamePath);
}

} // namespace ks
