#include "transfer/OwnFiles.h"

#include "fs/FileSystem.h"
#include "modinfo/ByteCopy.h"
#include "modinfo/TextFile.h"

namespace ks {

void DeleteOwnFile(const std::string& path)
{
    if (fs::IsReadOnly(path))
        fs::BestEffort(fs::SetReadOnly(path, false));
    fs::BestEffort(fs::DeleteOneFile(path));
}

void DeletePartialCopiesIn(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders)
        if (fs::FileExists(folder + kPartialName))
            DeleteOwnFile(folder + kPartialName);
}

void ClearPartialCopy(const std::string& path)
{
    if (fs::FileExists(path))
        DeleteOwnFile(path);
}

FileMarks MarksOf(const std::string& path)
{
    FileMarks marks;
    if (const fs::ErrorCode error = fs::GetAttributes(path, marks.attributes))
        fs::RaiseInOutError(error, path);
    fs::FileStamp stamp;
    if (const fs::ErrorCode error = fs::StampOf(path, stamp))
        fs::RaiseInOutError(error, path);
    marks.lastWrite = stamp.lastWrite;
    return marks;
}

void CarryAttributes(const std::string& source, const std::string& target)
{
    const FileMarks marks = MarksOf(source);
    if (const fs::ErrorCode error = fs::SetLastWriteTime(target, marks.lastWrite))
        fs::RaiseInOutError(error, target);
    if (marks.attributes != fs::FileAttributes())
        if (const fs::ErrorCode error = fs::SetAttributes(target, marks.attributes))
            fs::RaiseInOutError(error, target);
}

bool CopyIntoPlace(const std::string& source, const std::string& target,
                   const std::string& partialPath, CopyAs how, Carry carry)
{
    ClearPartialCopy(partialPath);
    fs::TemporaryFile partial(partialPath);
    const bool copied = how == CopyAs::Text ? CopyTextFileToDisk(source, partial.Path())
                                            : CopyBytesToDisk(source, partial.Path());
    if (!copied) {
        partial.Keep(); // never made
        return false;
    }
    if (carry == Carry::AttributesAndTime)
        CarryAttributes(source, partial.Path());
    const fs::ErrorCode replaced = fs::ReplaceOneFile(partial.Path(), target);
    if (replaced != fs::kErrorSuccess)
        fs::RaiseInOutError(replaced, target);
    partial.Keep();
    return true;
}

} // namespace ks
