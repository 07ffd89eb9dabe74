/*
 * Checks the recovery copy and the memory budget. A recovery copy is a header from
 * encodeRecoveryHeader followed by the raw text bytes, read back by decodeRecoveryCopy. The memory
 * budget reads MemAvailable from meminfo text with parseMemAvailable and takes the tightest limit
 * with usableBytes. fitsInMemory then compares that budget with bytesToHoldDocument for a file
 * size.
 */
#include "core/memorybudget.h"
#include "core/recoveryrecord.h"

#include <gtest/gtest.h>

namespace scrivlet {
namespace {

// The file name holds a newline and a space, so the header must carry it whole without a line
// break splitting it.
RecoveryInfo sampleInfo()
{
    RecoveryInfo info;
    info.fileName = "/home/u/odd\nname .htm";
    info.codePage = 65001;
    info.eolMode = 1;
    info.caret = 7;
    info.stamp = FileStamp{true, 1700000000123456789, 42, 2049, 987654321};
    return info;
}

std::string encode(const RecoveryInfo& info, std::string_view text)
{
    // The header is given the text's length, which the decoder uses to tell where the text must
    // end.
    return encodeRecoveryHeader(info, text.size()) + std::string(text);
}

TEST(RecoveryCopy, RoundTripKeepsEveryFieldAndTheExactBytes)
{
    // The length 7 is given explicitly because the literal holds a NUL, where a plain C-string
    // constructor would stop after one byte.
    const std::string text("a\0b\r\n\xff\r", 7); // NUL, lone CR and an 8-bit byte kept as they are
    const std::string bytes = encode(sampleInfo(), text);
    const auto copy = decodeRecoveryCopy(bytes);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->info.fileName, sampleInfo().fileName);
    EXPECT_EQ(copy->info.codePage, 65001);
    EXPECT_EQ(copy->info.eolMode, 1);
    EXPECT_EQ(copy->info.caret, 7);
    EXPECT_EQ(copy->info.stamp, sampleInfo().stamp);
    EXPECT_EQ(copy->text, text);
}

TEST(RecoveryCopy, DamagedCopiesAreRefused)
{
    const std::string good = encode(sampleInfo(), "hello");
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"cut short while written: the text is missing its end", good.substr(0, good.size() - 1)},
        {"cut inside the header", good.substr(0, 40)},
        {"more bytes than the header announces", good + "x"},
        {"not a recovery copy at all", "<html>"},
        {"empty file", ""},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(decodeRecoveryCopy(c.bytes)) << c.label;
    // The undamaged copy decodes, so each refusal above comes from the damage alone.
    EXPECT_TRUE(decodeRecoveryCopy(good));
}

TEST(MemoryBudget, MemAvailableIsReadFromMeminfo)
{
    // The value is in kB and is multiplied by 1024, so 2048 kB gives 2097152 bytes.
    EXPECT_EQ(parseMemAvailable("MemTotal: 100 kB\nMemFree: 5 kB\nMemAvailable:   2048 kB\n"), 2048u * 1024);
    EXPECT_FALSE(parseMemAvailable("MemTotal: 100 kB\n")) << "an old kernel without the line";
    EXPECT_FALSE(parseMemAvailable("MemAvailable: lots\n")) << "a malformed value";
}

TEST(MemoryBudget, TheTightestLimitDecides)
{
    // Each expected value is the smallest of the free memory and each limit less its paired usage.
    // For example, 900-600 gives 300, and the smallest of 1000, 5000-100 and 700-650 is 50. Usage
    // of 800 against a limit of 500 gives 0 rather than a wrapped number.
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
    for (const auto& c : cases)
        EXPECT_EQ(usableBytes(c.state), c.usable) << c.label;
}

TEST(MemoryBudget, ADocumentNeedsMoreThanTwiceItsFile)
{
    // 3 << 30 is 3 GiB free; 100 << 20 is 100 MiB, which fits, while 2 GiB already needs more than
    // the 3 GiB available.
    const MemoryState state{std::uint64_t(3) << 30, std::nullopt, 0, std::nullopt, 0}; // 3 GiB free
    EXPECT_TRUE(fitsInMemory(bytesToHoldDocument(100u << 20), state));
    EXPECT_FALSE(fitsInMemory(bytesToHoldDocument(std::uint64_t(2) << 30), state)) << "2 GiB of text and styles";
    EXPECT_FALSE(fitsInMemory(bytesToHoldDocument(std::uint64_t(30) << 30), state)) << "a 30 GiB sparse file";
}

} // namespace
} // namespace scrivlet
