#include "ui/win32/FolderPicker.h"

#include "fs/FileSystem.h"
#include "fs/Paths.h"
#include "ui/win32/Gdi.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace ks::ui::win32 {
namespace {

// The folder to open at: `start` without blanks and quotes around it, or the
// nearest folder above it that exists; empty when none does.
std::string ExistingFolder(std::string start)
{
    const std::size_t first = start.find_first_not_of(" \t\"");
    const std::size_t last = start.find_last_not_of(" \t\"");
    start = first == std::string::npos ? "" : start.substr(first, last - first + 1);
    for (const std::string& folder : fs::FolderAndAncestors(start))
        if (fs::FolderExists(folder))
            return fs::WithFinalDelimiter(folder);
    return "";
}

// What the picker asks for, in its caption bar (and above the older
// browser's tree): the folder the game is installed in, which the program
// knows by what its "data" folder holds.
constexpr wchar_t kPickerTitle[] =
    L"Choose the folder Emperor is installed in (the one with its \"data\" folder)";

// The file dialog's class. The interfaces' ids come with their declarations
// (__uuidof), so no library of ids is linked.
constexpr CLSID kFileOpenDialog = {
    0xdc1c5a9c, 0xe88a, 0x4dde, {0xa5, 0xa1, 0x60, 0xf8, 0x2a, 0x20, 0xae, 0xf7}};

template <typename T> void Release(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

// The "pick folders" file dialog. False when it could not be shown; then
// `picked` is untouched.
bool PickWithFileDialog(HWND owner, const std::string& start, std::optional<std::string>& picked)
{
    IFileOpenDialog* dialog = nullptr;
    if (FAILED(CoCreateInstance(kFileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                __uuidof(IFileOpenDialog), reinterpret_cast<void**>(&dialog))))
        return false;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog->SetTitle(kPickerTitle);
    if (!start.empty()) {
        IShellItem* folder = nullptr;
        if (SUCCEEDED(SHCreateItemFromParsingName(Wide(start).c_str(), nullptr,
                                                  __uuidof(IShellItem),
                                                  reinterpret_cast<void**>(&folder))))
            dialog->SetFolder(folder);
        Release(folder);
    }
    const HRESULT shown = dialog->Show(owner);
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) {
        Release(dialog);
        picked.reset();
        return true;
    }
    if (FAILED(shown)) {
        Release(dialog);
        return false;
    }
    IShellItem* result = nullptr;
    wchar_t* path = nullptr;
    picked.reset();
    if (SUCCEEDED(dialog->GetResult(&result)) &&
        SUCCEEDED(result->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        picked = fs::WithFinalDelimiter(Utf8(path));
        CoTaskMemFree(path);
    }
    Release(result);
    Release(dialog);
    return true;
}

int CALLBACK BrowserMessage(HWND browser, UINT message, LPARAM, LPARAM start)
{
    if (message == BFFM_INITIALIZED && start != 0)
        SendMessageW(browser, BFFM_SETSELECTIONW, TRUE, start);
    return 0;
}

// The older folder browser.
std::optional<std::string> PickWithFolderBrowser(HWND owner, const std::string& start)
{
    const std::wstring startWide = Wide(start);
    wchar_t name[MAX_PATH] = {};
    BROWSEINFOW browse{};
    browse.hwndOwner = owner;
    browse.pszDisplayName = name;
    browse.lpszTitle = kPickerTitle;
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
    browse.lpfn = BrowserMessage;
    browse.lParam = start.empty() ? 0 : reinterpret_cast<LPARAM>(startWide.c_str());
    LPITEMIDLIST chosen = SHBrowseForFolderW(&browse);
    if (!chosen)
        return std::nullopt;
    wchar_t path[MAX_PATH] = {};
    const bool isFolder = SHGetPathFromIDListW(chosen, path) != FALSE;
    CoTaskMemFree(chosen);
    if (!isFolder)
        return std::nullopt;
    return fs::WithFinalDelimiter(Utf8(path));
}

} // namespace

std::optional<std::string> PickFolder(HWND owner, const std::string& start)
{
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const std::string folder = ExistingFolder(start);
    std::optional<std::string> picked;
    if (!PickWithFileDialog(owner, folder, picked))
        picked = PickWithFolderBrowser(owner, folder);
    if (SUCCEEDED(com))
        CoUninitialize();
    return picked;
}

} // namespace ks::ui::win32
