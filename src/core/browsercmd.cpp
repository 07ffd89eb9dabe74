/*
 * Turns the browser settings, or a $BROWSER value, into words to run without a shell.
 * browserLaunch picks the desktop browser or a program; the program comes from splitCommandLine
 * unless the whole setting names an executable. browserVariableCommands cuts $BROWSER at colons
 * and splits each entry the same way, and withUrl then puts in a URL built by fileUrl.
 */
#include "core/browsercmd.h"

namespace scrivlet {

namespace {

// Line ends count as blanks, so an unquoted newline or carriage return ends a word like a space
// does.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The RFC 3986 unreserved set: letters, digits and "-._~" pass fileUrl unencoded.
bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
           || c == '_' || c == '~';
}

} // namespace

BrowserLaunch browserLaunch(bool sysBrowser, const std::string& browserPath, const std::string& fileName,
                            const std::function<bool(const std::string&)>& isExecutableFile)
{
    BrowserLaunch launch;
    // The desktop choice ignores `browserPath` entirely, even when it is set.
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
    // Checking the whole setting first lets an executable such as "/opt/my browser/run" be started
    // as one word; splitting it would give "/opt/my" and "browser/run".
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
    // Reached when the setting is empty or only blanks, such as "   ", which splits into no words.
    if (words.empty()) {
        launch.reason = "no browser program is set in the options";
        return launch;
    }
    launch.kind = BrowserLaunch::Kind::StartProgram;
    launch.program = words.front();
    launch.arguments.assign(words.begin() + 1, words.end());
    // Without a file name the program starts with only its own arguments.
    if (!fileName.empty())
        launch.arguments.push_back(fileName);
    return launch;
}

std::string browserFailureText(const BrowserLaunch& launch)
{
    // No default case: Impossible, and any kind not listed, falls out to the message built from
    // `reason`.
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
    // Quotes alone still make a word: `a "" b` splits into "a", "" and "b".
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
        // Everything up to the next single quote is taken literally, backslashes included: 'a\b c'
        // gives `a\b c`.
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
                // Any other escaped character keeps its backslash: "a\nb" in double quotes stays
                // four characters.
                if (d == '\\' && i + 1 < line.size()) {
                    const char next = line[i + 1];
                    if (next == '"' || next == '\\' || next == '$' || next == '`') {
                        word += next;
                        ++i;
                        continue;
                    }
                    // A backslash before a line end joins the lines and adds nothing.
                    if (next == '\n') {
                        ++i;
                        continue;
                    }
                }
                word += d;
            }
        } else if (c == '\\') {
            // A lone backslash at the very end adds nothing but still starts a word, so "\" splits
            // into one empty word.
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
    // With `<=`, an empty value or a trailing colon yields an empty entry, dropped below; "a::b"
    // yields two commands.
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
            // Only "%s" and "%%" are replaced; a lone "%" or "%x" is copied as it is, so {"x",
            // "--a=%%"} gives {"x", "--a=%", url}.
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

} // namespace scrivlet
