#include "core/recoveryrecord.h"

#include <gtest/gtest.h>

namespace scrivlet {
namespace {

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
    return encodeRecoveryHeader(info, text.size()) + std::string(text);
}

TEST(RecoveryCopy, RoundTripKeepsEveryFieldAndTheExactBytes)
{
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
    EXPECT_TRUE(decodeRecoveryCopy(good));
}

} // namespace
} // namespace scrivlet
