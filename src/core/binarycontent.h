#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace scrivlet {

// How much of a file's start is looked at to tell a binary file from a text file.
inline constexpr std::size_t BinaryProbeBytes = 8192;

// Whether the start of a file looks binary: a NUL byte among its first BinaryProbeBytes bytes and no
// byte-order mark. Text in any 8-bit or UTF-8 encoding has no NUL; images, archives, programs and
// UTF-16 text have plenty, and UTF-16 text is told by its mark.
bool looksBinary(std::string_view firstBlock);

// Whether the regular file at `path` looks binary by its first block. False when it is not a regular
// file or cannot be read: loading it then says why. Never waits on a FIFO or a device.
bool fileLooksBinary(const std::string& path);

} // namespace scrivlet
