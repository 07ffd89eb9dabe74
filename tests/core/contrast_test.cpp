/*
 * Tests the colour helpers against the WCAG contrast measure: the ratio between two colours,
 * telling dark from light, turning lightness over while keeping the hue, and moving text or band
 * colours until they read on a given paper.
 */
#include <gtest/gtest.h>

#include "core/contrast.h"

using namespace scrivlet;

TEST(Contrast, MeasuresAsWcag)
{
    // Under WCAG the ratio is (L1 + 0.05) / (L2 + 0.05), with the lighter luminance on top. White
    // on black therefore gives 1.05 / 0.05 = 21, the largest possible ratio, and equal colours
    // give 1, the smallest.
    EXPECT_NEAR(contrastRatio({0, 0, 0}, {255, 255, 255}), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio({255, 255, 255}, {0, 0, 0}), 21.0, 1e-9) << "order of the two colours matters";
    EXPECT_NEAR(contrastRatio({10, 20, 30}, {10, 20, 30}), 1.0, 1e-9);
    EXPECT_NEAR(contrastRatio({0x76, 0x76, 0x76}, {255, 255, 255}), 4.54, 0.01); // the known AA grey
    EXPECT_TRUE(isDark({0x2b, 0x2b, 0x2b}));
    EXPECT_FALSE(isDark({0xef, 0xef, 0xef}));
}

TEST(Contrast, TurnsLightnessOverKeepingTheHue)
{
    EXPECT_EQ(invertLightness({0, 0, 0}), (Rgb{255, 255, 255}));
    const Rgb navy{0, 0, 0x80};
    const Rgb turned = invertLightness(navy);
    EXPECT_GT(relativeLuminance(turned), 0.2) << "a dark colour stays dark";
    EXPECT_GT(turned.b, turned.r) << "blue lost its hue";
    EXPECT_EQ(turned.r, turned.g);
}

// Every colour on every paper, the worst (mid-grey) papers included, ends up readable, and a colour
// that already is readable is left alone.
TEST(Contrast, EveryColourBecomesReadableOnEveryPaper)
{
    // Papers take 8 values per channel and colours take 8 × 8 × 3, so the loops check 512 × 192 =
    // 98,304 pairs. The values include 0x76 and the mid-greys around 0x80, against which neither
    // black nor white text gets far above the readable floor.
    const int steps[] = {0, 0x33, 0x66, 0x76, 0x80, 0x99, 0xcc, 0xff};
    for (int pr : steps)
        for (int pg : steps)
            for (int pb : steps) {
                const Rgb paper{pr, pg, pb};
                for (int cr : steps)
                    for (int cg : steps)
                        for (int cb : {0, 0x80, 0xff}) {
                            const Rgb colour{cr, cg, cb};
                            for (const Rgb got : {readableOn(colour, paper), textColourFor(colour, paper)})
                                ASSERT_GE(contrastRatio(got, paper), ReadableContrast)
                                    << pr << "," << pg << "," << pb << " / " << cr << "," << cg << "," << cb;
                            // Only readableOn promises to return an already readable colour
                            // unchanged; textColourFor is held just to the contrast floor.
                            if (contrastRatio(colour, paper) >= ReadableContrast) {
                                ASSERT_EQ(readableOn(colour, paper), colour);
                            }
                        }
            }
}

TEST(Contrast, BandsStayCloseToThePaper)
{
    const Rgb dark{0x23, 0x26, 0x29};
    // A light band colour on a dark page must be moved to the dark side and end up within 1.5:1 of
    // the page. White on white must come back as it was.
    const Rgb band = bandPaperFor({0xef, 0xef, 0xff}, dark);
    EXPECT_TRUE(isDark(band)) << "a light band on a dark page";
    EXPECT_LT(contrastRatio(band, dark), 1.5);
    EXPECT_EQ(bandPaperFor({255, 255, 255}, {255, 255, 255}), (Rgb{255, 255, 255}));
}
