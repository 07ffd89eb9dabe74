/*
 * Estimates whether the process can take on a given amount of memory. readMemoryState gathers the
 * system's MemAvailable figure from /proc/meminfo and, only when an address-space or data limit is
 * set, the process's current use from /proc/self/statm. usableBytes takes the smallest headroom
 * among the known values, and fitsInMemory compares a need, such as bytesToHoldDocument's, against
 * it. A source that cannot be read stays unknown, and unknown values never make a request fail.
 */
#include "core/memorybudget.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace scrivlet {

namespace {

// Uses the soft limit; a failed query and an unlimited one both count as no limit.
std::optional<std::uint64_t> limitOf(int resource)
{
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

// Clamps at zero: a process already past its limit has no room, rather than a wrapped-around huge
// value.
std::uint64_t remaining(std::uint64_t limit, std::uint64_t used)
{
    return limit > used ? limit - used : 0;
}

} // namespace

std::optional<std::uint64_t> parseMemAvailable(std::string_view meminfo)
{
    constexpr std::string_view key = "MemAvailable:";
    std::size_t at = 0;
    // Only the first line beginning with the key is read: if it is malformed the result is
    // nothing, and later lines are not tried.
    while (at < meminfo.size()) {
        std::size_t end = meminfo.find('\n', at);
        if (end == std::string_view::npos)
            end = meminfo.size();
        std::string_view line = meminfo.substr(at, end - at);
        at = end + 1;
        if (line.substr(0, key.size()) != key)
            continue;
        line.remove_prefix(key.size());
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        std::uint64_t value = 0;
        std::size_t digits = 0;
        while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') {
            value = value * 10 + std::uint64_t(line[digits] - '0');
            ++digits;
        }
        // At most 15 digits keeps value times 1024 within 64 bits (below about 1.03e18); a line
        // with no digits is malformed.
        if (digits == 0 || digits > 15)
            return std::nullopt;
        std::string_view unit = line.substr(digits);
        while (!unit.empty() && unit.front() == ' ')
            unit.remove_prefix(1);
        // For example "MemAvailable:   123456 kB" gives 123456 * 1024 = 126418944 bytes.
        if (unit == "kB")
            return value * 1024;
        // A number with no unit is taken as bytes; any other unit makes the line unreadable.
        if (unit.empty())
            return value;
        return std::nullopt;
    }
    return std::nullopt;
}

MemoryState readMemoryState()
{
    MemoryState state;
    if (std::ifstream meminfo("/proc/meminfo"); meminfo) {
        std::ostringstream text;
        text << meminfo.rdbuf();
        state.memAvailable = parseMemAvailable(text.str());
    }
    state.addressLimit = limitOf(RLIMIT_AS);
    state.dataLimit = limitOf(RLIMIT_DATA);
    // Usage matters only against a limit, so statm is skipped when neither is set; if it cannot be
    // read, the used sizes stay 0 and each limit counts as wholly free.
    if (state.addressLimit || state.dataLimit) {
        // statm: size resident shared text lib data dt, in pages.
        if (std::ifstream statm("/proc/self/statm"); statm) {
            std::uint64_t size = 0, resident = 0, shared = 0, text = 0, lib = 0, data = 0;
            if (statm >> size >> resident >> shared >> text >> lib >> data) {
                // statm counts pages, so both sizes are scaled by the system page size.
                const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
                state.addressUsed = size * page;
                state.dataUsed = data * page;
            }
        }
    }
    return state;
}

std::optional<std::uint64_t> usableBytes(const MemoryState& state)
{
    std::optional<std::uint64_t> usable = state.memAvailable;
    // Keeps the smaller of the current bound and value, or takes value outright when nothing was
    // known yet, so a missing MemAvailable does not hide the limits.
    auto restrict = [&usable](std::uint64_t value) { usable = usable ? std::min(*usable, value) : value; };
    if (state.addressLimit)
        restrict(remaining(*state.addressLimit, state.addressUsed));
    if (state.dataLimit)
        restrict(remaining(*state.dataLimit, state.dataUsed));
    return usable;
}

std::uint64_t bytesToHoldDocument(std::uint64_t fileSize)
{
    // Text and styles each take the file's size and the edit room of a sixteenth (at most 16 MiB);
    // the line index and the reading buffer stay within the margin for ordinary line lengths.
    const std::uint64_t room = std::min<std::uint64_t>(fileSize / 16 + 4096, 16u << 20);
    const std::uint64_t margin = fileSize / 8 + (8u << 20);
    // For a 160 MiB file: room = 10 MiB + 4096 and margin = 20 + 8 = 28 MiB, so the need is 2 *
    // (170 MiB + 4096) + 28 MiB = 368 MiB + 8192 bytes; room stops growing at 16 MiB for files of
    // about 256 MiB and up.
    return 2 * (fileSize + room) + margin;
}

bool fitsInMemory(std::uint64_t needed, const MemoryState& state)
{
    const std::optional<std::uint64_t> usable = usableBytes(state);
    // With nothing known the answer is yes, so a system without /proc or limits never refuses a
    // document.
    return !usable || needed <= *usable;
}

} // namespace scrivlet
