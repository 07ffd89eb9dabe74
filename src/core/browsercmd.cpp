#include "core/browsercmd.h"

namespace scrivlet {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
           || c == '_' || c == '~';
}

// Replaces the field codes of one Exec word; `usedUrl` is set when a URL code was among them.
std::string expandFieldCodes(const std::string& word, const std::string& url, bool& usedUrl)
{
    std::string out;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%' || i + 1 == word.size()) {
            out += word[i];
            continue;
        }
        const char code = word[++i];
        switch (code) {
        case '%':
            out += '%';
            break;
        case 'u':
        case 'U':
        case 'f':
        case 'F':
            out += url;
            usedUrl = true;
            break;
        default: // %i %c %k and the deprecated codes: nothing
            break;
        }
    }
    return out;
}

} // namespace

BrowserLaunch browserLaunch(bool sysBrowser, const std::string& browserPath, const std::string& fileName,
                            const std::function<bool(const std::string&)>& isExecutableFile)
{
    BrowserLaunch launch;
    if (sysBrowser) {
        if (!fileName.empty()) {
            launch.kind = BrowserLaunch::Kind::OpenWithDesktop;
            launch.file = fileName;
        } else {
            launch.reason = "the document has no file name";
        }
        return launch;
    }
    std::vector<std::string> words;
    if (!browserPath.empty() && isExecutableFile && isExecutableFile(browserPath)) {
        words.push_back(browserPath);
    } else {
        std::optional<std::vector<std::string>> split = splitCommandLine(browserPath);
        if (!split) {
            launch.reason = "the browser program in the options has a quote that is not closed";
            return launch;
        }
        words = std::move(*split);
    }
    if (words.empty()) {
        launch.reason = "no browser program is set in the options";
        return launch;
    }
    launch.kind = BrowserLaunch::Kind::StartProgram;
    launch.program = words.front();
    launch.arguments.assign(words.begin() + 1, words.end());
    if (!fileName.empty())
        launch.arguments.push_back(fileName);
    return launch;
}

std::string browserFailureText(const BrowserLaunch& launch)
{
    switch (launch.kind) {
    case BrowserLaunch::Kind::OpenWithDesktop:
        return "Unable to open " + launch.file + " in the system's browser.";
    case BrowserLaunch::Kind::StartProgram:
        return "Unable to start the browser " + launch.program + ".";
    case BrowserLaunch::Kind::Impossible:
        break;
    }
    return "Unable to start the browser: " + launch.reason + ".";
}

std::optional<std::vector<std::string>> splitCommandLine(std::string_view line)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false; // a word has begun, possibly empty ("")
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (isBlank(c)) {
            if (inWord)
                words.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\'') {
            const std::size_t end = line.find('\'', i + 1);
            if (end == std::string_view::npos)
                return std::nullopt;
            word.append(line.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i >= line.size())
                    return std::nullopt;
                const char d = line[i];
                if (d == '"')
                    break;
                if (d == '\\' && i + 1 < line.size()) {
                    const char next = line[i + 1];
                    if (next == '"' || next == '\\' || next == '$' || next == '`') {
                        word += next;
                        ++i;
                        continue;
                    }
                    if (next == '\n') {
                        ++i;
                        continue;
                    }
                }
                word += d;
            }
        } else if (c == '\\') {
            if (i + 1 < line.size()) {
                if (line[i + 1] != '\n')
                    word += line[i + 1];
                ++i;
            }
        } else {
            word += c;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

std::string fileUrl(std::string_view absolutePath)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char c : absolutePath) {
        const auto byte = static_cast<unsigned char>(c);
        if (isUnreserved(byte) || c == '/') {
            url += c;
        } else {
            url += '%';
            url += hex[byte >> 4];
            url += hex[byte & 0xF];
        }
    }
    return url;
}

std::vector<std::vector<std::string>> browserVariableCommands(std::string_view value)
{
    std::vector<std::vector<std::string>> commands;
    std::size_t start = 0;
    while (start <= value.size()) {
        std::size_t end = value.find(':', start);
        if (end == std::string_view::npos)
            end = value.size();
        std::optional<std::vector<std::string>> words = splitCommandLine(value.substr(start, end - start));
        if (words && !words->empty())
            commands.push_back(std::move(*words));
        start = end + 1;
    }
    return commands;
}

std::vector<std::string> withUrl(const std::vector<std::string>& command, const std::string& url)
{
    std::vector<std::string> result;
    bool usedUrl = false;
    for (const std::string& word : command) {
        std::string out;
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (word[i] == '%' && i + 1 < word.size() && (word[i + 1] == 's' || word[i + 1] == '%')) {
                if (word[i + 1] == 's') {
                    out += url;
                    usedUrl = true;
                } else {
                    out += '%';
                }
                ++i;
            } else {
                out += word[i];
            }
        }
        result.push_back(std::move(out));
    }
    if (!usedUrl)
        result.push_back(url);
    return result;
}

std::string desktopEntryExec(std::string_view desktopFile)
{
    bool inEntry = false;
    std::size_t start = 0;
    while (start < desktopFile.size()) {
        std::size_t end = desktopFile.find('\n', start);
        if (end == std::string_view::npos)
            end = desktopFile.size();
        std::string_view line = desktopFile.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry)
            continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        std::string_view key = line.substr(0, eq);
        while (!key.empty() && isBlank(key.back()))
            key.remove_suffix(1);
        if (key != "Exec")
            continue;
        std::string_view raw = line.substr(eq + 1);
        while (!raw.empty() && isBlank(raw.front()))
            raw.remove_prefix(1);
        std::string value;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '\\' || i + 1 == raw.size()) {
                value += raw[i];
                continue;
            }
            switch (raw[++i]) {
            case 's': value += ' '; break;
            case 'n': value += '\n'; break;
            case 't': value += '\t'; break;
            case 'r': value += '\r'; break;
            case '\\': value += '\\'; break;
            default:
                value += '\\';
                value += raw[i];
                break;
            }
        }
        return value;
    }
    return {};
}

std::optional<std::vector<std::string>> desktopExecArguments(std::string_view exec, const std::string& url)
{
    std::optional<std::vector<std::string>> words = splitCommandLine(exec);
    if (!words)
        return std::nullopt;
    std::vector<std::string> result;
    bool usedUrl = false;
    for (const std::string& word : *words) {
        std::string expanded = expandFieldCodes(word, url, usedUrl);
        // A word that held only field codes that stand for nothing is no argument at all.
        if (expanded.empty() && !word.empty())
            continue;
        result.push_back(std::move(expanded));
    }
    if (result.empty() || result.front().empty())
        return std::nullopt;
    if (!usedUrl)
        result.push_back(url);
    return result;
}

std::vector<std::string> desktopFilePaths(std::string_view id)
{
    std::vector<std::string> paths{std::string(id)};
    std::string path(id);
    for (std::size_t dash = path.find('-'); dash != std::string::npos; dash = path.find('-', dash + 1)) {
        path[dash] = '/';
        paths.push_back(path);
    }
    return paths;
}

} // namespace scrivlet
