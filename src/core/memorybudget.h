#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace scrivlet {

// What the process may still allocate, from the system's and the process's own limits.
struct MemoryState {
    std::optional<std::uint64_t> memAvailable; // the system's estimate of memory free for new use
    std::optional<std::uint64_t> addressLimit; // RLIMIT_AS, when set
    std::uint64_t addressUsed = 0;             // the process's virtual size
    std::optional<std::uint64_t> dataLimit;    // RLIMIT_DATA, when set
    std::uint64_t dataUsed = 0;                // the process's data and stack size
};

// Reads /proc/meminfo, /proc/self/statm and the process's resource limits. A value that cannot be
// read is left unknown and does not restrict.
MemoryState readMemoryState();

// The "MemAvailable:" line of a /proc/meminfo text, in bytes; nothing when it is missing or malformed.
std::optional<std::uint64_t> parseMemAvailable(std::string_view meminfo);

// The smallest of the limits that apply; nothing when none is known.
std::optional<std::uint64_t> usableBytes(const MemoryState& state);

// The memory that holding a file of `fileSize` bytes as a document takes: the text, its style bytes
// (one per character), the room kept for edits, and a margin for the line index.
std::uint64_t bytesToHoldDocument(std::uint64_t fileSize);

// Whether `needed` bytes can be allocated under `state`.
bool fitsInMemory(std::uint64_t needed, const MemoryState& state);

} // namespace scrivlet
