// The end-to-end driver: starts KSActivator.exe in a mod folder and plays a
// script of steps against its windows the way a user would, with real mouse
// input, reading what the windows and boxes show and answering the boxes.
// Every wait is bounded, so a broken build fails the test instead of hanging
// it. One line of output per step; the exit code is 0 only when every step
// passed and the program ended.
//
// Usage: driver <program.exe> <mod folder> <script file> [<shot folder>]
//        driver --help
//
// The script holds one step per line; empty lines and lines starting with
// '#' are skipped. TEXT arguments take the escapes \n, \r, \t, \" and \\ (any
// other character stands for itself), so the program's literals can be
// written as they stand.
//
// The steps are listed in Session::Steps(), one table with each step's
// argument and help line; `driver --help` prints them.
//
// The program's boxes are those of the process started and of the processes it
// started (the program it starts again as administrator).
//
// Its arguments, its script and its output are UTF-8, and it makes only the
// wide ("W") calls: a folder whose name the ANSI code page lacks (Cyrillic on
// a Western system) is reached, and a text in any script reads as it shows.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <fcntl.h>
#include <functional>
#include <io.h>
#include <map>
#include <oleacc.h>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>
#include <windows.h>

// These need windows.h before them.
// clang-format off
#include <shellapi.h>
#include <tlhelp32.h>
// clang-format on

namespace {

constexpr const char* kTitle = "Kestrane mod (de)activator";
constexpr const char* kInputCaption = "Emperor folder?";
constexpr const char* kInputPrompt =
    "Please fill in the full directory where Emperor is located (for example: "
    "\"C:\\Program Files\\Emperor\\\") end with a \"\\\". This is only asked once";
constexpr const char* kInputDefault = "C:\\";
constexpr const char* kUsage =
    "usage: driver <program.exe> <mod folder> <script file> [<shot folder>]\n";
constexpr DWORD kWaitMs = 10000;
constexpr DWORD kPollMs = 20;
constexpr UINT kMessageTimeoutMs = 3000;
constexpr int kMessageTextId = 0xFFFF;
constexpr int kReportTextId = 102;
// Sent before WM_DPICHANGED from Windows 10 1703 on.
constexpr UINT kGetDpiScaledSize = 0x02E4;

// A step that did not hold; the message says what was expected and seen.
struct StepFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The main window's controls as its stored layout places them (client
// pixels at 96 pixels per inch). Labels size themselves to their caption,
// so only their top-left corner is fixed.
struct StoredControl {
    const char* name;
    int left, top, width, height;
    bool isButton;
};
constexpr StoredControl kControls[] = {
    {"MainFormPromptMessage", 65, 40, 0, 0, false}, {"InstallButton", 55, 80, 75, 25, true},
    {"UninstallButton", 160, 80, 75, 25, true},     {"StatusTextLabel", 75, 10, 0, 0, false},
    {"StatusLabel", 125, 25, 0, 0, false},
};
constexpr int kClientWidth = 292;
constexpr int kClientHeight = 118;

// Makes control characters visible, so that expected and seen texts can be
// compared by eye in the log.
std::string Shown(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

std::string Unescaped(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        default: out += '\\'; out += text[i];
        }
    }
    return out;
}

// UTF-8 in the wide calls' UTF-16 and back, by the system's own conversion:
// the driver checks the program's texts, so it shares none of the program's
// code for them.
std::wstring Wide(const std::string& text)
{
    if (text.empty())
        return {};
    const int length = static_cast<int>(text.size());
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), size);
    return wide;
}

std::string Utf8(const wchar_t* wide, std::size_t units)
{
    if (units == 0)
        return {};
    const int length = static_cast<int>(units);
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, length, text.data(), size, nullptr, nullptr);
    return text;
}

std::string Utf8(const std::wstring& wide)
{
    return Utf8(wide.data(), wide.size());
}

// The whole content of a file, byte for byte: a script, or an expected text
// too long for a script line.
std::string FileText(const std::string& path)
{
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw StepFailed("cannot read " + path + ", error " + std::to_string(GetLastError()));
    // A script or a text is far below the 4 GB one read can take.
    LARGE_INTEGER size{};
    std::string content;
    DWORD got = 0;
    bool read = GetFileSizeEx(file, &size) && size.HighPart == 0;
    if (read) {
        content.resize(size.LowPart);
        read = ReadFile(file, content.data(), size.LowPart, &got, nullptr) && got == size.LowPart;
    }
    const DWORD error = GetLastError();
    CloseHandle(file);
    if (!read)
        throw StepFailed("cannot read " + path + ", error " + std::to_string(error));
    return content;
}

void Say(const std::string& line)
{
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

std::string ClassOf(HWND window)
{
    wchar_t name[256] = {};
    const int length = GetClassNameW(window, name, 256);
    return Utf8(name, static_cast<std::size_t>(std::max(length, 0)));
}

// Whether the window is of the class `name`, as Windows compares class names.
bool IsClass(HWND window, const wchar_t* name)
{
    wchar_t own[256] = {};
    GetClassNameW(window, own, 256);
    return lstrcmpiW(own, name) == 0;
}

// Reads a window's text without hanging on a program that stopped answering
// (the time limit, not the system's guess at hung programs, which a program
// busy for a few seconds on a loaded machine meets too); in UTF-16 units, as
// the window counts its characters.
std::wstring WideTextOf(HWND window)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, kMessageTimeoutMs,
                             &length))
        throw StepFailed("window does not answer WM_GETTEXTLENGTH");
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_NORMAL, kMessageTimeoutMs, &copied))
        throw StepFailed("window does not answer WM_GETTEXT");
    text.resize(std::min<std::size_t>(copied, length));
    return text;
}

// The same in UTF-8, as the script spells it.
std::string TextOf(HWND window)
{
    return Utf8(WideTextOf(window));
}

DWORD_PTR Send(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kMessageTimeoutMs,
                             &result))
        throw StepFailed("window does not answer message " + std::to_string(message));
    return result;
}

// Enumeration callbacks are named functions: a lambda has the wrong calling
// convention for 32-bit Windows.
BOOL CALLBACK CollectWindow(HWND window, LPARAM list)
{
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

std::vector<HWND> ChildrenOf(HWND parent)
{
    std::vector<HWND> children;
    EnumChildWindows(parent, CollectWindow, reinterpret_cast<LPARAM>(&children));
    return children;
}

RECT ScreenRectOf(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// A child's rectangle in its parent's client coordinates.
RECT ClientRectOf(HWND child)
{
    RECT rect = ScreenRectOf(child);
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::string Describe(const RECT& r)
{
    std::ostringstream out;
    out << "(" << r.left << "," << r.top << ") " << r.right - r.left << "x" << r.bottom - r.top;
    return out.str();
}

// Waits until `ready` answers true, at most `limitMs`.
bool WaitFor(const std::function<bool()>& ready, DWORD limitMs = kWaitMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (ready())
            return true;
        if (GetTickCount() - start >= limitMs)
            return false;
        Sleep(kPollMs);
    }
}

// Presses and releases the left mouse button at a screen pixel. The position
// goes with every event, as a real mouse reports it, so the press and the
// release both land on the pixel whatever the cursor did in between.
void ClickAt(int x, int y)
{
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    // Absolute coordinates run over 0..65535 across the primary screen;
    // aiming at the middle of the pixel survives rounding either way.
    const LONG dx = static_cast<LONG>((2LL * x + 1) * 65536 / (2LL * width));
    const LONG dy = static_cast<LONG>((2LL * y + 1) * 65536 / (2LL * height));
    const DWORD flags[] = {MOUSEEVENTF_MOVE, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
    for (DWORD flag : flags) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dx = dx;
        input.mi.dy = dy;
        input.mi.dwFlags = flag | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        if (SendInput(1, &input, sizeof input) != 1)
            throw StepFailed("SendInput failed, error " + std::to_string(GetLastError()));
        // Let the target see the pointer arrive (a flat button draws its
        // frame on hover) and the press before the release.
        Sleep(60);
    }
}

// A caption as it shows: "&" marks the access key ("&&" shows one "&").
std::string WithoutAccessKey(const std::string& caption)
{
    std::string shown;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

WORD VirtualKey(const std::string& name)
{
    static const struct {
        const char* name;
        WORD key;
    } kNamed[] = {{"tab", VK_TAB},    {"space", VK_SPACE}, {"enter", VK_RETURN},
                  {"esc", VK_ESCAPE}, {"shift", VK_SHIFT}, {"ctrl", VK_CONTROL},
                  {"alt", VK_MENU},   {"f4", VK_F4},       {"end", VK_END}};
    for (const auto& named : kNamed)
        if (name == named.name)
            return named.key;
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return static_cast<WORD>(std::toupper(static_cast<unsigned char>(name[0])));
    throw StepFailed("unknown key " + Shown(name));
}

// Sends one key's press or release as the keyboard does, and lets the target
// take it in before the next.
void SendKey(WORD key, bool release)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0;
    if (SendInput(1, &input, sizeof input) != 1)
        throw StepFailed("SendInput failed, error " + std::to_string(GetLastError()));
    Sleep(60);
}

// "shift+tab": presses the keys in order, then releases them in reverse.
void PressKeys(const std::string& keys)
{
    std::vector<WORD> held;
    std::istringstream names(keys);
    for (std::string name; std::getline(names, name, '+');)
        held.push_back(VirtualKey(name));
    if (held.empty())
        throw StepFailed("no key to press");
    for (WORD key : held)
        SendKey(key, false);
    for (auto key = held.rbegin(); key != held.rend(); ++key)
        SendKey(*key, true);
}

// True when the driver runs under Wine rather than on Windows.
bool UnderWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::string Narrow(BSTR text)
{
    return text == nullptr ? std::string() : Utf8(text, SysStringLen(text));
}

class Session {
public:
    Session(std::string program, std::string folder, std::string shotFolder)
        : program_(std::move(program)), folder_(std::move(folder)),
          shotFolder_(std::move(shotFolder))
    {
    }
    ~Session()
    {
        // Closing the job ends a program that is still running (for instance
        // after a failed step), so nothing outlives the driver.
        if (job_)
            CloseHandle(job_);
        if (process_.hThread)
            CloseHandle(process_.hThread);
        if (process_.hProcess)
            CloseHandle(process_.hProcess);
        if (held_ != INVALID_HANDLE_VALUE)
            CloseHandle(held_);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void Run(const std::string& command, const std::string& argument);
    static std::string Help();
    bool ProgramRunning() const
    {
        return process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
    }
    void Kill()
    {
        if (ProgramRunning())
            TerminateProcess(process_.hProcess, 99);
    }
    void KillAndWait();
    void DumpWindows() const;

private:
    // Whether a step needs the program running: a file may be held before the
    // program starts and let go after it ended, say.
    enum class Needs { RunningProgram, Nothing };
    struct Step {
        const char* name;
        const char* arguments; // as the help shows them; "" for none
        const char* help;      // its lines split by "\n"
        Needs needs;
        void (*run)(Session&, const std::string& argument);
    };
    static const std::vector<Step>& Steps();

    std::vector<HWND> TopWindows() const;
    HWND FindMainWindow() const;
    HWND FindBox() const;
    HWND MainWindow() const;
    HWND ControlNamed(const std::string& name) const;
    HWND ButtonCaptioned(const std::string& caption) const;
    HWND BoxChild(int id) const;
    HWND WaitForBox(const std::string& what);
    bool HasErrorIcon(HWND box) const;

    // How the program is started: as the player's own program, with the
    // limited token of a player who is not running as administrator, or as
    // "Run as administrator" starts it.
    enum class StartAs { Own, Limited, Administrator };
    void Start(const std::string& arguments, StartAs how);
    void NoMainWindowInCommandMode() const;
    void Request(const std::string& name);
    void ExpectMessageBox(const std::string& text, bool errorIcon, bool wholeText = true);
    void ExpectFitting(const std::string& text, bool errorIcon, bool wholeText);
    HWND ReportText();
    void ExpectReport(const std::string& text, bool errorIcon, bool wholeText = true);
    void ScrollReportToEnd();
    void ExpectReportSelected();
    void ExpectClipboardReport();
    void ExpectBox();
    void Hold(const std::string& path);
    void Release();
    void ExpectInput(const std::string& field, const std::string& firstLine);
    HWND InputEdit();
    void ExpectField(const std::string& text);
    void ExpectBoxFocus(const std::string& caption);
    void ExpectPicker(const std::string& caption);
    void Type(const std::string& text);
    void Press(int id);
    void ExpectNoBox();
    void Click(const std::string& caption);
    POINT CloseBox();
    void AimCloseBox();
    void ClickCloseBox();
    void ExpectResponding();
    void ExpectNoFile(const std::string& path);
    void ExpectFocus(const std::string& caption);
    void ExpectAccessible(const std::string& caption);
    void ExpectLabel(const std::string& name, const std::string& text);
    void ExpectLayout();
    HWND LayoutWindow() const;
    void ChangeDpi(const std::string& dpi);
    void SaveLayout(const std::string& path);
    void ExpectLayoutAs(const std::string& path);
    void Shot(const std::string& name);
    void WaitForFile(const std::string& path);
    void ExpectExit(DWORD code);
    void ExpectQuestion(const std::string& text);

    std::string program_, folder_, shotFolder_;
    bool commandMode_ = false; // started with arguments: no main window may show
    PROCESS_INFORMATION process_{};
    HANDLE job_ = nullptr;
    HWND box_ = nullptr;
    HANDLE held_ = INVALID_HANDLE_VALUE;
    // The close box found ahead of a long command, and its window.
    HWND aimedWindow_ = nullptr;
    POINT aimedCloseBox_{};
    // The densities the dpi step gave the windows.
    std::map<HWND, int> dpiSent_;
};

// The process and the processes it started (the program started again as
// administrator, say).
std::vector<DWORD> ProcessAndChildren(DWORD process)
{
    std::vector<DWORD> ids = {process};
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return ids;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == process && entry.th32ProcessID != process)
            ids.push_back(entry.th32ProcessID);
    CloseHandle(snapshot);
    return ids;
}

std::vector<HWND> Session::TopWindows() const
{
    std::vector<HWND> all, found;
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&all));
    const std::vector<DWORD> processes = ProcessAndChildren(process_.dwProcessId);
    for (HWND window : all) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (std::find(processes.begin(), processes.end(), owner) != processes.end() &&
            IsWindowVisible(window))
            found.push_back(window);
    }
    return found;
}

HWND Session::FindMainWindow() const
{
    for (HWND window : TopWindows())
        if (ClassOf(window) != "#32770" && TextOf(window) == kTitle)
            return window;
    return nullptr;
}

HWND Session::FindBox() const
{
    for (HWND window : TopWindows())
        if (ClassOf(window) == "#32770")
            return window;
    return nullptr;
}

HWND Session::MainWindow() const
{
    HWND window = FindMainWindow();
    if (!window)
        throw StepFailed("the main window is not there");
    return window;
}

HWND Session::ControlNamed(const std::string& name) const
{
    for (const StoredControl& control : kControls) {
        if (name != control.name)
            continue;
        for (HWND child : ChildrenOf(MainWindow())) {
            const RECT r = ClientRectOf(child);
            if (r.left == control.left && r.top == control.top)
                return child;
        }
        throw StepFailed("no control at " + name + "'s stored position (" +
                         std::to_string(control.left) + "," + std::to_string(control.top) + ")");
    }
    throw StepFailed("unknown control name " + name);
}

HWND Session::ButtonCaptioned(const std::string& caption) const
{
    for (HWND child : ChildrenOf(MainWindow()))
        if (WithoutAccessKey(TextOf(child)) == caption)
            return child;
    throw StepFailed("no control captioned " + Shown(caption));
}

HWND Session::BoxChild(int id) const
{
    if (!box_)
        throw StepFailed("no box is open");
    HWND child = GetDlgItem(box_, id);
    if (!child)
        throw StepFailed("the box has no control with id " + std::to_string(id));
    return child;
}

HWND Session::WaitForBox(const std::string& what)
{
    HWND box = nullptr;
    // A box is there once its thread answers: until its own message loop has
    // begun, a box made right after the program waited seconds without
    // reading its messages (for the other copy's lock, or on a loaded
    // machine) is one the system takes for hung.
    if (!WaitFor([&] {
            box = FindBox();
            DWORD_PTR answer = 0;
            if (box != nullptr &&
                !SendMessageTimeoutW(box, WM_NULL, 0, 0, SMTO_NORMAL, kPollMs * 25, &answer))
                box = nullptr;
            return box != nullptr || !ProgramRunning();
        }) ||
        !box)
        throw StepFailed("no " + what + " appeared" +
                         (ProgramRunning() ? " within the time limit" : ": the program ended"));
    return box;
}

// A message box shows its icon in a visible static control of icon type.
bool Session::HasErrorIcon(HWND box) const
{
    for (HWND child : ChildrenOf(box)) {
        const LONG style = GetWindowLongW(child, GWL_STYLE);
        if (IsClass(child, L"Static") && (style & SS_TYPEMASK) == SS_ICON &&
            IsWindowVisible(child) && Send(child, STM_GETICON) != 0)
            return true;
    }
    return false;
}

// The linked token of the driver's own: under Wine, as for an administrator
// on Windows, a program runs with the full token and has a limited one beside it.
HANDLE LimitedToken()
{
    HANDLE own = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &own))
        throw StepFailed("cannot open the driver's token, error " + std::to_string(GetLastError()));
    TOKEN_LINKED_TOKEN linked{};
    DWORD size = 0;
    const BOOL found = GetTokenInformation(own, TokenLinkedToken, &linked, sizeof linked, &size);
    CloseHandle(own);
    if (!found)
        throw StepFailed("the driver's token has no linked token, error " +
                         std::to_string(GetLastError()));
    TOKEN_ELEVATION elevation{};
    const BOOL known = GetTokenInformation(linked.LinkedToken, TokenElevation, &elevation,
                                           sizeof elevation, &size);
    HANDLE primary = nullptr;
    const BOOL made = DuplicateTokenEx(linked.LinkedToken, TOKEN_ALL_ACCESS, nullptr,
                                       SecurityImpersonation, TokenPrimary, &primary);
    CloseHandle(linked.LinkedToken);
    if (!known || elevation.TokenIsElevated != 0)
        throw StepFailed("the driver's linked token is not a limited one");
    if (!made)
        throw StepFailed("cannot make a primary token, error " + std::to_string(GetLastError()));
    return primary;
}

void Session::Start(const std::string& arguments, StartAs how)
{
    if (ProgramRunning())
        throw StepFailed("the program is running already");
    if (process_.hProcess) {
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
        process_ = {};
    }
    if (!job_) {
        job_ = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (job_)
            SetInformationJobObject(job_, JobObjectExtendedLimitInformation, &limits,
                                    sizeof limits);
    }
    commandMode_ = !arguments.empty();
    box_ = nullptr;
    const std::wstring program = Wide(program_), folder = Wide(folder_);
    if (how == StartAs::Administrator) {
        const std::wstring parameters = Wide(arguments);
        SHELLEXECUTEINFOW start{};
        start.cbSize = sizeof start;
        start.fMask = SEE_MASK_NOASYNC | SEE_MASK_NOCLOSEPROCESS;
        start.lpVerb = L"runas";
        start.lpFile = program.c_str();
        start.lpParameters = parameters.c_str();
        start.lpDirectory = folder.c_str();
        start.nShow = SW_SHOWNORMAL;
        if (!ShellExecuteExW(&start) || start.hProcess == nullptr)
            throw StepFailed("ShellExecuteEx runas did not start " + program_ + ", error " +
                             std::to_string(GetLastError()));
        process_.hProcess = start.hProcess;
        process_.dwProcessId = GetProcessId(start.hProcess);
        if (job_)
            AssignProcessToJobObject(job_, process_.hProcess);
    } else {
        std::wstring commandLine =
            Wide("\"" + program_ + "\"" + (commandMode_ ? " " + arguments : ""));
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        BOOL started = FALSE;
        if (how == StartAs::Limited) {
            const HANDLE token = LimitedToken();
            started = CreateProcessAsUserW(token, program.c_str(), commandLine.data(), nullptr,
                                           nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                                           folder.c_str(), &startup, &process_);
            CloseHandle(token);
        } else {
            started =
                CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                               CREATE_SUSPENDED, nullptr, folder.c_str(), &startup, &process_);
        }
        if (!started)
            throw StepFailed("cannot start " + program_ + " in " + folder_ + ", error " +
                             std::to_string(GetLastError()));
        if (job_)
            AssignProcessToJobObject(job_, process_.hProcess);
        ResumeThread(process_.hThread);
    }
    if (commandMode_)
        return;
    if (!WaitFor([&] { return FindMainWindow() != nullptr || !ProgramRunning(); }) ||
        !FindMainWindow())
        throw StepFailed("the main window did not appear");
}

// A command runs without the main window.
void Session::NoMainWindowInCommandMode() const
{
    if (commandMode_ && ProgramRunning() && FindMainWindow())
        throw StepFailed("the main window shows while the program runs a command");
}

void Session::ExpectMessageBox(const std::string& text, bool errorIcon, bool wholeText)
{
    const std::string what = errorIcon ? "error box" : "message box";
    box_ = WaitForBox(what);
    if (!GetDlgItem(box_, kMessageTextId))
        throw StepFailed("the open box is not a message box: " + Shown(TextOf(box_)));
    const std::string caption = TextOf(box_);
    if (caption != kTitle)
        throw StepFailed("the " + what + "'s caption is " + Shown(caption));
    const std::string shown = TextOf(BoxChild(kMessageTextId));
    if (wholeText ? shown != text : shown.compare(0, text.size(), text) != 0)
        throw StepFailed("the " + what + " shows " + Shown(shown) + ", expected " +
                         (wholeText ? "" : "it to start with ") + Shown(text));
    if (HasErrorIcon(box_) != errorIcon)
        throw StepFailed(errorIcon ? "the box has no error icon" : "the box shows an icon");
    if (!GetDlgItem(box_, IDOK) || TextOf(GetDlgItem(box_, IDOK)) != "OK")
        throw StepFailed("the box has no \"OK\" button");
}

// An error or a report in either form: the message box while the text fits
// it.
void Session::ExpectFitting(const std::string& text, bool errorIcon, bool wholeText)
{
    box_ = WaitForBox(errorIcon ? "error box" : "report");
    if (GetDlgItem(box_, kMessageTextId)) {
        ExpectMessageBox(text, errorIcon, wholeText);
        return;
    }
    Say(errorIcon ? "     the error shows in the report box" : "     it shows in the report box");
    ExpectReport(text, errorIcon, wholeText);
}

// The report box's text field; the box must be open.
HWND Session::ReportText()
{
    if (!box_)
        box_ = WaitForBox("report box");
    HWND text = GetDlgItem(box_, kReportTextId);
    if (!text || !IsClass(text, L"Edit"))
        throw StepFailed("the open box is not the report box: " + Shown(TextOf(box_)));
    return text;
}

// The position of a character in the text field's client area; the field
// places characters scrolled out of sight outside it.
POINT CharacterPosition(HWND text, std::size_t index)
{
    const DWORD_PTR position = SendMessageW(text, EM_POSFROMCHAR, index, 0);
    return {static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
}

bool CharacterShows(HWND text, std::size_t index)
{
    RECT client{};
    GetClientRect(text, &client);
    const POINT at = CharacterPosition(text, index);
    return at.y >= 0 && at.y < client.bottom && at.x >= 0 && at.x < client.right;
}

// The start of the text's last line that holds anything, in the field's
// UTF-16 units.
std::size_t LastLineStart(const std::wstring& text)
{
    const std::size_t end = text.find_last_not_of(L"\r\n");
    const std::size_t lineBreak =
        end == std::wstring::npos ? std::wstring::npos : text.rfind(L'\n', end);
    return lineBreak == std::wstring::npos ? 0 : lineBreak + 1;
}

void Session::ExpectReport(const std::string& text, bool errorIcon, bool wholeText)
{
    box_ = WaitForBox(errorIcon ? "error box" : "report box");
    const std::string caption = TextOf(box_);
    if (caption != kTitle)
        throw StepFailed("the report box's caption is " + Shown(caption));
    HWND field = ReportText();
    const LONG style = GetWindowLongW(field, GWL_STYLE);
    if (!(style & ES_MULTILINE) || !(style & ES_READONLY) || !(style & WS_VSCROLL))
        throw StepFailed("the report's text is not read-only, multi-line and scrollable");
    if (!(GetWindowLongW(box_, GWL_STYLE) & WS_THICKFRAME))
        throw StepFailed("the report box cannot be resized");
    const RECT outer = ScreenRectOf(box_);
    Say("     report box " + Describe(outer));
    if (outer.left < 0 || outer.top < 0 || outer.right > GetSystemMetrics(SM_CXSCREEN) ||
        outer.bottom > GetSystemMetrics(SM_CYSCREEN))
        throw StepFailed("the report box leaves the screen: " + Describe(outer));
    const std::wstring wide = WideTextOf(field);
    const std::string shown = Utf8(wide);
    Say("     report of " + std::to_string(wide.size()) + " characters, " +
        std::to_string(Send(field, EM_GETLINECOUNT)) + " lines as wrapped");
    if (wholeText ? shown != text : shown.compare(0, text.size(), text) != 0) {
        std::size_t at = 0;
        while (at < shown.size() && at < text.size() && shown[at] == text[at])
            ++at;
        // From the start of the character that differs.
        while (at > 0 && (static_cast<unsigned char>(shown[at]) & 0xC0) == 0x80)
            --at;
        throw StepFailed("the report differs from byte " + std::to_string(at) + ": " +
                         Shown(shown.substr(at, 80)) + ", expected " + Shown(text.substr(at, 80)));
    }
    if (!CharacterShows(field, 0))
        throw StepFailed("the report's first line does not show");
    if (HasErrorIcon(box_) != errorIcon)
        throw StepFailed(errorIcon ? "the report box has no error icon"
                                   : "the report box shows an icon");
    if (errorIcon) {
        // The icon stands left of the text, clear of it, inside the box.
        HWND icon = nullptr;
        for (HWND child : ChildrenOf(box_))
            if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
                IsClass(child, L"Static"))
                icon = child;
        const RECT iconRect = ClientRectOf(icon);
        const RECT textRect = ClientRectOf(field);
        Say("     error icon " + Describe(iconRect) + ", text " + Describe(textRect));
        if (iconRect.left < 0 || iconRect.top < 0 || iconRect.right > textRect.left)
            throw StepFailed("the error icon is not left of the text");
    }
    if (!GetDlgItem(box_, IDOK) || TextOf(GetDlgItem(box_, IDOK)) != "OK")
        throw StepFailed("the report box has no \"OK\" button");
    if (!(GetWindowLongW(GetDlgItem(box_, IDOK), GWL_STYLE) & BS_DEFPUSHBUTTON))
        throw StepFailed("\"OK\" is not the default button");
}

void Session::ScrollReportToEnd()
{
    HWND field = ReportText();
    const std::wstring text = WideTextOf(field);
    const std::size_t last = LastLineStart(text);
    // As the scroll bar's thumb dragged to the bottom does.
    Send(field, WM_VSCROLL, SB_BOTTOM);
    if (!WaitFor([&] { return CharacterShows(field, last); }))
        throw StepFailed("the report's last line does not show after scrolling: " +
                         Shown(Utf8(text.substr(last))));
}

// The whole text selected, as Ctrl+A leaves it: from the first character to
// the last.
void Session::ExpectReportSelected()
{
    HWND field = ReportText();
    const std::size_t length = WideTextOf(field).size();
    DWORD start = 0, end = 0;
    const auto selected = [&] {
        Send(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return start == 0 && end == length;
    };
    if (!WaitFor(selected))
        throw StepFailed("the report's selection is " + std::to_string(start) + " to " +
                         std::to_string(end) + ", not all of its " + std::to_string(length) +
                         " characters");
}

// The clipboard's text (CF_UNICODETEXT); nullopt while it holds none or
// another program has it open.
std::optional<std::wstring> ClipboardText()
{
    if (!OpenClipboard(nullptr))
        return std::nullopt;
    std::optional<std::wstring> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT))
        if (const auto* units = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = std::wstring(units);
            GlobalUnlock(data);
        }
    CloseClipboard();
    return text;
}

void ClearClipboard()
{
    if (!OpenClipboard(nullptr) || !EmptyClipboard())
        throw StepFailed("the clipboard cannot be emptied, error " +
                         std::to_string(GetLastError()));
    CloseClipboard();
}

void Session::ExpectClipboardReport()
{
    const std::wstring report = WideTextOf(ReportText());
    std::optional<std::wstring> held;
    if (!WaitFor([&] { return (held = ClipboardText()) && *held == report; }))
        throw StepFailed("the clipboard holds " +
                         (held ? Shown(Utf8(held->substr(0, 80))) : std::string("no text")) +
                         ", not the report's " + std::to_string(report.size()) + " characters");
}

void Session::ExpectBox()
{
    box_ = WaitForBox("box");
    HWND text = GetDlgItem(box_, kMessageTextId);
    if (!text)
        text = GetDlgItem(box_, kReportTextId);
    Say("     " + TextOf(box_) + ": " + Shown(text ? TextOf(text) : ""));
}

void Session::Hold(const std::string& path)
{
    if (held_ != INVALID_HANDLE_VALUE)
        CloseHandle(held_);
    // As the game or an editor holds a file it has open: no one else may
    // read or write it meanwhile.
    held_ = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (held_ == INVALID_HANDLE_VALUE)
        throw StepFailed("cannot hold " + path + ", error " + std::to_string(GetLastError()));
}

void Session::Release()
{
    if (held_ != INVALID_HANDLE_VALUE)
        CloseHandle(held_);
    held_ = INVALID_HANDLE_VALUE;
}

constexpr const char* kBrowseCaption = "&Browse\xE2\x80\xA6"; // "&Browse…" in UTF-8

// `firstLine` empty: the question as first asked, with `field` in the edit
// field; otherwise the question asked again, `firstLine` above the prompt.
void Session::ExpectInput(const std::string& field, const std::string& firstLine)
{
    box_ = WaitForBox("input box");
    const std::string caption = TextOf(box_);
    if (caption != kInputCaption)
        throw StepFailed("the open box is captioned " + Shown(caption));
    const std::string prompt = firstLine.empty() ? kInputPrompt : firstLine + "\r\n" + kInputPrompt;
    HWND edit = nullptr;
    bool promptShown = false;
    HWND browse = nullptr;
    for (HWND child : ChildrenOf(box_)) {
        if (IsClass(child, L"Edit"))
            edit = child;
        else if (TextOf(child) == prompt)
            promptShown = true;
        else if (IsClass(child, L"Button") && TextOf(child) == kBrowseCaption)
            browse = child;
    }
    if (!promptShown)
        throw StepFailed("the input box does not show the prompt " + Shown(prompt));
    if (!edit)
        throw StepFailed("the input box has no edit field");
    if (!browse || (GetWindowLongW(browse, GWL_STYLE) & WS_TABSTOP) == 0 ||
        !IsWindowVisible(browse))
        throw StepFailed("the input box has no \"Browse...\" button the keyboard reaches");
    if (Send(edit, EM_GETLIMITTEXT) != 255)
        throw StepFailed("the edit field does not stop at 255 characters");
    if (TextOf(BoxChild(IDOK)) != "OK" || TextOf(BoxChild(IDCANCEL)) != "Cancel")
        throw StepFailed("the input box's buttons are not \"OK\" and \"Cancel\"");
    if (firstLine.empty())
        ExpectField(field);
}

HWND Session::InputEdit()
{
    for (HWND child : ChildrenOf(box_ ? box_ : WaitForBox("input box")))
        if (IsClass(child, L"Edit"))
            return child;
    throw StepFailed("the open box has no edit field");
}

void Session::ExpectField(const std::string& text)
{
    HWND edit = InputEdit();
    // The selection counts UTF-16 units.
    const std::size_t units = Wide(text).size();
    std::string value;
    DWORD_PTR selection = 0;
    // The field may be filled a moment after a picker closes.
    WaitFor([&] {
        value = TextOf(edit);
        selection = Send(edit, EM_GETSEL);
        return value == text && LOWORD(selection) == 0 && HIWORD(selection) == units;
    });
    if (value != text)
        throw StepFailed("the edit field holds " + Shown(value) + ", expected " + Shown(text));
    if (LOWORD(selection) != 0 || HIWORD(selection) != units)
        throw StepFailed("the text in the edit field is not all selected");
}

void Session::ExpectBoxFocus(const std::string& caption)
{
    HWND box = box_ ? box_ : WaitForBox("input box");
    const DWORD thread = GetWindowThreadProcessId(box, nullptr);
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    const auto focusCaption = [&] {
        return info.hwndFocus ? WithoutAccessKey(TextOf(info.hwndFocus)) : std::string();
    };
    if (!WaitFor([&] {
            return GetGUIThreadInfo(thread, &info) && info.hwndFocus &&
                   GetParent(info.hwndFocus) == box && focusCaption() == caption;
        }))
        throw StepFailed("the focus is on " +
                         (info.hwndFocus ? Shown(focusCaption()) : std::string("nothing")) +
                         ", expected " + Shown(caption));
}

// The picker is a window of the program's other than the input box, owned
// by it.
void Session::ExpectPicker(const std::string& caption)
{
    HWND box = box_ ? box_ : WaitForBox("input box");
    HWND picker = nullptr;
    if (!WaitFor([&] {
            for (HWND window : TopWindows())
                if (window != box && GetWindow(window, GW_OWNER) == box)
                    picker = window;
            return picker != nullptr;
        }))
        throw StepFailed("no folder picker opened over the input box");
    Say("     folder picker " + Shown(TextOf(picker)) + " (" + ClassOf(picker) + ")");
    if (!caption.empty() && TextOf(picker) != caption)
        throw StepFailed("the folder picker's caption is " + Shown(TextOf(picker)) + ", expected " +
                         Shown(caption));
}

// Types each character as the keyboard would give it (one beyond UTF-16's
// first plane as its two units, as Windows' own input does).
void TypeKeys(const std::string& text)
{
    for (const wchar_t unit : Wide(text)) {
        for (const bool release : {false, true}) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = static_cast<WORD>(unit);
            input.ki.dwFlags = KEYEVENTF_UNICODE | (release ? KEYEVENTF_KEYUP : 0);
            if (SendInput(1, &input, sizeof input) != 1)
                throw StepFailed("SendInput failed, error " + std::to_string(GetLastError()));
        }
        Sleep(15);
    }
    Sleep(100);
}

void Session::Type(const std::string& text)
{
    HWND edit = nullptr;
    for (HWND child : ChildrenOf(box_ ? box_ : WaitForBox("input box")))
        if (IsClass(child, L"Edit"))
            edit = child;
    if (!edit)
        throw StepFailed("the open box has no edit field");
    const std::wstring wide = Wide(text);
    Send(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    if (TextOf(edit) != text)
        throw StepFailed("the edit field holds " + Shown(TextOf(edit)) + " after typing");
}

void Session::Press(int id)
{
    if (!box_)
        box_ = WaitForBox("box");
    HWND button = BoxChild(id);
    // Posted, not sent: the click ends the box's modal loop, and the program
    // may go on into a long command before it would answer a sent message.
    PostMessageW(button, BM_CLICK, 0, 0);
    HWND closing = box_;
    box_ = nullptr;
    if (!WaitFor([&] { return !IsWindow(closing) || !IsWindowVisible(closing); }))
        throw StepFailed("the box did not close");
}

void Session::ExpectNoBox()
{
    // A box the program is about to open would come within this time.
    Sleep(300);
    if (HWND box = FindBox())
        throw StepFailed("a box is open: " + Shown(TextOf(box)));
}

void Session::Click(const std::string& caption)
{
    const RECT r = ScreenRectOf(ButtonCaptioned(caption));
    ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

POINT Session::CloseBox()
{
    // Find the close box as the window itself reports it: the hit test of
    // the caption bar's right end.
    HWND window = MainWindow();
    const RECT r = ScreenRectOf(window);
    long sumX = 0, sumY = 0, hits = 0;
    for (int y = r.top; y < r.top + 40 && y < r.bottom; y += 2)
        for (int x = r.right - 1; x > r.right - 80 && x > r.left; x -= 2)
            if (Send(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) {
                sumX += x;
                sumY += y;
                ++hits;
            }
    if (hits == 0)
        throw StepFailed("the window has no close box");
    return {static_cast<LONG>(sumX / hits), static_cast<LONG>(sumY / hits)};
}

void Session::AimCloseBox()
{
    aimedCloseBox_ = CloseBox();
    aimedWindow_ = MainWindow();
}

void Session::ClickCloseBox()
{
    // The aimed one while its window is there: nothing is asked of it.
    const POINT at =
        aimedWindow_ != nullptr && IsWindow(aimedWindow_) ? aimedCloseBox_ : CloseBox();
    ClickAt(at.x, at.y);
}

// What the system asks of a window to tell that it is not hung, with a
// bound far below the five seconds after which Windows gives up on it: a
// message sent to it is answered, and a repaint asked for is done.
void Session::ExpectResponding()
{
    constexpr UINT kAnswerMs = 500;
    // Found by its class, which asks the window nothing.
    HWND window = nullptr;
    for (HWND top : TopWindows())
        if (ClassOf(top) == "KSActivatorForm")
            window = top;
    if (!window)
        throw StepFailed("the main window is not there");
    const DWORD start = GetTickCount();
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &result))
        throw StepFailed("the window did not answer a message within " + std::to_string(kAnswerMs) +
                         " ms");
    const DWORD answered = GetTickCount() - start;
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    if (!WaitFor([&] { return !GetUpdateRect(window, nullptr, FALSE); }, kAnswerMs))
        throw StepFailed("the window did not repaint within " + std::to_string(kAnswerMs) + " ms");
    if (IsHungAppWindow(window))
        throw StepFailed("the system takes the window as hung");
    Say("     answered in " + std::to_string(answered) + " ms, repainted in " +
        std::to_string(GetTickCount() - start - answered) + " ms");
}

void Session::ExpectNoFile(const std::string& path)
{
    if (GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES)
        throw StepFailed(path + " is there");
}

void Session::ExpectFocus(const std::string& caption)
{
    HWND window = MainWindow();
    HWND button = ButtonCaptioned(caption);
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!WaitFor([&] { return GetGUIThreadInfo(thread, &info) && info.hwndFocus == button; }))
        throw StepFailed("the focus is on " +
                         (info.hwndFocus ? Shown(TextOf(info.hwndFocus)) : std::string("nothing")) +
                         ", expected " + Shown(caption));
}

// What a screen reader asks of the button. The role comes from oleacc's proxy
// for the window's class and style, so those are checked first: a "Button"
// window of push-button type is a push button to Windows' oleacc. Wine's
// oleacc answers the client role for every class but the edit field.
void Session::ExpectAccessible(const std::string& caption)
{
    HWND button = ButtonCaptioned(caption);
    wchar_t realClassWide[64] = {};
    RealGetWindowClassW(button, realClassWide, 64);
    const std::string realClass = Utf8(realClassWide, wcslen(realClassWide));
    const LONG type = GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK;
    if (lstrcmpiW(realClassWide, L"Button") != 0 ||
        (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON && type != BS_OWNERDRAW))
        throw StepFailed("the button's window is of class " + Shown(realClass) + ", type " +
                         std::to_string(type) + ", not a push button");
    IAccessible* accessible = nullptr;
    // mingw-w64's import library for oleacc.dll names the interface's id as
    // an import: __uuidof gives the id itself.
    const HRESULT got =
        AccessibleObjectFromWindow(button, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&accessible));
    if (FAILED(got) || accessible == nullptr)
        throw StepFailed("no accessible object for the button, error " + std::to_string(got));
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role{};
    BSTR name = nullptr, shortcut = nullptr, action = nullptr;
    const bool answered = SUCCEEDED(accessible->get_accRole(self, &role)) &&
                          SUCCEEDED(accessible->get_accName(self, &name));
    accessible->get_accKeyboardShortcut(self, &shortcut);
    accessible->get_accDefaultAction(self, &action);
    accessible->Release();
    const std::string shownName = Narrow(name), shownShortcut = Narrow(shortcut),
                      shownAction = Narrow(action);
    SysFreeString(name);
    SysFreeString(shortcut);
    SysFreeString(action);
    const long roleId = role.vt == VT_I4 ? role.lVal : -1;
    Say("     class " + realClass + ", role " + std::to_string(roleId) + ", name " +
        Shown(shownName) + ", shortcut " + Shown(shownShortcut) + ", default action " +
        Shown(shownAction));
    if (!answered)
        throw StepFailed("the accessible object gives no role or name");
    if (shownName != caption)
        throw StepFailed("the accessible name is " + Shown(shownName) + ", expected " +
                         Shown(caption));
    // Announced with its access key, which the window text's "&" marks.
    const std::string text = TextOf(button);
    const std::size_t mark = text.find('&');
    if (mark == std::string::npos || mark + 1 >= text.size())
        throw StepFailed("the button's text " + Shown(text) + " marks no access key");
    const std::string expectedShortcut =
        std::string("Alt+") +
        static_cast<char>(std::toupper(static_cast<unsigned char>(text[mark + 1])));
    if (shownShortcut != expectedShortcut)
        throw StepFailed("the accessible keyboard shortcut is " + Shown(shownShortcut) +
                         ", expected " + Shown(expectedShortcut));
    if (roleId != ROLE_SYSTEM_PUSHBUTTON) {
        if (!(UnderWine() && roleId == ROLE_SYSTEM_CLIENT))
            throw StepFailed("the accessible role is " + std::to_string(roleId) +
                             ", expected a push button (" + std::to_string(ROLE_SYSTEM_PUSHBUTTON) +
                             ")");
        Say("     Wine's oleacc gives the client role to every button; Windows' gives a push "
            "button's window the push-button role");
    }
}

void Session::ExpectLabel(const std::string& name, const std::string& text)
{
    HWND label = ControlNamed(name);
    std::string shown;
    if (!WaitFor([&] {
            shown = TextOf(label);
            return shown == text;
        }))
        throw StepFailed(name + " shows " + Shown(shown) + ", expected " + Shown(text));
}

void Session::ExpectLayout()
{
    HWND window = MainWindow();
    const RECT outer = ScreenRectOf(window);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    Say("     window " + Describe(outer) + " on a " + std::to_string(screenWidth) + "x" +
        std::to_string(screenHeight) + " screen");
    RECT client{};
    GetClientRect(window, &client);
    if (client.right != kClientWidth || client.bottom != kClientHeight)
        throw StepFailed("client area " + Describe(client) + ", expected 292x118");
    // Centred by its outer size over the whole screen, with C++'s division,
    // which truncates toward zero as the program's does.
    const int left = (screenWidth - width) / 2;
    const int top = (screenHeight - height) / 2;
    if (outer.left != left || outer.top != top)
        throw StepFailed("window at (" + std::to_string(outer.left) + "," +
                         std::to_string(outer.top) + "), expected (" + std::to_string(left) + "," +
                         std::to_string(top) + ")");
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    if (!(style & WS_CAPTION) || !(style & WS_SYSMENU) || (style & WS_THICKFRAME) ||
        (style & WS_MINIMIZEBOX) || (style & WS_MAXIMIZEBOX))
        throw StepFailed("the frame is not a fixed dialog frame with a close box only");
    for (const StoredControl& control : kControls) {
        const RECT r = ClientRectOf(ControlNamed(control.name));
        if (control.isButton &&
            (r.right - r.left != control.width || r.bottom - r.top != control.height))
            throw StepFailed(std::string(control.name) + " is " + Describe(r));
    }
}

// The window whose layout the density steps look at: the program's open
// box, or else its main window.
HWND Session::LayoutWindow() const
{
    if (HWND box = FindBox())
        return box;
    return MainWindow();
}

// A message whose lParam points at a structure, sent into the window's own
// process: the structure is copied there and back.
template <typename T>
bool SendWithStructure(HWND window, UINT message, WPARAM wParam, T& data, LRESULT& result)
{
    DWORD id = 0;
    GetWindowThreadProcessId(window, &id);
    const HANDLE process =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
    if (process == nullptr)
        throw StepFailed("could not open the program's process, error " +
                         std::to_string(GetLastError()));
    void* remote =
        VirtualAllocEx(process, nullptr, sizeof data, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    bool sent = false;
    if (remote != nullptr && WriteProcessMemory(process, remote, &data, sizeof data, nullptr)) {
        DWORD_PTR answer = 0;
        sent = SendMessageTimeoutW(window, message, wParam, reinterpret_cast<LPARAM>(remote),
                                   SMTO_ABORTIFHUNG, kWaitMs, &answer) != 0;
        result = static_cast<LRESULT>(answer);
        if (sent)
            ReadProcessMemory(process, remote, &data, sizeof data, nullptr);
    }
    if (remote != nullptr)
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return sent;
}

// What Windows does when a window moves to a monitor of another density, or
// the player changes the scale (Wine sends neither message): asks the window
// for its size there (WM_GETDPISCALEDSIZE), Windows' own guess being the
// size scaled; then tells it the new density with the rectangle it suggests,
// the window's top-left corner kept (WM_DPICHANGED).
void Session::ChangeDpi(const std::string& argument)
{
    const int dpi = std::atoi(argument.c_str());
    if (dpi < 48 || dpi > 480)
        throw StepFailed("not a density: " + argument);
    HWND window = LayoutWindow();
    const RECT outer = ScreenRectOf(window);
    // The density it has: the last one sent to it, or the system's.
    int oldDpi = 96;
    if (const auto sent = dpiSent_.find(window); sent != dpiSent_.end()) {
        oldDpi = sent->second;
    } else if (const HDC screen = GetDC(nullptr)) {
        oldDpi = GetDeviceCaps(screen, LOGPIXELSY);
        ReleaseDC(nullptr, screen);
    }
    SIZE size{MulDiv(outer.right - outer.left, dpi, oldDpi),
              MulDiv(outer.bottom - outer.top, dpi, oldDpi)};
    LRESULT answered = 0;
    if (!SendWithStructure(window, kGetDpiScaledSize, static_cast<WPARAM>(dpi), size, answered))
        throw StepFailed("WM_GETDPISCALEDSIZE was not answered");
    Say("     " + std::string(answered ? "its size at " : "no size of its own at ") + argument +
        ": " + std::to_string(size.cx) + "x" + std::to_string(size.cy));
    RECT suggested{outer.left, outer.top, outer.left + size.cx, outer.top + size.cy};
    LRESULT ignored = 0;
    if (!SendWithStructure(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), suggested, ignored))
        throw StepFailed("WM_DPICHANGED was not answered");
    dpiSent_[window] = dpi;
    const RECT now = ScreenRectOf(window);
    Say("     now " + Describe(now));
}

// The layout of a window as its program made it: its outer size, and each
// control's class, id, place in the client area and size.
std::string LayoutOf(HWND window)
{
    const RECT outer = ScreenRectOf(window);
    std::ostringstream out;
    out << "window " << outer.right - outer.left << "x" << outer.bottom - outer.top << "\n";
    for (HWND child : ChildrenOf(window)) {
        if (GetParent(child) != window)
            continue;
        out << ClassOf(child) << " " << GetDlgCtrlID(child) << " " << Describe(ClientRectOf(child))
            << "\n";
    }
    return out.str();
}

void Session::SaveLayout(const std::string& path)
{
    const std::string layout = LayoutOf(LayoutWindow());
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    const bool saved =
        file != INVALID_HANDLE_VALUE &&
        WriteFile(file, layout.data(), static_cast<DWORD>(layout.size()), &written, nullptr) &&
        written == layout.size();
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (!saved)
        throw StepFailed("could not write " + path);
    Say("     layout saved:\n" + layout);
}

void Session::ExpectLayoutAs(const std::string& path)
{
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw StepFailed("could not read " + path);
    std::string saved(64 * 1024, '\0');
    DWORD read = 0;
    ReadFile(file, saved.data(), static_cast<DWORD>(saved.size()), &read, nullptr);
    CloseHandle(file);
    saved.resize(read);
    const std::string layout = LayoutOf(LayoutWindow());
    if (layout != saved)
        throw StepFailed("the layout is\n" + layout + "expected, as in " + path + ",\n" + saved);
    Say("     the layout is as in " + path);
}

void Session::Shot(const std::string& name)
{
    if (shotFolder_.empty()) {
        Say("     no shot folder: " + name + " not taken");
        return;
    }
    // Let the windows finish painting first.
    Sleep(400);
    const std::string done = shotFolder_ + "\\" + name + ".done";
    DeleteFileW(Wide(done).c_str());
    Say("SHOT " + name);
    if (!WaitFor([&] { return GetFileAttributesW(Wide(done).c_str()) != INVALID_FILE_ATTRIBUTES; }))
        throw StepFailed("the screenshot " + name + " was not taken");
    DeleteFileW(Wide(done).c_str());
}

void Session::WaitForFile(const std::string& paths)
{
    std::vector<std::string> alternatives;
    std::istringstream list(paths);
    for (std::string path; std::getline(list, path, '|');)
        alternatives.push_back(path);
    // Polled as often as the system lets: the file may be there only briefly.
    const DWORD start = GetTickCount();
    for (;;) {
        for (const std::string& path : alternatives) {
            WIN32_FILE_ATTRIBUTE_DATA data{};
            if (GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data) &&
                (data.nFileSizeHigh != 0 || data.nFileSizeLow != 0)) {
                Say("     " + path + " holds " + std::to_string(data.nFileSizeLow) + " bytes");
                return;
            }
        }
        if (!ProgramRunning())
            throw StepFailed("the program ended before " + paths + " held anything");
        if (GetTickCount() - start >= kWaitMs)
            throw StepFailed(paths + " did not appear within the time limit");
        Sleep(0);
    }
}

void Session::ExpectQuestion(const std::string& text)
{
    box_ = WaitForBox("question");
    const std::string caption = TextOf(box_);
    if (caption != kTitle)
        throw StepFailed("the question's caption is " + Shown(caption));
    const bool messageBox = GetDlgItem(box_, kMessageTextId) != nullptr;
    if (!messageBox)
        Say("     the question shows in the report box");
    const std::string shown = TextOf(BoxChild(messageBox ? kMessageTextId : kReportTextId));
    if (shown != text)
        throw StepFailed("the question shows " + Shown(shown) + ", expected " + Shown(text));
    if (!HasErrorIcon(box_))
        throw StepFailed("the question has no icon");
    // Its buttons with it: a box taller than the screen cannot be answered.
    const RECT outer = ScreenRectOf(box_);
    if (outer.left < 0 || outer.top < 0 || outer.right > GetSystemMetrics(SM_CXSCREEN) ||
        outer.bottom > GetSystemMetrics(SM_CYSCREEN))
        throw StepFailed("the question leaves the screen: " + Describe(outer));
    if (!GetDlgItem(box_, IDYES) || !GetDlgItem(box_, IDNO) || GetDlgItem(box_, IDOK))
        throw StepFailed("the box's buttons are not Yes and No");
}

// As a screenshot is asked for: the runner does its part, then says so.
void Session::Request(const std::string& name)
{
    if (shotFolder_.empty())
        throw StepFailed("no work folder for the request " + name);
    const std::string done = shotFolder_ + "\\" + name + ".done";
    DeleteFileW(Wide(done).c_str());
    Say("REQUEST " + name);
    // The runner's part may take longer than a step: a second copy of the
    // program it runs waits 5 seconds for the first before it refuses.
    if (!WaitFor([&] { return GetFileAttributesW(Wide(done).c_str()) != INVALID_FILE_ATTRIBUTES; },
                 6 * kWaitMs))
        throw StepFailed("the runner did not do " + name);
    DeleteFileW(Wide(done).c_str());
}

void Session::KillAndWait()
{
    Kill();
    if (WaitForSingleObject(process_.hProcess, kWaitMs) != WAIT_OBJECT_0)
        throw StepFailed("the program did not end when killed");
}

void Session::ExpectExit(DWORD code)
{
    if (!process_.hProcess)
        throw StepFailed("the program was never started");
    if (!WaitFor([&] {
            NoMainWindowInCommandMode();
            return !ProgramRunning();
        }))
        throw StepFailed("the program did not end");
    DWORD exitCode = 0;
    GetExitCodeProcess(process_.hProcess, &exitCode);
    if (exitCode != code)
        throw StepFailed("exit code " + std::to_string(exitCode) + ", expected " +
                         std::to_string(code));
}

// Every step the script can hold: its name, its argument as the help shows it,
// what it does, whether it needs the program running, and the code that runs
// it. The dispatch and `driver --help` both come from this table.
const std::vector<Session::Step>& Session::Steps()
{
    using S = Session;
    using A = const std::string&;
    constexpr auto kAny = Needs::Nothing;
    constexpr auto kRun = Needs::RunningProgram;
    static const std::vector<Step> kSteps = {
        {"start", "[ARGS]",
         "start the program in the mod folder; wait for its window.\n"
         "With ARGS (its command line, \"/activate /quiet\" say) it\n"
         "runs a command: no window is waited for, and from then on\n"
         "every step fails if its main window shows",
         kAny, [](S& s, A a) { s.Start(a, StartAs::Own); }},
        {"start-limited", "[ARGS]",
         "the same, with the limited token of the driver's own\n"
         "(a program not run as administrator)",
         kAny, [](S& s, A a) { s.Start(a, StartAs::Limited); }},
        {"runas", "[ARGS]",
         "start it as Windows' \"Run as administrator\" does\n"
         "(ShellExecuteEx, verb \"runas\"), in the mod folder, as a command",
         kAny, [](S& s, A a) { s.Start(a, StartAs::Administrator); }},
        {"request", "NAME",
         "ask the runner to do NAME (the scenario's part) and wait until\n"
         "it is done",
         kAny, [](S& s, A a) { s.Request(a); }},
        {"expect-message", "TEXT", "a plain message box (title caption, no icon) shows TEXT", kRun,
         [](S& s, A a) { s.ExpectMessageBox(Unescaped(a), false); }},
        {"expect-error", "TEXT",
         "an error box (title caption, error icon) shows TEXT: the\n"
         "message box, or the report box if TEXT does not fit that\n"
         "on this screen (paths and pixel density decide)",
         kRun, [](S& s, A a) { s.ExpectFitting(Unescaped(a), true, true); }},
        {"expect-error-start", "TEXT",
         "an error box whose text starts with TEXT (notes may follow)", kRun,
         [](S& s, A a) { s.ExpectFitting(Unescaped(a), true, false); }},
        {"expect-message-or-report", "TEXT",
         "a command's closing report (title caption, no icon)\n"
         "shows TEXT: the message box, or the report box if TEXT\n"
         "does not fit that on this screen",
         kRun, [](S& s, A a) { s.ExpectFitting(Unescaped(a), false, true); }},
        {"expect-report", "TEXT",
         "the report box (title caption, no icon, read-only scrollable\n"
         "text, resizable, on the screen) shows TEXT, from its first line",
         kRun, [](S& s, A a) { s.ExpectReport(Unescaped(a), false); }},
        {"expect-report-file", "PATH", "the same, with the text held in the file PATH", kRun,
         [](S& s, A a) { s.ExpectReport(FileText(a), false); }},
        {"expect-error-report", "TEXT", "the report box with the error icon shows TEXT", kRun,
         [](S& s, A a) { s.ExpectReport(Unescaped(a), true); }},
        {"expect-error-report-file", "PATH", "the same, with the text held in the file PATH", kRun,
         [](S& s, A a) { s.ExpectReport(FileText(a), true); }},
        {"scroll-report-end", "", "scroll the report box's text to its end; its last line shows",
         kRun, [](S& s, A) { s.ScrollReportToEnd(); }},
        {"expect-report-selected", "", "all of the report box's text is selected", kRun,
         [](S& s, A) { s.ExpectReportSelected(); }},
        {"empty-clipboard", "", "empty the clipboard, so that a copy shows in it", kAny,
         [](S&, A) { ClearClipboard(); }},
        {"expect-clipboard-report", "", "the clipboard holds the report box's whole text", kRun,
         [](S& s, A) { s.ExpectClipboardReport(); }},
        {"expect-box", "", "any box of the program; print its text", kRun,
         [](S& s, A) { s.ExpectBox(); }},
        {"hold", "PATH", "open the file PATH as another program would, sharing nothing", kAny,
         [](S& s, A a) { s.Hold(Unescaped(a)); }},
        {"release", "", "close the file held", kAny, [](S& s, A) { s.Release(); }},
        {"expect-input", "[TEXT]",
         "the game-folder input box is open with its prompt, TEXT\n"
         "(\"C:\\\" by default) in the field and all of it selected, and\n"
         "its \"Browse…\" button",
         kRun, [](S& s, A a) { s.ExpectInput(a.empty() ? kInputDefault : Unescaped(a), ""); }},
        {"expect-input-after", "LINE",
         "the same box asked again: LINE is its prompt's first line\n"
         "(the field is not looked at)",
         kRun, [](S& s, A a) { s.ExpectInput("", Unescaped(a)); }},
        {"expect-field", "TEXT", "the input box's edit field holds TEXT, all of it selected", kRun,
         [](S& s, A a) { s.ExpectField(Unescaped(a)); }},
        {"expect-box-focus", "TEXT",
         "the control of the input box captioned TEXT (without the\n"
         "access key's \"&\") has the keyboard focus",
         kRun, [](S& s, A a) { s.ExpectBoxFocus(Unescaped(a)); }},
        {"expect-picker", "[CAPTION]",
         "the system's folder picker is open over the input box; print\n"
         "its caption, which is CAPTION when given",
         kRun, [](S& s, A a) { s.ExpectPicker(a); }},
        {"type-keys", "TEXT", "type TEXT on the keyboard, one character after the other", kRun,
         [](S&, A a) { TypeKeys(Unescaped(a)); }},
        {"type", "TEXT", "replace the text in the input box's edit field", kRun,
         [](S& s, A a) { s.Type(Unescaped(a)); }},
        {"expect-question", "TEXT",
         "a Yes/No box (title caption, an icon: error or question)\n"
         "shows TEXT, all of it on the screen: the message box, or\n"
         "the report box if TEXT does not fit that",
         kRun, [](S& s, A a) { s.ExpectQuestion(Unescaped(a)); }},
        {"ok", "", "press the open box's OK and wait until the box is gone", kRun,
         [](S& s, A) { s.Press(IDOK); }},
        {"cancel", "", "the same with its Cancel", kRun, [](S& s, A) { s.Press(IDCANCEL); }},
        {"yes", "", "the same with its Yes", kRun, [](S& s, A) { s.Press(IDYES); }},
        {"no", "", "the same with its No", kRun, [](S& s, A) { s.Press(IDNO); }},
        {"expect-no-box", "", "none of the program's boxes is open", kRun,
         [](S& s, A) { s.ExpectNoBox(); }},
        {"click", "CAPTION",
         "click the main window's button with this caption (mouse);\n"
         "a caption is named without its access key's \"&\"",
         kRun, [](S& s, A a) { s.Click(Unescaped(a)); }},
        {"key", "KEYS",
         "press and release keys together, as \"+\" joins them: tab,\n"
         "shift+tab, space, enter, alt+a (names: tab space enter esc\n"
         "shift ctrl alt f4 end, a letter or a digit)",
         kRun, [](S&, A a) { PressKeys(a); }},
        {"key-down", "KEY", "press a key and hold it", kRun,
         [](S&, A a) { SendKey(VirtualKey(a), false); }},
        {"key-up", "KEY", "release a key held", kRun,
         [](S&, A a) { SendKey(VirtualKey(a), true); }},
        {"expect-focus", "CAPTION",
         "the main window's button with this caption has the keyboard focus", kRun,
         [](S& s, A a) { s.ExpectFocus(Unescaped(a)); }},
        {"expect-accessible", "CAPTION",
         "accessibility (MSAA) shows the button as a push button\n"
         "with this caption as its name",
         kRun, [](S& s, A a) { s.ExpectAccessible(Unescaped(a)); }},
        {"aim-close-box", "",
         "find the main window's close box for the clicks that follow\n"
         "(before a long command, whose window answers hit tests slowly)",
         kRun, [](S& s, A) { s.AimCloseBox(); }},
        {"click-close-box", "", "click the main window's close box (mouse)", kRun,
         [](S& s, A) { s.ClickCloseBox(); }},
        {"expect-responding", "",
         "the main window answers a message and repaints, each within\n"
         "half a second, and the system does not take it as hung (as\n"
         "during a long command)",
         kRun, [](S& s, A) { s.ExpectResponding(); }},
        {"close", "", "send WM_CLOSE to the main window", kRun,
         [](S& s, A) { PostMessageW(s.MainWindow(), WM_CLOSE, 0, 0); }},
        {"expect-label", "NAME TEXT", "the label NAME (as the form's layout names it) shows TEXT",
         kRun,
         [](S& s, A a) {
             const std::size_t space = a.find(' ');
             s.ExpectLabel(a.substr(0, space),
                           space == std::string::npos ? "" : Unescaped(a.substr(space + 1)));
         }},
        {"expect-layout", "", "window outer size, centred position, frame and controls", kRun,
         [](S& s, A) { s.ExpectLayout(); }},
        {"dpi", "N",
         "as Windows does when the open box (or else the main window)\n"
         "moves to a monitor of N pixels per inch: WM_GETDPISCALEDSIZE,\n"
         "then WM_DPICHANGED with the size answered at its top-left",
         kRun, [](S& s, A a) { s.ChangeDpi(a); }},
        {"save-layout", "PATH",
         "write the open box's (or else the main window's) outer size\n"
         "and its controls' places and sizes to the file PATH",
         kRun, [](S& s, A a) { s.SaveLayout(a); }},
        {"expect-layout-as", "PATH", "the same layout as the file PATH holds", kRun,
         [](S& s, A a) { s.ExpectLayoutAs(a); }},
        {"shot", "NAME", "ask the runner for a screenshot NAME and wait until it is taken", kRun,
         [](S& s, A a) { s.Shot(a); }},
        {"wait-file", "PATH[|PATH...]",
         "one of the files exists and holds at least one byte (the\n"
         "program is in the middle of writing it, say); prints which",
         kRun, [](S& s, A a) { s.WaitForFile(Unescaped(a)); }},
        {"expect-no-file", "PATH", "there is no file or folder PATH (yet)", kAny,
         [](S& s, A a) { s.ExpectNoFile(Unescaped(a)); }},
        {"kill", "",
         "end the program at once, as the task manager or a crash does,\n"
         "and wait until it is gone",
         kRun, [](S& s, A) { s.KillAndWait(); }},
        {"sleep", "MS", "wait MS milliseconds", kAny,
         [](S&, A a) { Sleep(static_cast<DWORD>(std::atoi(a.c_str()))); }},
        {"expect-exit", "CODE", "the program ends with exit code CODE", kAny,
         [](S& s, A a) { s.ExpectExit(static_cast<DWORD>(std::atoi(a.c_str()))); }},
    };
    return kSteps;
}

void Session::Run(const std::string& command, const std::string& argument)
{
    const auto& steps = Steps();
    const auto step =
        std::find_if(steps.begin(), steps.end(), [&](const Step& s) { return command == s.name; });
    if (step == steps.end())
        throw StepFailed("unknown step " + command);
    if (step->needs == Needs::RunningProgram && !ProgramRunning())
        throw StepFailed("the program is not running");
    NoMainWindowInCommandMode();
    step->run(*this, argument);
    NoMainWindowInCommandMode();
}

// The steps as `driver --help` lists them: a step's help starts beside its
// name when there is room, and its further lines line up under it.
std::string Session::Help()
{
    constexpr std::size_t kColumn = 27;
    std::string help;
    for (const Step& step : Steps()) {
        std::string head = std::string("  ") + step.name;
        if (*step.arguments)
            head += std::string(" ") + step.arguments;
        help += head;
        std::size_t at = head.size();
        if (at + 1 > kColumn) {
            help += "\n";
            at = 0;
        }
        std::istringstream lines(step.help);
        for (std::string line; std::getline(lines, line); at = 0)
            help += std::string(kColumn - at, ' ') + line + "\n";
    }
    return help;
}

// What was on the screen when a step failed, to tell a wrong text from a
// window that never came.
void Session::DumpWindows() const
{
    if (!ProgramRunning())
        return;
    for (HWND window : TopWindows()) {
        Say("     window " + ClassOf(window) + " " + Shown(TextOf(window)) + " " +
            Describe(ScreenRectOf(window)));
        for (HWND child : ChildrenOf(window))
            Say("       child " + ClassOf(child) + " id " + std::to_string(GetDlgCtrlID(child)) +
                " " + Shown(TextOf(child)) + " " + Describe(ClientRectOf(child)));
    }
}

// The arguments in UTF-8, from the command line as the system holds it: the
// C run-time's own arguments are in the ANSI code page.
std::vector<std::string> Arguments()
{
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 0; wide != nullptr && i < count; ++i)
        arguments.push_back(Utf8(wide[i], wcslen(wide[i])));
    LocalFree(wide);
    return arguments;
}

} // namespace

int main()
{
    // Plain "\n" line ends, whatever the console does with text mode.
    _setmode(_fileno(stdout), _O_BINARY);
    const std::vector<std::string> argv = Arguments();
    const std::size_t argc = argv.size();
    if (argc == 2 && argv[1] == "--help") {
        std::fputs(kUsage, stdout);
        std::fputs(("\nThe steps of a script:\n" + Session::Help()).c_str(), stdout);
        return 0;
    }
    if (argc < 4 || argc > 5) {
        std::fputs(kUsage, stdout);
        Say("driver --help lists the steps a script can hold.");
        return 2;
    }
    std::istringstream script;
    try {
        script.str(FileText(argv[3]));
    } catch (const StepFailed& failure) {
        Say("FAIL cannot read the script: " + std::string(failure.what()));
        return 2;
    }
    // For the accessibility steps.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Session session(argv[1], argv[2], argc == 5 ? argv[4] : "");
    std::string line;
    int lineNumber = 0;
    while (std::getline(script, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::string argument = space == std::string::npos ? "" : line.substr(space + 1);
        try {
            session.Run(command, argument);
            Say("ok   " + line);
        } catch (const StepFailed& failure) {
            Say("FAIL line " + std::to_string(lineNumber) + ": " + line);
            Say("     " + std::string(failure.what()));
            try {
                session.DumpWindows();
            } catch (const StepFailed&) {
            }
            session.Kill();
            return 1;
        }
    }
    if (session.ProgramRunning()) {
        Say("FAIL the program is still running at the end of the script");
        session.Kill();
        return 1;
    }
    Say("PASS");
    return 0;
}
