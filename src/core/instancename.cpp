/*
 * Builds the socket file name that decides which running editor a start talks to, and checks the
 * folder that socket lives in. The display text is first reduced to host and display number, so
 * that every spelling of one display gives one name; then each byte outside a small plain set
 * becomes '_'. For example, "unix:0.1" reduces to ":0" and gives "scrivlet-_0".
 */
#include "core/instancename.h"

namespace scrivlet {

namespace {

bool isPlainNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
        || c == '.';
}

// An X display "[host]:number[.screen]" is one display for all its screens, and "unix:" names the
// local host as an empty host does.
std::string canonicalDisplay(std::string_view display)
{
    // The last colon splits host from number, so colons inside the host part stay with the host.
    const std::size_t colon = display.rfind(':');
    if (colon == std::string_view::npos)
        return std::string(display);
    std::string_view host = display.substr(0, colon);
    std::string_view number = display.substr(colon + 1);
    if (host == "unix" || host == "localhost")
        host = {};
    const std::size_t dot = number.find('.');
    if (dot != std::string_view::npos)
        number = number.substr(0, dot);
    return std::string(host) + ':' + std::string(number);
}

} // namespace

std::string instanceSocketName(std::string_view display)
{
    std::string name = "scrivlet-";
    const std::string canonical = canonicalDisplay(display);
    // A display with no text at all gives a fixed name instead of the bare prefix.
    if (canonical.empty())
        return name + "default";
    for (const char c : canonical)
        name += isPlainNameChar(c) ? c : '_';
    return name;
}

bool isPrivateFolder(const FolderFacts& folder, unsigned userId)
{
    // (mode & 077) == 0 means no group or other bits; 0700 means the owner can read, write and
    // enter.
    return folder.isDirectory && folder.ownerId == userId && (folder.mode & 077) == 0 && (folder.mode & 0700) == 0700;
}

} // namespace scrivlet
