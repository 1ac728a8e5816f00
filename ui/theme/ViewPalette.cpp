/*
 * Fills a view palette, light or dark, from constant tables of packed colours. The view entries go
 * in first and the token colours follow from kFirstTokenEntry on. A single token colour can be
 * replaced afterwards, but filling the palette again or setting all token colours undoes that.
 */
#include "ui/theme/ViewPalette.h"

namespace qv {
namespace {

struct Entry {
  std::uint32_t rgb;
  float alpha;
};

// Equal to kFirstTokenEntry, so the view entries end right where the token colours begin.
constexpr int kViewColorEntries = 17;

// The place in the table is the palette index, so both tables must keep the same order. Entry 7,
// kViewMarkedBand, is black at 4.5 per cent here and white at 5 per cent in the dark table.
constexpr std::array<Entry, kViewColorEntries> kLight{{
    {0xFFFFFF, 1.0f},
    {0x1F2328, 1.0f},
    {0x8C959F, 1.0f},
    {0xF6F8FA, 1.0f},
    {0x6E7781, 1.0f},
    {0xD0D7DE, 1.0f},
    {0x0969DA, 0.25f},
    {0x000000, 0.045f},
    {0xFFD33D, 0.85f},
    {0xFF8182, 0.55f},
    {0x54AEFF, 0.45f},
    {0x8250DF, 0.25f},
    {0x1A7F37, 0.22f},
    {0x24292F, 0.88f},
    {0xFFFFFF, 1.0f},
    {0x1A7F37, 1.0f},
    {0xBF8700, 1.0f},
}};

constexpr std::array<Entry, kViewColorEntries> kDark{{
    {0x1E1E1E, 1.0f},
    {0xD4D4D4, 1.0f},
    {0x6E7681, 1.0f},
    {0x252526, 1.0f},
    {0x858585, 1.0f},
    {0x3C3C3C, 1.0f},
    {0x264F78, 0.85f},
    {0xFFFFFF, 0.05f},
    {0x9E6A03, 0.85f},
    {0xA1260D, 0.75f},
    {0x1F6FEB, 0.55f},
    {0x7C3AED, 0.45f},
    {0x2EA043, 0.35f},
    {0x3C3C3C, 0.92f},
    {0xF0F0F0, 1.0f},
    {0x3FB950, 1.0f},
    {0xD29922, 1.0f},
}};

constexpr std::array<std::uint32_t, kViewTokenColors> kLightTokens{
    0x1F2328, 0x0550AE, 0x0A3069, 0x0B6E4F, 0x8250DF, 0x6E7781, 0xCF222E, 0x9A6700,
    0x6E7781, 0x116329, 0x0550AE, 0x0A3069, 0x6E7781, 0x953800, 0x57606A, 0x8250DF};

constexpr std::array<std::uint32_t, kViewTokenColors> kDarkTokens{
    0xD4D4D4, 0x9CDCFE, 0xCE9178, 0xB5CEA8, 0x569CD6, 0x808080, 0xF14C4C, 0xCCA700,
    0x808080, 0x569CD6, 0x9CDCFE, 0xCE9178, 0x6A9955, 0xD7BA7D, 0xC586C0, 0xC586C0};

ViewColor colorOf(std::uint32_t rgb, float alpha) {
  // Each byte is shifted down, masked and divided by 255: 0xFFD33D gives about 1.0, 0.827 and
  // 0.239.
  return ViewColor{static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
                   static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
                   alpha};
}

void fill(ViewPalette& palette, const std::array<Entry, kViewColorEntries>& entries, bool dark) {
  // Also clears entry 33, which neither loop writes.
  palette.colors = {};
  for (int i = 0; i < kViewColorEntries; ++i) palette.colors[i] = colorOf(entries[i].rgb, entries[i].alpha);
  palette.dark = dark ? 1 : 0;
  setTokenColors(palette, dark);
}

}  // namespace

void lightViewPalette(ViewPalette& palette) {
  fill(palette, kLight, false);
}

void darkViewPalette(ViewPalette& palette) {
  fill(palette, kDark, true);
}

void setTokenColors(ViewPalette& palette, bool dark) {
  const auto& tokens = dark ? kDarkTokens : kLightTokens;
  for (int k = 0; k < kViewTokenColors; ++k) setTokenColor(palette, k, tokens[k]);
}

void setTokenColor(ViewPalette& palette, int token, std::uint32_t rgb) {
  // Token 0 lands on entry 17 and token 15 on entry 32, so callers keep to 0 to 15.
  palette.colors.at(kFirstTokenEntry + token) = colorOf(rgb, 1.0f);
}

}  // namespace qv
