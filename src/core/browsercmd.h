#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scrivlet {

// How a document is handed to a browser for preview.
struct BrowserLaunch {
    enum class Kind {
        OpenWithDesktop, // the desktop's default web browser opens `file`
        StartProgram,    // `program` is started directly (no shell) with `arguments`
        Impossible,      // nothing can be started; `reason` says why
    };
    Kind kind = Kind::Impossible;
    std::string file;                   // OpenWithDesktop: the document's path
    std::string program;                // StartProgram: the browser program
    std::vector<std::string> arguments; // StartProgram: the browser's own words, then the document's path
    std::string reason;                 // Impossible: why
};

// Decides the launch from the browser settings and the document's file name (empty when the
// document has none; otherwise absolute, so that it can never be taken for an option). The desktop
// browser needs a file; an external browser starts without a document when there is no file, but
// needs a program. `browserPath` names the program with its own arguments, split as a command line,
// unless the whole of it names an executable file (`isExecutableFile`), as a path with blanks does.
BrowserLaunch browserLaunch(bool sysBrowser, const std::string& browserPath, const std::string& fileName,
                            const std::function<bool(const std::string&)>& isExecutableFile);

// The text of the message shown when `launch` could not be carried out.
std::string browserFailureText(const BrowserLaunch& launch);

// Splits a command line into words as a POSIX shell does, without expanding anything: unquoted
// blanks separate words; single quotes keep everything literally; inside double quotes a backslash
// escapes only " \ $ ` and a line end; elsewhere a backslash keeps the next character. Nothing when
// a quote is not closed.
std::optional<std::vector<std::string>> splitCommandLine(std::string_view line);

// The "file://" URL of an absolute path: every byte other than an unreserved character or "/" is
// percent-encoded, so blanks, "#", "?", "%" and bytes of any encoding survive.
std::string fileUrl(std::string_view absolutePath);

// The commands of a $BROWSER value: a colon-separated list, each entry split as a command line;
// empty and badly quoted entries are left out.
std::vector<std::vector<std::string>> browserVariableCommands(std::string_view value);

// A $BROWSER command given `url`: each "%s" becomes the URL ("%%" a percent sign); without any "%s"
// the URL is the last word.
std::vector<std::string> withUrl(const std::vector<std::string>& command, const std::string& url);

} // namespace scrivlet
