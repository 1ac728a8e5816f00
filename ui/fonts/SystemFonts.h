#pragma once
// The chrome's fonts made from the desktop's: the message (interface) font, the fixed-pitch font and
// the icon face, each sized in pixels for a dpi so that they scale with the theme's metrics.

#include <QFont>

#include <cstdint>

namespace qv::ui {

// The desktop's interface font at `dpi`, its pixel height multiplied by `heightFactor` (truncated).
QFont createMessageFont(std::uint32_t dpi, double heightFactor);
// The desktop's fixed-pitch font at 9 pt for `dpi`.
QFont createMonoFont(std::uint32_t dpi);

struct IconFonts {
  bool found = false;
  QFont regular;  // 10 pt
  QFont small;    // 7 pt
};
// The first installed icon face of the list, at 10 and 7 pt; `found` false when none is installed.
IconFonts createIconFonts(std::uint32_t dpi);

// Whether the font the system resolves for `font` carries the family that was asked for.
bool fontFaceInstalled(const QFont& font);

}  // namespace qv::ui
