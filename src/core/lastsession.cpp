/*
 * Keeps the last session in section "Session" through one TProfile, as numbered keys File<i> and
 * Caret<i> with Count and Active. Reading skips unusable entries and maps Active onto the
 * documents it keeps. Writing numbers the kept documents without gaps, blanks the leftover entries
 * of a longer earlier session, and then flushes once, so the section changes in a single write of
 * the file.
 */
#include "core/lastsession.h"

#include <charconv>
#include <string_view>

#include "core/iniprofile.h"

namespace scrivlet {

namespace {

constexpr std::string_view SessionSection = "Session";

std::string key(std::string_view name, std::size_t index)
{
    return std::string(name) + std::to_string(index);
}

long long parseCaret(std::string_view text)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars must use up the whole text: "12x", "-3" or a number too large for long long all
    // read as 0.
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return 0;
    return value;
}

} // namespace

LastSession readLastSession(const std::string& settingsFile)
{
    LastSession session;
    TProfile profile(std::string(SessionSection), settingsFile);
    const int count = profile.GetInt("Count", 0);
    const int active = profile.GetInt("Active", -1);
    for (int i = 0; i < count; ++i) {
        const std::string path = profile.GetString(key("File", std::size_t(i)), ini::WholeValue);
        // A skipped entry takes no index, so Active is mapped onto the kept list: with File0
        // relative and Active=1, the second entry becomes document 0 and active 0.
        if (path.empty() || path.front() != '/')
            continue;
        if (i == active)
            session.active = int(session.documents.size());
        session.documents.push_back({path, parseCaret(profile.GetString(key("Caret", std::size_t(i)), ini::WholeValue))});
    }
    return session;
}

bool writeLastSession(const std::string& settingsFile, const LastSession& session)
{
    TProfile profile(std::string(SessionSection), settingsFile);
    // The old Count is read before any write, so it counts the entries already in the file.
    const int before = profile.GetInt("Count", 0);
    bool ok = true;
    std::size_t count = 0;
    int active = -1;
    for (std::size_t i = 0; i < session.documents.size(); ++i) {
        const SessionDocument& document = session.documents[i];
        if (!ini::isStorableValue(document.path) || document.path.empty())
            continue;
        // When the active document is skipped, active stays -1.
        if (int(i) == session.active)
            active = int(count);
        ok &= profile.WriteString(key("File", count), document.path);
        ok &= profile.WriteString(key("Caret", count), std::to_string(document.caret));
        ++count;
    }
    // Entries of a longer session before are emptied, so no old document comes back.
    for (std::size_t i = count; int(i) < before; ++i) {
        ok &= profile.WriteString(key("File", i), "");
        ok &= profile.WriteString(key("Caret", i), "");
    }
    ok &= profile.WriteInt("Count", int(count));
    ok &= profile.WriteInt("Active", active);
    // Any refused write or a failed flush makes the whole result false; all writes reach the disk
    // together at this Flush.
    ok &= profile.Flush();
    return ok;
}

} // namespace scrivlet
