#pragma once

namespace scrivlet {

// A colour of 8-bit sRGB components.
struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The least contrast between a text colour and its paper that keeps ordinary text readable (WCAG AA).
inline constexpr double ReadableContrast = 4.5;

// WCAG relative luminance: 0 for black, 1 for white.
double relativeLuminance(Rgb colour);
// WCAG contrast ratio, from 1 (equal luminance) to 21 (black on white); symmetric.
double contrastRatio(Rgb a, Rgb b);
// True when white text stands out more on `paper` than black text does.
bool isDark(Rgb paper);
// `from` moved by `amount` (0 to 1) toward `to`, each component rounded.
Rgb mix(Rgb from, Rgb to, double amount);
// The same hue and saturation with the lightness turned over (dark blue becomes light blue).
Rgb invertLightness(Rgb colour);
// `colour`, moved as little as needed toward black or white (whichever stands out more on `paper`)
// to reach at least `minimum` contrast with `paper`. Always reachable up to 4.58.
Rgb readableOn(Rgb colour, Rgb paper, double minimum = ReadableContrast);

// A text colour chosen for white paper, adapted to `paper`: its lightness turned over on dark paper,
// then made readable.
Rgb textColourFor(Rgb colourForWhite, Rgb paper);
// A band's paper chosen for white paper (a tinted line background), adapted to `paper`: between the
// page's paper and the band turned to the paper's lightness, as far toward the band as keeps it of the
// paper's lightness and within 1.5:1 of it, so that it still shows as a band.
Rgb bandPaperFor(Rgb bandForWhite, Rgb paper);

} // namespace scrivlet
