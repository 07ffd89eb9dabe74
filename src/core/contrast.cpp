/*
 * Computes sRGB relative luminance and contrast ratios by the WCAG formulas, and uses them to
 * adapt colours chosen for white paper to any paper colour. On dark paper a colour's HSL lightness
 * is turned over first. Text is then pushed toward black or white just far enough to meet a
 * minimum contrast. A band background is blended into the paper so that it stays faint and keeps
 * the paper's darkness.
 */
#include "core/contrast.h"

#include <algorithm>
#include <cmath>

namespace scrivlet {

namespace {

// Maps an 8-bit sRGB component to linear light with the sRGB transfer curve.
double linear(int component)
{
    const double c = component / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

int clampComponent(double value) { return std::clamp(static_cast<int>(std::lround(value)), 0, 255); }

// The usual HSL-to-RGB step: t is the hue, shifted by a third for red or blue and wrapped into
// 0..1.
double hueToComponent(double p, double q, double t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 1.0 / 2)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

const Rgb Black{0, 0, 0};
const Rgb White{255, 255, 255};

} // namespace

double relativeLuminance(Rgb colour)
{
    return 0.2126 * linear(colour.r) + 0.7152 * linear(colour.g) + 0.0722 * linear(colour.b);
}

double contrastRatio(Rgb a, Rgb b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    // The ratio runs from 1 for equal luminance up to 21 for black against white, which is (1 +
    // 0.05) / (0 + 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool isDark(Rgb paper) { return contrastRatio(paper, White) > contrastRatio(paper, Black); }

Rgb mix(Rgb from, Rgb to, double amount)
{
    return {clampComponent(from.r + (to.r - from.r) * amount), clampComponent(from.g + (to.g - from.g) * amount),
            clampComponent(from.b + (to.b - from.b) * amount)};
}

Rgb invertLightness(Rgb colour)
{
    const double r = colour.r / 255.0;
    const double g = colour.g / 255.0;
    const double b = colour.b / 255.0;
    const double hi = std::max({r, g, b});
    const double lo = std::min({r, g, b});
    const double lightness = (hi + lo) / 2;
    const double newLightness = 1 - lightness;
    // A grey has no hue, so only its lightness flips: white becomes black, and 128 becomes 127.
    if (hi == lo) {
        const int grey = clampComponent(newLightness * 255);
        return {grey, grey, grey};
    }
    const double d = hi - lo;
    const double saturation = lightness > 0.5 ? d / (2 - hi - lo) : d / (hi + lo);
    double hue;
    if (hi == r)
        hue = (g - b) / d + (g < b ? 6 : 0);
    else if (hi == g)
        hue = (b - r) / d + 2;
    else
        hue = (r - g) / d + 4;
    // Scales the hue from sixths of a turn into 0..1, as hueToComponent expects.
    hue /= 6;
    const double q = newLightness < 0.5 ? newLightness * (1 + saturation)
                                        : newLightness + saturation - newLightness * saturation;
    const double p = 2 * newLightness - q;
    return {clampComponent(hueToComponent(p, q, hue + 1.0 / 3) * 255), clampComponent(hueToComponent(p, q, hue) * 255),
            clampComponent(hueToComponent(p, q, hue - 1.0 / 3) * 255)};
}

Rgb readableOn(Rgb colour, Rgb paper, double minimum)
{
    if (contrastRatio(colour, paper) >= minimum)
        return colour;
    // Moves toward whichever of white or black contrasts more with the paper.
    const Rgb extreme = contrastRatio(White, paper) >= contrastRatio(Black, paper) ? White : Black;
    // The contrast grows as the colour moves toward the extreme: find the least move that is enough.
    double lo = 0;
    double hi = 1;
    // After 24 halvings the step is below one part in sixteen million, finer than 8-bit rounding.
    // hi is only ever set to an amount that passed the test, or else stays at 1, the extreme
    // itself.
    for (int i = 0; i < 24; ++i) {
        const double middle = (lo + hi) / 2;
        if (contrastRatio(mix(colour, extreme, middle), paper) >= minimum)
            hi = middle;
        else
            lo = middle;
    }
    return mix(colour, extreme, hi);
}

Rgb textColourFor(Rgb colourForWhite, Rgb paper)
{
    return readableOn(isDark(paper) ? invertLightness(colourForWhite) : colourForWhite, paper);
}

Rgb bandPaperFor(Rgb bandForWhite, Rgb paper)
{
    const Rgb band = isDark(paper) ? invertLightness(bandForWhite) : bandForWhite;
    // Halfway, or nearer the paper where halfway would pass to the other lightness or stand out
    // more than a band should (a saturated band keeps its middle lightness when turned over).
    for (double amount = 0.5; amount > 0.01; amount /= 2) {
        const Rgb result = mix(paper, band, amount);
        if (isDark(result) == isDark(paper) && contrastRatio(result, paper) <= 1.5)
            return result;
    }
    return paper;
}

} // namespace scrivlet
