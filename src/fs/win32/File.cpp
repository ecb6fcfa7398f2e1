// File on Windows: a handle of CreateFile, read and written in chunks a
// DWORD can count.

#include "fs/win32/FileCalls.h"

namespace ks::fs {

using namespace win32;

namespace {

// A File keeps nullptr when nothing is open, while the Windows calls mark a bad handle with
// INVALID_HANDLE_VALUE. These two functions translate, so a closed File never hands a null handle
// to a call.
HANDLE AsHandle(void* handle)
{
    return handle == nullptr ? INVALID_HANDLE_VALUE : static_cast<HANDLE>(handle);
}

void* FromHandle(HANDLE handle)
{
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

} // namespace

File::File(File&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

File& File::operator=(File&& other) noexcept
{
    // Without this test a self-move would close the handle and then keep its stale value.
    if (this != &other) {
        if (handle_ != nullptr)
            CloseHandle(AsHandle(handle_));
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

File::~File()
{
    if (handle_ != nullptr)
        CloseHandle(AsHandle(handle_));
}

ErrorCode File::OpenRead(const std::string& path, File& file)
{
    std::wstring at;
    if (const ErrorCode error = BeginAsking(FaultOp::Open, path, at))
        return error;
    const HANDLE handle = CreateFileW(at.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return LastError();
    // Closes what `file` held before, and only now, so a failed open leaves it untouched.
    file = File();
    file.handle_ = FromHandle(handle);
    return kErrorSuccess;
}

ErrorCode File::OpenWrite(const std::string& path, File& file)
{
    // Comes before CREATE_ALWAYS can empty an existing file, so a kill here leaves the old
    // contents whole.
    KillPointHere();
    std::wstring at;
    if (const ErrorCode error = BeginAsking(FaultOp::Open, path, at))
        return error;
    if (RefusedForWriting(at))
        return kErrorAccessDenied;
    const HANDLE handle = OpenRetried([&] {
        return CreateFileW(at.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    });
    if (handle == INVALID_HANDLE_VALUE)
        return LastError();
    file = File();
    file.handle_ = FromHandle(handle);
    // Creating or emptying the file is one change by itself, before a byte is written.
    return Counted(TRUE);
}

bool File::IsOpen() const noexcept
{
    return handle_ != nullptr;
}

ErrorCode File::Read(void* buffer, std::size_t size, std::size_t& done)
{
    done = 0;
    detail::Progress();
    if (const ErrorCode fault = CheckFault(FaultOp::Read))
        return fault;
    if (handle_ == nullptr)
        return ERROR_INVALID_HANDLE;
    DWORD got = 0;
    // One call reads at most 1 GiB: asked for 3 GiB, it reports 1 GiB or less in `done`, and the
    // caller must call again for the rest. Success with `done` at 0 for a nonzero size means the
    // end of the file.
    const DWORD wanted = size < kMaxChunk ? static_cast<DWORD>(size) : kMaxChunk;
    if (!ReadFile(AsHandle(handle_), buffer, wanted, &got, nullptr))
        return LastError();
    done = got;
    return kErrorSuccess;
}

ErrorCode File::Write(const void* buffer, std::size_t size)
{
    KillPointWriting(AsHandle(handle_), static_cast<const char*>(buffer), size);
    if (const ErrorCode fault = CheckFault(FaultOp::Write))
        return fault;
    if (handle_ == nullptr)
        return ERROR_INVALID_HANDLE;
    const char* data = static_cast<const char*>(buffer);
    while (size > 0) {
        // 2.5 GiB goes out as 1, 1 and 0.5 GiB. After a short write the loop goes on from the
        // first byte not taken.
        const DWORD chunk = size < kMaxChunk ? static_cast<DWORD>(size) : kMaxChunk;
        DWORD written = 0;
        if (!WriteFile(AsHandle(handle_), data, chunk, &written, nullptr))
            return LastError();
        // Nothing written and no error: the disk took no more ("Disk full").
        if (written == 0)
            return kErrorDiskWriteFailed;
        data += written;
        size -= written;
    }
    // Counts once per call, however many chunks it took.
    return Counted(TRUE);
}

ErrorCode File::Flush()
{
    if (const ErrorCode fault = CheckFault(FaultOp::Flush))
        return fault;
    if (handle_ == nullptr)
        return ERROR_INVALID_HANDLE;
    return FlushFileBuffers(AsHandle(handle_)) ? kErrorSuccess : LastError();
}

ErrorCode File::Close()
{
    // A fault returned here leaves the handle in place for the destructor to close.
    if (const ErrorCode fault = CheckFault(FaultOp::Close))
        return fault;
    if (handle_ == nullptr)
        return ERROR_INVALID_HANDLE;
    // The member is cleared before the result is known, so a failed close is not repeated by the
    // destructor.
    return CloseHandle(AsHandle(std::exchange(handle_, nullptr))) ? kErrorSuccess : LastError();
}

} // namespace ks::fs
