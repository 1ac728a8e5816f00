/*
 * Paints a single-colour symbol for a code point, as a character of the theme's icon font when
 * there is one and as stroked lines otherwise. The two public draw calls differ only in the font
 * they try and the box they fall back to. The fallback works out a square inside the rectangle,
 * has buildPath add the symbol's strokes to a UnitPath over that square, and strokes the result
 * with one pen. The theme is read afresh at each call and nothing is kept between calls.
 */
#include "ui/icons/Glyph.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>

#include "ui/fonts/PaintHelpers.h"
#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

// Symbols are drawn in a square of this many pixels at 96 dpi, centred in their rectangle; the
// toolbar's larger glyphs take the second size.
constexpr int kGlyphBox = 10;
constexpr int kLargeGlyphBox = 14;

// Kept by hand in step with the cases of buildPath: a new symbol needs a case there and an entry
// here. Each enumerator is converted to char16_t so that the array's deduced element type is
// char16_t, which the span returned by drawnGlyphs needs.
constexpr std::array kDrawnGlyphs{
    char16_t{kGlyphChevronDown},   char16_t{kGlyphChevronUp},    char16_t{kGlyphEdit},
    char16_t{kGlyphPlus},          char16_t{kGlyphClose},        char16_t{kGlyphMore},
    char16_t{kGlyphStop},          char16_t{kGlyphFilter},       char16_t{kGlyphPinned},
    char16_t{kGlyphSearch},        char16_t{kGlyphRefresh},      char16_t{kGlyphCheck},
    char16_t{kGlyphArrowUp},       char16_t{kGlyphDelete},       char16_t{kGlyphWrap},
    char16_t{kGlyphPlay},          char16_t{kGlyphPause},        char16_t{kGlyphChevronLeft},
    char16_t{kGlyphChevronRight},  char16_t{kGlyphShowResults},  char16_t{kGlyphColorize},
    char16_t{kGlyphArchive},       char16_t{kGlyphOpenFolder},   char16_t{kGlyphEye},
    char16_t{kGlyphHistory},       char16_t{kGlyphSplit},        char16_t{kGlyphDocument},
    char16_t{kGlyphCopy},          char16_t{kGlyphOpenFile},     char16_t{kGlyphRepeat},
    char16_t{kGlyphLeftPanel},     char16_t{kGlyphRightPanel},   char16_t{kGlyphBottomPanel},
    char16_t{kGlyphMinimize},      char16_t{kGlyphRestore},      char16_t{kGlyphChart},
    char16_t{kGlyphAlert},         char16_t{kGlyphSubfolders},   char16_t{kGlyphExport},
    char16_t{kGlyphLinks},         char16_t{kGlyphIncident},     char16_t{kGlyphForward},
    char16_t{kGlyphBack},          char16_t{kGlyphFavorite},     char16_t{kGlyphFavoriteSet},
    char16_t{kGlyphSave},          char16_t{kGlyphOpenInWindow}, char16_t{kGlyphUndo},
    char16_t{kGlyphRecentFolders}, char16_t{kGlyphFolder},       char16_t{kGlyphEventLogs},
    char16_t{kGlyphComputer},
};

// A path in the unit square (0..1 both ways) mapped onto the glyph's box.
class UnitPath {
 public:
  explicit UnitPath(const QRectF& box) : box_(box) {}
  QPointF at(qreal x, qreal y) const {
    // With a box 10 wide whose left edge is at 3, x = 0.5 gives 8. Values are not clamped: a few
    // symbols go slightly past 1 on purpose and so reach outside the box.
    return {box_.left() + x * box_.width(), box_.top() + y * box_.height()};
  }
  // The comma runs the path call first and then yields the object, so that calls can be chained.
  // Each move starts a new subpath, which lifts the pen between strokes.
  UnitPath& move(qreal x, qreal y) { return path_.moveTo(at(x, y)), *this; }
  UnitPath& line(qreal x, qreal y) { return path_.lineTo(at(x, y)), *this; }
  UnitPath& rect(qreal x, qreal y, qreal w, qreal h) {
    // Built from two mapped corners. A rectangle is a closed subpath of its own, so a stroke that
    // follows it begins with its own move.
    path_.addRect(QRectF(at(x, y), at(x + w, y + h)));
    return *this;
  }
  UnitPath& ellipse(qreal cx, qreal cy, qreal rx, qreal ry) {
    // The centre is mapped as a point, but the radii are lengths and are only scaled, without the
    // box's offset.
    path_.addEllipse(at(cx, cy), rx * box_.width(), ry * box_.height());
    return *this;
  }
  UnitPath& arc(qreal x, qreal y, qreal w, qreal h, qreal start, qreal sweep) {
    const QRectF r(at(x, y), at(x + w, y + h));
    // Angles are Qt's: degrees from three o'clock, counterclockwise when positive, so a negative
    // sweep runs clockwise. Without arcMoveTo, arcTo would first draw a line from the current
    // point to the arc's start.
    path_.arcMoveTo(r, start);
    path_.arcTo(r, start, sweep);
    return *this;
  }
  const QPainterPath& path() const { return path_; }

 private:
  QRectF box_;
  // Already in painter coordinates, since points are mapped as they are added. The painter itself
  // is never scaled, so the pen keeps its width whatever the box size.
  QPainterPath path_;
};

void folderOutline(UnitPath& p) {
  p.move(0, 0.15).line(0.35, 0.15).line(0.45, 0.3).line(1, 0.3).line(1, 0.9).line(0, 0.9).line(0, 0.15);
}

void documentOutline(UnitPath& p) {
  p.move(0.15, 0).line(0.6, 0).line(0.85, 0.25).line(0.85, 1).line(0.15, 1).line(0.15, 0);
  // The folded corner, a separate stroke that meets the outline at both ends of its slanted edge.
  p.move(0.6, 0).line(0.6, 0.25).line(0.85, 0.25);
}

void starOutline(UnitPath& p) {
  // Five points on a circle, joined every second one.
  constexpr qreal kPi = 3.14159265358979;
  // Each step turns 4π/5, or 144 degrees, starting at the top because y grows downwards: point 0
  // is (0.5, 0.05), point 1 about (0.79, 0.95). Five steps make two full turns, so the sixth point
  // falls on the first and closes the star.
  for (int i = 0; i <= 5; ++i) {
    const qreal angle = -kPi / 2 + i * 4 * kPi / 5;
    const qreal x = 0.5 + 0.5 * std::cos(angle);
    // The centre sits at 0.55 because a star reaches less far below its centre than above it. The
    // drawing then spans about 0.05 to 0.95 and looks centred.
    const qreal y = 0.55 + 0.5 * std::sin(angle);
    if (i == 0)
      p.move(x, y);
    else
      p.line(x, y);
  }
}

// False for a code point we have no drawing of. `filled` says the path is filled as well as stroked.
bool buildPath(UnitPath& p, char16_t glyph, bool& filled) {
  // Set before the switch so that a case has to mention it only when its shape is solid.
  filled = false;
  // Two enumerators with the same code point would stop this from compiling, as their case labels
  // would clash. Symbols that share a drawing therefore stack their labels over one body.
  switch (glyph) {
    case kGlyphBack:
      p.move(1, 0.5).line(0, 0.5).move(0.4, 0.1).line(0, 0.5).line(0.4, 0.9);
      return true;
    case kGlyphForward:
      p.move(0, 0.5).line(1, 0.5).move(0.6, 0.1).line(1, 0.5).line(0.6, 0.9);
      return true;
    case kGlyphFavorite:
      starOutline(p);
      return true;
    case kGlyphFavoriteSet:
      starOutline(p);
      filled = true;
      return true;
    case kGlyphSave:
      // A floppy disk: its body, the label below and the shutter above.
      p.move(0, 0).line(0.8, 0).line(1, 0.2).line(1, 1).line(0, 1).line(0, 0);
      p.rect(0.25, 0, 0.45, 0.3).rect(0.2, 0.55, 0.6, 0.45);
      return true;
    case kGlyphOpenInWindow:
      // A window with an arrow leaving it.
      p.move(0.45, 0.1).line(0, 0.1).line(0, 1).line(0.9, 1).line(0.9, 0.55);
      p.move(0.4, 0.6).line(1, 0).move(0.6, 0).line(1, 0).line(1, 0.4);
      return true;
    case kGlyphPlus:
      p.move(0.5, 0).line(0.5, 1).move(0, 0.5).line(1, 0.5);
      return true;
    case kGlyphClose:
      p.move(0, 0).line(1, 1).move(1, 0).line(0, 1);
      return true;
    case kGlyphChevronDown:
      p.move(0, 0.25).line(0.5, 0.75).line(1, 0.25);
      return true;
    case kGlyphChevronUp:
      p.move(0, 0.75).line(0.5, 0.25).line(1, 0.75);
      return true;
    case kGlyphChevronLeft:
      p.move(0.75, 0).line(0.25, 0.5).line(0.75, 1);
      return true;
    case kGlyphChevronRight:
      p.move(0.25, 0).line(0.75, 0.5).line(0.25, 1);
      return true;
    case kGlyphMore:
      // In a 10 px box the radius is 0.6 px, and half of a 1.2 px pen covers the rest of it, so
      // each outline closes up into a dot without a fill.
      for (const qreal x : {0.1, 0.5, 0.9}) p.ellipse(x, 0.5, 0.06, 0.06);
      return true;
    case kGlyphMinimize:
      p.move(0, 0.5).line(1, 0.5);
      return true;
    case kGlyphRestore:
      p.rect(0, 0.3, 0.7, 0.7);
      // Only the part of the rear window that the front one leaves visible. Nothing is filled, so
      // a full rectangle here would show through the front one.
      p.move(0.3, 0.3).line(0.3, 0).line(1, 0).line(1, 0.7).line(0.7, 0.7);
      return true;
    case kGlyphCheck:
      p.move(0, 0.5).line(0.35, 0.85).line(1, 0.15);
      return true;
    case kGlyphHistory:
    case kGlyphRecentFolders:
      p.ellipse(0.5, 0.5, 0.5, 0.5);
      p.move(0.5, 0.2).line(0.5, 0.5).line(0.8, 0.5);
      return true;
    case kGlyphPinned:
      p.move(0.25, 0).line(0.75, 0);
      p.move(0.35, 0).line(0.35, 0.5).line(0, 0.6).line(1, 0.6).line(0.65, 0.5).line(0.65, 0);
      p.move(0.5, 0.6).line(0.5, 1);
      return true;
    case kGlyphEdit:
      p.move(0.1, 0.9).line(0.15, 0.65).line(0.75, 0.05).line(0.95, 0.25).line(0.35, 0.85).line(0.1, 0.9);
      return true;
    case kGlyphStop:
      p.rect(0.1, 0.1, 0.8, 0.8);
      return true;
    case kGlyphFilter:
      p.move(0, 0.05).line(1, 0.05).line(0.6, 0.5).line(0.6, 0.95).line(0.4, 0.85).line(0.4, 0.5).line(0,
                                                                                                       0.05);
      return true;
    case kGlyphSearch:
    case kGlyphShowResults:
      p.ellipse(0.4, 0.4, 0.33, 0.33);
      // The handle starts on the lens's rim: 0.4 + 0.33 × cos 45° is about 0.63.
      p.move(0.64, 0.64).line(1, 1);
      return true;
    case kGlyphRefresh:
      // Runs counterclockwise from 60 degrees round to 360, which leaves the gap at the upper
      // right, where the arrowhead goes.
      p.arc(0.05, 0.05, 0.9, 0.9, 60, 300);
      p.move(0.72, 0.0).line(0.74, 0.22).line(0.52, 0.24);
      return true;
    case kGlyphArrowUp:
      p.move(0.5, 1).line(0.5, 0).move(0.15, 0.35).line(0.5, 0).line(0.85, 0.35);
      return true;
    case kGlyphDelete:
      p.move(0, 0.15).line(1, 0.15).move(0.35, 0.15).line(0.35, 0).line(0.65, 0).line(0.65, 0.15);
      p.move(0.12, 0.15).line(0.2, 1).line(0.8, 1).line(0.88, 0.15);
      return true;
    case kGlyphWrap:
      p.move(0, 0.15).line(1, 0.15);
      p.move(0, 0.5).line(0.8, 0.5);
      // Half an ellipse around (0.8, 0.7), clockwise from its top at (0.8, 0.5) to its bottom at
      // (0.8, 0.9). It joins the end of the middle line to the start of the arrow below.
      p.arc(0.6, 0.5, 0.4, 0.4, 90, -180);
      p.move(0.8, 0.9).line(0.45, 0.9).move(0.6, 0.75).line(0.45, 0.9).line(0.6, 1.05);
      p.move(0, 0.85).line(0.25, 0.85);
      return true;
    case kGlyphPlay:
      p.move(0.2, 0).line(0.9, 0.5).line(0.2, 1).line(0.2, 0);
      return true;
    case kGlyphPause:
      p.rect(0.2, 0.05, 0.15, 0.9).rect(0.65, 0.05, 0.15, 0.9);
      return true;
    case kGlyphColorize:
      p.arc(0, 0.05, 1, 0.9, 30, 300);
      // The arc ends 30 degrees either side of three o'clock, at about (0.93, 0.27) and (0.93,
      // 0.73). These lines join the two ends through a notch, so changing the arc's angles means
      // moving them too.
      p.move(0.93, 0.27).line(0.6, 0.5).line(0.93, 0.73);
      p.ellipse(0.3, 0.35, 0.06, 0.06).ellipse(0.3, 0.65, 0.06, 0.06).ellipse(0.55, 0.2, 0.06, 0.06);
      return true;
    case kGlyphArchive:
      p.rect(0, 0.05, 1, 0.25).rect(0.08, 0.3, 0.84, 0.65);
      p.move(0.38, 0.5).line(0.62, 0.5);
      return true;
    case kGlyphOpenFolder:
      folderOutline(p);
      p.move(0.1, 0.9).line(0.25, 0.5).line(1.05, 0.5);
      return true;
    case kGlyphFolder:
      folderOutline(p);
      return true;
    case kGlyphComputer:
      // A screen on its stand.
      p.rect(0, 0.05, 1, 0.65).move(0.5, 0.7).line(0.5, 0.9).move(0.25, 0.95).line(0.75, 0.95);
      return true;
    case kGlyphEventLogs:
      // A page with a pulse across it.
      documentOutline(p);
      p.move(0.2, 0.6).line(0.35, 0.6).line(0.45, 0.4).line(0.55, 0.75).line(0.65, 0.6).line(0.8, 0.6);
      return true;
    case kGlyphSubfolders:
      folderOutline(p);
      p.move(0.3, 0.5).line(0.3, 0.75).line(0.7, 0.75);
      return true;
    case kGlyphEye:
      p.move(0, 0.5)
          .line(0.25, 0.25)
          .line(0.75, 0.25)
          .line(1, 0.5)
          .line(0.75, 0.75)
          .line(0.25, 0.75)
          .line(0, 0.5);
      p.ellipse(0.5, 0.5, 0.15, 0.15);
      return true;
    case kGlyphSplit:
      p.rect(0, 0.1, 1, 0.8);
      p.move(0.5, 0.1).line(0.5, 0.9);
      return true;
    case kGlyphDocument:
      documentOutline(p);
      return true;
    case kGlyphOpenFile:
      documentOutline(p);
      p.move(0.35, 0.55).line(0.65, 0.55).move(0.35, 0.75).line(0.65, 0.75);
      return true;
    case kGlyphCopy:
      p.rect(0.3, 0, 0.7, 0.7);
      // The sheet behind, drawn open where the front sheet would hide it.
      p.move(0.15, 0.3).line(0, 0.3).line(0, 1).line(0.7, 1).line(0.7, 0.85);
      return true;
    case kGlyphRepeat:
      // Each arc covers 220 degrees, this one over the top and the other along the bottom, so they
      // overlap by 40 degrees at either side and form a closed ring.
      p.arc(0, 0.1, 1, 0.8, 200, -220);
      p.move(0.98, 0.5).line(0.85, 0.35).move(0.98, 0.5).line(1.1, 0.35);
      p.arc(0, 0.1, 1, 0.8, 20, -220);
      return true;
    case kGlyphLeftPanel:
      p.rect(0, 0.1, 1, 0.8).rect(0, 0.1, 0.35, 0.8);
      return true;
    case kGlyphRightPanel:
      p.rect(0, 0.1, 1, 0.8).rect(0.65, 0.1, 0.35, 0.8);
      return true;
    case kGlyphBottomPanel:
      p.rect(0, 0.1, 1, 0.8).rect(0, 0.6, 1, 0.3);
      return true;
    case kGlyphChart:
      p.move(0, 0).line(0, 1).line(1, 1);
      p.move(0.1, 0.75).line(0.4, 0.4).line(0.6, 0.6).line(0.95, 0.15);
      return true;
    case kGlyphAlert:
      p.move(0.15, 0.8).line(0.15, 0.45);
      // The dome starts at (0.15, 0.45), where the left side ended, and comes down at (0.85,
      // 0.45), where the right side begins.
      p.arc(0.15, 0.05, 0.7, 0.8, 180, -180);
      p.move(0.85, 0.45).line(0.85, 0.8).line(0.15, 0.8).move(0, 0.8).line(1, 0.8);
      p.move(0.4, 0.92).line(0.6, 0.92);
      return true;
    case kGlyphLinks:
      // Three linked nodes: what activates an alert and what it activates.
      p.rect(0.35, 0, 0.3, 0.3).rect(0, 0.7, 0.3, 0.3).rect(0.7, 0.7, 0.3, 0.3);
      p.move(0.5, 0.3).line(0.5, 0.5).line(0.15, 0.5).line(0.15, 0.7);
      p.move(0.5, 0.5).line(0.85, 0.5).line(0.85, 0.7);
      return true;
    case kGlyphIncident:
      // A warning triangle with its mark.
      p.move(0.5, 0).line(1, 0.95).line(0, 0.95).line(0.5, 0);
      p.move(0.5, 0.35).line(0.5, 0.65).move(0.5, 0.75).line(0.5, 0.82);
      return true;
    case kGlyphUndo:
      // A hook bent back to the left, its arrowhead at the start.
      p.move(0.1, 0.35).line(0.7, 0.35);
      p.arc(0.4, 0.35, 0.6, 0.6, 90, -180);
      // Goes on from the arc's end at (0.7, 0.95) without a move, so the hook stays one stroke.
      p.line(0.35, 0.95);
      p.move(0.35, 0.05).line(0.05, 0.35).line(0.35, 0.65);
      return true;
    case kGlyphExport:
      p.move(0.6, 0.15).line(0.05, 0.15).line(0.05, 0.95).line(0.85, 0.95).line(0.85, 0.5);
      p.move(0.4, 0.6).line(1, 0).move(0.6, 0).line(1, 0).line(1, 0.4);
      return true;
    default:
      // Nothing has been added to the path here.
      return false;
  }
}

bool drawOwnGlyph(QPainter& painter, const QRect& rect, char16_t glyph, const QColor& color, int boxAt96) {
  const Theme& theme = currentTheme();
  // A pixel is left free on each side. In a 16 px square at 96 dpi this is min(10, 14, 14) = 10,
  // in a strip 8 px high it is 6, and a height of 2 or less leaves no room to draw.
  const qreal side =
      std::min<qreal>({static_cast<qreal>(theme.scale(boxAt96)), rect.width() - 2.0, rect.height() - 2.0});
  if (side <= 0) return false;
  // The centre is taken from QRectF because QRect's is a whole pixel: for 16 px from 0 it is 7,
  // not 8, and the symbol would sit off centre.
  const QRectF box(QRectF(rect).center().x() - side / 2, QRectF(rect).center().y() - side / 2, side, side);
  UnitPath path(box);
  bool filled = false;
  // Tested before the painter is touched, so a refused code point leaves its state as it was.
  if (!buildPath(path, glyph, filled)) return false;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The width is at least 1.2 px even if the theme scales 1 down to 0. Round caps and joins also
  // hide the seam where an outline returns to its first point.
  painter.setPen(QPen(color, std::max(1, theme.scale(1)) * 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(filled ? QBrush(color) : QBrush(Qt::NoBrush));
  // A star's middle is inside it too.
  QPainterPath drawn = path.path();
  // The star's lines go round its inner pentagon twice, and the default odd-even rule would leave
  // that part empty when filled.
  drawn.setFillRule(Qt::WindingFill);
  painter.drawPath(drawn);
  painter.restore();
  return true;
}

}  // namespace

std::span<const char16_t> drawnGlyphs() {
  // A view of a constant with static storage, so it stays valid as long as the program runs.
  return kDrawnGlyphs;
}

bool drawGlyph(QPainter& painter, const QRect& rect, char16_t glyph, const QColor& color) {
  const Theme& theme = currentTheme();
  // The flag alone is not enough, since the font pointer is dereferenced through get() and may be
  // empty; either one missing leads to our own drawing. With the font, the answer is true whatever
  // the code point.
  if (theme.hasIconFont && theme.iconFontSmall) {
    drawTextColored(painter, rect, glyph, color, theme.iconFontSmall.get());
    return true;
  }
  return drawOwnGlyph(painter, rect, glyph, color, kGlyphBox);
}

bool drawLargeGlyph(QPainter& painter, const QRect& rect, char16_t glyph, const QColor& color) {
  const Theme& theme = currentTheme();
  // Tests the regular font on its own, so one size may come from the font while the other is drawn
  // as lines.
  if (theme.hasIconFont && theme.iconFont) {
    drawTextColored(painter, rect, glyph, color, theme.iconFont.get());
    return true;
  }
  return drawOwnGlyph(painter, rect, glyph, color, kLargeGlyphBox);
}

}  // namespace qv::ui
