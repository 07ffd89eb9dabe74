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

TEST(RecoveryCopy, KeepsTheCharsetTheDocumentSavesIn)
{
    // Every charset the user can choose comes back by its name, with its mark and how it was chosen.
    bool flip = false;
    for (const Charset charset : offeredCharsets()) {
        RecoveryInfo info = sampleInfo();
        info.charset = charset;
        info.byteOrderMark = flip;
        info.charsetChosen = !flip;
        flip = !flip;
        const std::string bytes = encode(info, "text");
        const auto copy = decodeRecoveryCopy(bytes);
        ASSERT_TRUE(copy) << charsetName(charset);
        EXPECT_EQ(copy->info.charset, charset) << charsetName(charset);
        EXPECT_EQ(copy->info.byteOrderMark, info.byteOrderMark) << charsetName(charset);
        EXPECT_EQ(copy->info.charsetChosen, info.charsetChosen) << charsetName(charset);
        EXPECT_EQ(copy->text, "text");
    }
}

TEST(RecoveryCopy, CopiesWithoutAKnownCharsetStillLoad)
{
    // A copy written before charsets were kept: the code page alone tells how the text is held.
    const std::string old = encode(sampleInfo(), "hello");
    ASSERT_EQ(old.find("charset"), std::string::npos);
    const auto copy = decodeRecoveryCopy(old);
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->info.charset);
    EXPECT_EQ(copy->text, "hello");

    // A charset this program does not know is passed over; the copy is still recovered.
    RecoveryInfo info = sampleInfo();
    info.charset = Charset::Windows1251;
    std::string unknown = encode(info, "hello");
    const std::size_t at = unknown.find("windows-1251");
    ASSERT_NE(at, std::string::npos);
    unknown.replace(at, 12, "x-unknown-42");
    const auto kept = decodeRecoveryCopy(unknown);
    ASSERT_TRUE(kept);
    EXPECT_FALSE(kept->info.charset);
    EXPECT_EQ(kept->text, "hello");
}

} // namespace
} // namespace scrivlet
