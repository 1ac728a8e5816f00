#pragma once
// The icon glyphs the chrome draws, by their icon-font code points. With an icon face installed the
// glyph is its character; otherwise our own drawing of the same symbol.

#include <QColor>
#include <QRect>

#include <span>

class QPainter;

namespace qv::ui {

enum Glyph : char16_t {
  kGlyphChevronDown = 0xE70D,
  kGlyphChevronUp = 0xE70E,
  kGlyphEdit = 0xE70F,
  kGlyphPlus = 0xE710,
  kGlyphClose = 0xE711,
  kGlyphMore = 0xE712,
  kGlyphStop = 0xE71A,
  kGlyphFilter = 0xE71C,
  kGlyphSearch = 0xE721,
  kGlyphForward = 0xE72A,
  kGlyphBack = 0xE72B,
  kGlyphRefresh = 0xE72C,
  kGlyphFavorite = 0xE734,
  kGlyphFavoriteSet = 0xE735,
  kGlyphCheck = 0xE73E,
  kGlyphArrowUp = 0xE74A,
  kGlyphDelete = 0xE74D,
  kGlyphSave = 0xE74E,
  kGlyphWrap = 0xE751,
  kGlyphPlay = 0xE768,
  kGlyphPause = 0xE769,
  kGlyphChevronLeft = 0xE76B,
  kGlyphChevronRight = 0xE76C,
  kGlyphShowResults = 0xE773,
  kGlyphColorize = 0xE790,
  kGlyphLinks = 0xE7B3,
  kGlyphArchive = 0xE7B8,
  kGlyphOpenFolder = 0xE838,
  kGlyphEye = 0xE890,
  kGlyphHistory = 0xE895,
  kGlyphSplit = 0xE8A0,
  kGlyphDocument = 0xE8A5,
  kGlyphUndo = 0xE7A7,
  kGlyphOpenInWindow = 0xE8A7,
  kGlyphCopy = 0xE8C8,
  kGlyphOpenFile = 0xE8E5,
  kGlyphRepeat = 0xE8EE,
  kGlyphRecentFolders = 0xE823,
  kGlyphFolder = 0xE8B7,
  kGlyphEventLogs = 0xE9D9,
  kGlyphComputer = 0xE977,
  kGlyphLeftPanel = 0xE90C,
  kGlyphRightPanel = 0xE90D,
  kGlyphBottomPanel = 0xE90E,
  kGlyphMinimize = 0xE921,
  kGlyphRestore = 0xE923,
  kGlyphIncident = 0xE946,
  kGlyphChart = 0xE9D2,
  kGlyphPinned = 0xE718,
  kGlyphAlert = 0xEA8F,
  kGlyphSubfolders = 0xED25,
  kGlyphExport = 0xEDE1,
};

// Every glyph our own drawing covers, in code point order.
std::span<const char16_t> drawnGlyphs();

// Draws the glyph centred in `rect` in the theme's small icon font or as our own lines. Returns false
// for a code point that has neither (nothing is drawn).
bool drawGlyph(QPainter& painter, const QRect& rect, char16_t glyph, const QColor& color);
// The same in the theme's regular (larger) icon font, or our drawing at the toolbar's size.
bool drawLargeGlyph(QPainter& painter, const QRect& rect, char16_t glyph, const QColor& color);

}  // namespace qv::ui
