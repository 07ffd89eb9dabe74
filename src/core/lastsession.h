#pragma once

#include <string>
#include <vector>

namespace scrivlet {

// The documents open when the main window last closed, kept in section "Session" of the settings
// file while the option "Reopen the documents of the last session" is on.
struct SessionDocument {
    std::string path;    // absolute, as the document's file is named (bytes of the file system)
    long long caret = 0; // byte offset of the caret
    bool operator==(const SessionDocument&) const = default;
};
struct LastSession {
    std::vector<SessionDocument> documents; // in the order they were opened
    int active = -1;                        // index of the document in front; -1: none
    bool operator==(const LastSession&) const = default;
};

// Reads section "Session" of `settingsFile`. Entries without a path or with a relative one are left
// out, a caret that is not a number or is negative reads as 0, and an active index that names no
// document kept reads as -1. A file without the section gives an empty session.
LastSession readLastSession(const std::string& settingsFile);
// Replaces section "Session" of `settingsFile` with `session` in one write of the file; the other
// sections stay byte for byte. Documents whose path cannot be stored (a line break in it) are left
// out. False when the file could not be written.
bool writeLastSession(const std::string& settingsFile, const LastSession& session);

} // namespace scrivlet
