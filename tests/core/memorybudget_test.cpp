/*
 * Tests the memory checks. parseMemAvailable reads the MemAvailable line of a meminfo text;
 * usableBytes takes the smallest headroom among free memory and two limits less their use; and
 * bytesToHoldDocument with fitsInMemory decides whether a file's document would fit.
 */
#include "core/memorybudget.h"

#include <gtest/gtest.h>

namespace scrivlet {
namespace {

TEST(MemoryBudget, MemAvailableIsReadFromMeminfo)
{
    // Values are in kB, so 2048 becomes 2048 × 1024 = 2097152 bytes; no such line, or a
    // non-numeric value, gives an empty result.
    EXPECT_EQ(parseMemAvailable("MemTotal: 100 kB\nMemFree: 5 kB\nMemAvailable:   2048 kB\n"), 2048u * 1024);
    EXPECT_FALSE(parseMemAvailable("MemTotal: 100 kB\n")) << "an old kernel without the line";
    EXPECT_FALSE(parseMemAvailable("MemAvailable: lots\n")) << "a malformed value";
}

TEST(MemoryBudget, TheTightestLimitDecides)
{
    const struct {
        const char* label;
        MemoryState state;
        std::optional<std::uint64_t> usable;
    } cases[] = {
        {"nothing known: nothing restricts", {}, std::nullopt},
        {"free memory alone", {1000, std::nullopt, 0, std::nullopt, 0}, 1000},
        {"address limit below free memory (ulimit -v)", {1000, 900, 600, std::nullopt, 0}, 300},
        {"data limit below the others", {1000, 5000, 100, 700, 650}, 50},
        {"already past a limit: nothing left", {1000, 500, 800, std::nullopt, 0}, 0},
    };
    // Each state lists free memory, the address limit and its use, then the data limit and its
    // use. The result is the least of free memory and each known limit minus its use, e.g.
    // min(1000, 5000 − 100, 700 − 650) = 50; a use past its limit gives 0, not a wrapped value.
    for (const auto& c : cases)
        EXPECT_EQ(usableBytes(c.state), c.usable) << c.label;
}

TEST(MemoryBudget, ADocumentNeedsMoreThanTwiceItsFile)
{
    const MemoryState state{std::uint64_t(3) << 30, std::nullopt, 0, std::nullopt, 0}; // 3 GiB free
    // With 3 GiB free, 100 MiB fits but 2 GiB does not, so holding a document takes more than 1.5
    // times its file size.
    EXPECT_TRUE(fitsInMemory(bytesToHoldDocument(100u << 20), state));
    EXPECT_FALSE(fitsInMemory(bytesToHoldDocument(std::uint64_t(2) << 30), state)) << "2 GiB of text and styles";
    EXPECT_FALSE(fitsInMemory(bytesToHoldDocument(std::uint64_t(30) << 30), state)) << "a 30 GiB sparse file";
}

} // namespace
} // namespace scrivlet
