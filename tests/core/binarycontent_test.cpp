/*
 * Checks the binary-content probe on bytes in memory through looksBinary and on files through
 * fileLooksBinary, feeding both the same table so they must agree. The cases show that a NUL
 * within the first BinaryProbeBytes bytes marks content as binary unless a byte-order mark starts
 * it. Anything that is not a regular file, such as a FIFO, a directory or a missing path, reads as
 * not binary.
 */
#include "core/binarycontent.h"

#include <sys/stat.h>

#include "testfiles.h"

namespace scrivlet {
namespace {

using testing::TempDir;
using testing::writeBytes;

// Gives `length` bytes of 'a' with one NUL at index `at`, which must be below `length`.
std::string withNulAt(std::size_t at, std::size_t length)
{
    std::string bytes(length, 'a');
    bytes[at] = '\0';
    return bytes;
}

TEST(BinaryContent, ANulInTheFirstBlockMakesAFileLookBinary)
{
    // The rows with NULs pass an explicit length, since a string built from a plain literal would
    // stop at its first NUL.
    struct Case {
        const char* what;
        std::string bytes;
        bool binary;
    } const cases[] = {
        {"empty", "", false},
        {"HTML with CRLF", "<p>caf\xc3\xa9</p>\r\n", false},
        {"8-bit text and control characters", "\x01\x1b[0m\x7f\xff\xa0 text\f", false},
        {"a PNG's signature and header", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), true},
        {"UTF-16 text without a byte-order mark", std::string("<\0p\0>\0", 6), true},
        {"UTF-16 LE text with its mark", std::string("\xff\xfe<\0p\0>\0", 8), false},
        {"UTF-16 BE text with its mark", std::string("\xfe\xff\0<\0p\0>", 8), false},
        {"UTF-8 with its mark and a NUL", std::string("\xef\xbb\xbf<p>\0</p>", 11), false},
        {"a NUL as the first block's last byte", withNulAt(BinaryProbeBytes - 1, BinaryProbeBytes + 10), true},
        {"a NUL just after the first block", withNulAt(BinaryProbeBytes, BinaryProbeBytes + 10), false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        EXPECT_EQ(looksBinary(c.bytes), c.binary) << c.what;
        // The same file name is rewritten for every case, so each file check reads only that
        // case's bytes.
        const std::string path = dir.file("probe");
        writeBytes(path, c.bytes);
        EXPECT_EQ(fileLooksBinary(path), c.binary) << c.what << " (file)";
    }
}

TEST(BinaryContent, WhatIsNotARegularFileIsLeftToTheLoad)
{
    TempDir dir;
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(fileLooksBinary(fifo)); // returns at once: no writer is waited for
    // A directory and a missing path also give false, leaving the error to the load that follows.
    EXPECT_FALSE(fileLooksBinary(dir.path()));
    EXPECT_FALSE(fileLooksBinary(dir.file("missing")));
}

} // namespace
} // namespace scrivlet
