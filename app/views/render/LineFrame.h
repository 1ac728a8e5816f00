#pragma once
// One frame of text rows as the line renderer paints it: the rows, the gutter, the caret and band, and
// the texts drawn over the view (a message, a status banner, the LIVE / PAUSED badge).

#include <QRegion>

#include <cstdint>
#include <string>
#include <vector>

#include "documents/rows/VisibleRow.h"

namespace qv {

struct LineFrame {
  const std::vector<VisibleRow>* rows = nullptr;
  std::size_t count = 0;          // rows used from the top of the view
  std::uint32_t firstColumn = 0;  // horizontal scroll; 0 with word wrap
  bool showLineNumbers = false;
  bool showObservationTime = false;
  float numberWidth = 0;  // DIPs
  float timeWidth = 0;
  float gutterWidth = 0;  // 0: no gutter; text starts 2 DIPs right of it
  std::u16string statusText;
  std::uint32_t statusBelowRows = 0;  // rows the status banner keeps clear above it (a column header)
  std::u16string badgeText;
  bool live = false;
  std::u16string message;
  std::vector<std::u16string> observationTimes;  // one per row
  std::uint64_t bandFirstRow = 0;
  std::uint64_t bandLastRow = 0;
  bool showBand = false;
  std::uint64_t caretRow = 0;
  bool caretInFrame = false;
  std::uint32_t caretColumn = 0;  // in the caret row's line, display units
  bool caretVisible = false;
  float caretWidth = 1;  // pixels
  // The part of the view this paint renews (a caret move repaints the rows it changed); empty: all of
  // it. Rows outside it are not drawn: what is on screen there is still right.
  QRegion dirty;
};

// Palette entries of the painted views beside those the theme names.
inline constexpr int kPaletteGutterText = 4;
inline constexpr int kPaletteSelection = 6;
inline constexpr int kPaletteFirstHighlight = 8;  // kinds 1 to 5
inline constexpr int kPaletteBadge = 13;
inline constexpr int kPaletteBadgeText = 14;
inline constexpr int kPaletteLive = 15;
inline constexpr int kPalettePaused = 16;
inline constexpr int kPaletteBanner = 9;

}  // namespace qv
