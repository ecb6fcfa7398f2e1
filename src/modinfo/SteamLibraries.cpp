#include "modinfo/SteamLibraries.h"

#include "fs/FileSystem.h"
#include "fs/Paths.h"
#include "fs/Registry.h"
#include "fs/Unicode.h"

#include <algorithm>

namespace ks {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

struct Token {
    enum class Kind { End, Text, Open, Close };
    Kind kind = Kind::End;
    std::string text;
};

// The tokens of Valve's key-value text, one at a time. A quoted text that
// does not end before the text does is the end: its value is not known.
class Tokens {
public:
    explicit Tokens(std::string_view text) : text_(text)
    {
        if (text_.starts_with(kUtf8Mark))
            text_.remove_prefix(kUtf8Mark.size());
    }

    Token Next()
    {
        for (;;) {
            SkipBlanksAndComments();
            if (at_ >= text_.size())
                return {};
            const char c = text_[at_];
            if (c == '{' || c == '}') {
                ++at_;
                return {c == '{' ? Token::Kind::Open : Token::Kind::Close, ""};
            }
            Token token{Token::Kind::Text, ""};
            if (c == '"') {
                if (!Quoted(token.text))
                    return {};
                return token;
            }
            Bare(token.text);
            // A condition ("[$WIN32]") applies to what is before it: it is
            // no key and no value.
            if (!(token.text.starts_with('[') && token.text.ends_with(']')))
                return token;
        }
    }

private:
    void SkipBlanksAndComments()
    {
        while (at_ < text_.size()) {
            if (static_cast<unsigned char>(text_[at_]) <= ' ') {
                ++at_;
            } else if (text_.substr(at_, 2) == "//") {
                const std::size_t end = text_.find('\n', at_);
                at_ = end == std::string_view::npos ? text_.size() : end + 1;
            } else {
                return;
            }
        }
    }

    // A text in double quotes: "\\" is "\" and "\"" a quote; a "\" before
    // anything else stays, so a path written with single "\" reads as meant.
    bool Quoted(std::string& out)
    {
        for (++at_; at_ < text_.size(); ++at_) {
            const char c = text_[at_];
            if (c == '"') {
                ++at_;
                return true;
            }
            if (c == '\\' && at_ + 1 < text_.size() &&
                (text_[at_ + 1] == '\\' || text_[at_ + 1] == '"'))
                ++at_;
            out += text_[at_];
        }
        return false;
    }

    void Bare(std::string& out)
    {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (static_cast<unsigned char>(c) <= ' ' || c == '"' || c == '{' || c == '}')
                return;
            out += c;
            ++at_;
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

bool IsNumber(const std::string& key)
{
    return !key.empty() &&
           std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsNamed(const std::string& key, const char* name)
{
    return fs::Folded(key) == fs::Folded(name);
}

// The library a key and its value name inside the blocks `open` (their keys,
// outermost first), if any.
bool NamesLibrary(const std::vector<std::string>& open, const std::string& key)
{
    if (open.empty() || !IsNamed(open[0], "libraryfolders"))
        return false;
    if (open.size() == 1)
        return IsNumber(key);
    return open.size() == 2 && IsNumber(open[1]) && IsNamed(key, "path");
}

// The first kMaxLibraryFileBytes of a file; nothing when it cannot be read.
std::string ReadStart(const std::string& path)
{
    fs::File file;
    if (fs::File::OpenRead(path, file) != fs::kErrorSuccess)
        return "";
    std::string bytes(kMaxLibraryFileBytes, '\0');
    std::size_t size = 0;
    while (size < bytes.size()) {
        std::size_t done = 0;
        if (file.Read(bytes.data() + size, bytes.size() - size, done) != fs::kErrorSuccess)
            return "";
        if (done == 0)
            break;
        size += done;
    }
    bytes.resize(size);
    return bytes;
}

} // namespace

std::vector<std::string> LibraryFoldersIn(std::string_view text)
{
    std::vector<std::string> libraries;
    std::vector<std::string> open;
    Tokens tokens(text);
    while (libraries.size() < kMaxLibraries) {
        Token key = tokens.Next();
        if (key.kind == Token::Kind::End)
            break;
        if (key.kind == Token::Kind::Close) {
            if (open.empty())
                break;
            open.pop_back();
            continue;
        }
        if (key.kind == Token::Kind::Open) {
            // A block without a key: nothing in it is a library.
            open.emplace_back();
            continue;
        }
        Token value = tokens.Next();
        if (value.kind == Token::Kind::End)
            break;
        if (value.kind == Token::Kind::Open) {
            open.push_back(std::move(key.text));
            continue;
        }
        if (value.kind == Token::Kind::Close) {
            // A key without its value ends its block.
            if (open.empty())
                break;
            open.pop_back();
            continue;
        }
        if (!NamesLibrary(open, key.text))
            continue;
        // Steam writes UTF-8: a folder in any script is the program's string as it is.
        if (!value.text.empty() && value.text.find(fs::kNoForm) == std::string::npos &&
            fs::IsUtf8(value.text))
            libraries.push_back(std::string(value.text));
    }
    return libraries;
}

std::vector<std::string> SteamLibraries(const std::string& steamFolder)
{
    const std::string steam = fs::WithFinalDelimiter(steamFolder);
    std::vector<std::string> libraries = {steam};
    for (const std::string& library : LibraryFoldersIn(ReadStart(steam + kLibraryFoldersFile)))
        libraries.push_back(fs::WithFinalDelimiter(library));
    return libraries;
}

std::vector<std::string> SteamFolders()
{
    if (auto path = fs::RegistryString(fs::RegistryRoot::CurrentUser, kSteamKey, kSteamPathValue)) {
        std::string folder = *path;
        std::replace(folder.begin(), folder.end(), '/', '\\');
        const std::size_t first = folder.find_first_not_of(" \t");
        if (first != std::string::npos)
            return {folder.substr(first, folder.find_last_not_of(" \t") + 1 - first)};
    }
    std::vector<std::string> folders;
    for (const std::string& drive : fs::FixedDrives())
        folders.push_back(fs::WithFinalDelimiter(drive) + "Program Files (x86)\\Steam\\");
    return folders;
}

} // namespace ks
