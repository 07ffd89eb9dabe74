#pragma once

#include <string>
#include <string_view>

namespace scrivlet {

// The rules that decide which running editor a start talks to: one per user and display.

// The file name of the running editor's socket for `display` (an X display such as ":0",
// "unix:0.1" or "host:10.0", a Wayland display such as "wayland-0", or the name of another window
// system): every name of the same display gives the same socket name, and the name is a plain file
// name (no slash, no leading dot) whatever the display's text holds.
std::string instanceSocketName(std::string_view display);

// What the start learnt of the folder the socket lives in, without following a link.
struct FolderFacts {
    bool isDirectory = false; // a real folder, not a link to one
    unsigned ownerId = 0;
    unsigned mode = 0; // the permission bits
};
// Whether a socket in the folder is private to the user `userId`: a real folder of that user that
// no one else can enter, list or write into.
bool isPrivateFolder(const FolderFacts& folder, unsigned userId);

} // namespace scrivlet
