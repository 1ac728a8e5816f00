// The painting of the document tab strip: everything it draws comes from the strip's state, and
// painting changes none of it.

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include "ui/base/QtText.h"
#include "ui/base/RectEdges.h"
#include "ui/fonts/PaintHelpers.h"
#include "ui/icons/Glyph.h"
#include "ui/tabstrip/CDocTabStrip.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

// Unscaled distances within a tab. The title's insets and shifts have to match the rooms
// measureTab adds: 24 + 26 is its ordinary chrome of 50, and 10 + 26 its compact 36.
constexpr int kAccentHeight = 2;
constexpr int kLiveDotX = 14;
constexpr int kLiveDotRadius = 4;
constexpr int kMonitorRingRadius = 6;
constexpr int kTitleLeftCompact = 10;
constexpr int kTitleLeft = 24;
constexpr int kTitleRightInset = 26;
constexpr int kHistoryShift = 18;
constexpr int kUnreadShift = 10;
constexpr int kUnreadDotRadius = 3;
constexpr int kUnreadDotOffset = 5;
constexpr int kHistoryDotRadius = 2;
constexpr int kHistoryDotInset = 3;
constexpr int kTabSeparatorInset = 9;
// State 2 draws the history button in the error colour with a dot, state 3 draws the pinned glyph,
// and other nonzero states draw the plain history glyph. State 0 has no button.
constexpr std::uint8_t kHistoryMarked = 2;
constexpr std::uint8_t kHistoryPinned = 3;

const ui::Theme& theme() {
  return ui::currentTheme();
}
int paintScale(int n) {
  return theme().scale(n);
}
// Never below one pixel, so borders and separators do not vanish at a small scale.
int line() {
  return std::max(1, paintScale(1));
}

}  // namespace

// True over any part of the tab, its close and history zones included. During a drag no tab counts
// as hovered, which leaves the drop marker as the only cue.
bool CDocTabStrip::tabHovered(int index) const {
  return index == hover_.index && hover_.part != HitPart::None && !dragging_;
}

void CDocTabStrip::OnPaint() {
  // Qt paints widgets into a back buffer already: the frame reaches the screen in one step.
  QPainter painter(this);
  const int w = width();
  const int h = height();
  ui::fillSolidRect(painter, QRect(0, 0, w, h), theme().tabStrip);
  // Drawn before the tabs, so that the active tab can cover its part of the line.
  ui::fillSolidRect(painter, ui::rectFromEdges(0, h - line(), w, h), theme().border);
  for (std::size_t i = 0; i < tabs_.size() && i < tabRects_.size(); ++i)
    if (!tabRects_[i].isEmpty()) paintTab(painter, static_cast<int>(i));
  paintDropMarker(painter);
  // The buttons come last and fill their own background, covering whatever part of the drop marker
  // reaches into them.
  paintButtons(painter);
}

// Paints from back to front: fill, accent, live dot, history button, unread dot, title, close
// glyph, separator. The title's rectangle shrinks on the way, so the badges have to be handled
// before the text is elided.
void CDocTabStrip::paintTab(QPainter& painter, int index) const {
  const ui::Theme& t = theme();
  const DocTabItem& tab = tabs_[static_cast<std::size_t>(index)];
  const QRect r = tabRects_[static_cast<std::size_t>(index)];
  const int h = height();
  const bool hovered = tabHovered(index);
  const bool active = index == activeIndex_;
  const int left = r.x();
  const int top = r.y();
  const int right = ui::rightEdge(r);
  const int bottom = ui::bottomEdge(r);

  // The active tab covers the strip's bottom line; a hovered one leaves it visible.
  if (active) {
    ui::fillSolidRect(painter, ui::rectFromEdges(left, top, right, h), t.tabActive);
  } else if (hovered) {
    ui::fillSolidRect(painter, ui::rectFromEdges(left, top, right, h - line()), t.tabHover);
  }
  if (active && activePane_)
    ui::fillSolidRect(painter, ui::rectFromEdges(left, top, right, top + paintScale(kAccentHeight)),
                      t.accent);

  const int cy = (top + bottom) / 2;
  if (!compact_) {
    ui::fillCircle(painter, left + paintScale(kLiveDotX), cy, paintScale(kLiveDotRadius),
                   tab.live ? t.success : t.warning);
    // At scale 1 the ring spans 8 to 20 from the tab's left edge, around the dot at 10 to 18 and
    // clear of the history button, which starts at 22.
    if (tab.monitored)
      ui::drawCircle(painter, left + paintScale(kLiveDotX), cy, paintScale(kMonitorRingRadius), t.accent,
                     line());
  }
  QRect title = ui::rectFromEdges(left + paintScale(compact_ ? kTitleLeftCompact : kTitleLeft), top,
                                  right - paintScale(kTitleRightInset), bottom);

  const QRect history = historyButtonRect(index);
  if (!history.isEmpty()) {
    const bool historyHovered = hover_.part == HitPart::History && hover_.index == index;
    if (historyHovered) ui::fillSolidRect(painter, history, t.hover);
    // The error colour of state 2 wins over hovering; otherwise the glyph is bright when hovered
    // or on the active tab.
    const QColor color =
        tab.historyState == kHistoryMarked ? t.error : (historyHovered || active ? t.text : t.textMuted);
    ui::drawGlyph(painter, history, tab.historyState == kHistoryPinned ? ui::kGlyphPinned : ui::kGlyphHistory,
                  color);
    if (tab.historyState == kHistoryMarked)
      ui::fillCircle(painter, ui::rightEdge(history) - paintScale(kHistoryDotInset),
                     history.y() + paintScale(kHistoryDotInset), paintScale(kHistoryDotRadius), t.error);
    // Moves the title's start from 24 to 42, just past the history button's right end at 40.
    title.setLeft(title.left() + paintScale(kHistoryShift));
  }
  if (tab.unreadAlerts) {
    // In a tab 150 wide the title ends at 124, or at 114 with unread alerts. The dot is then
    // centred at 119 and covers 116 to 122, between the title and the close zone.
    title.setRight(title.right() - paintScale(kUnreadShift));
    ui::fillCircle(painter, ui::rightEdge(title) + paintScale(kUnreadDotOffset), cy,
                   paintScale(kUnreadDotRadius), t.error);
  }

  // The same choice as in measureTab; a wider font here would elide titles that were measured to
  // fit.
  const ui::ThemeFont& font = active && !compact_ ? t.uiBoldFont : t.uiFont;
  painter.setFont(font ? *font : this->font());
  // A dimmed tab stays muted even when it is active or hovered.
  painter.setPen(tab.dimmed || (!active && !hovered) ? t.textMuted : t.text);
  // A tab cut short by a narrow strip can be smaller than the title's insets, so the width is held
  // at 0 or more.
  const QString text = QFontMetrics(painter.font())
                           .elidedText(ui::toQString(tab.title), Qt::ElideRight, std::max(0, title.width()));
  painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);

  // An inactive tab shows its close glyph while the pointer is on the title or the close zone, but
  // not on the history button.
  const bool closeShown =
      active || (hovered && (hover_.part == HitPart::Tab || hover_.part == HitPart::Close));
  if (closeShown) {
    const QRect close = closeZoneRect(index);
    if (hover_.part == HitPart::Close && hover_.index == index) {
      // The pressed look shows only while the pointer is still on the zone where the press began,
      // which is also where a release would close the tab.
      const bool pressed = pressed_.part == HitPart::Close && pressed_.index == index;
      ui::fillSolidRect(painter, close, pressed ? t.pressed : t.hover);
      ui::drawGlyph(painter, close, ui::kGlyphClose, t.text);
    } else {
      ui::drawGlyph(painter, close, ui::kGlyphClose, t.textMuted);
    }
  }

  const int next = index + 1;
  const bool nextExists = next < static_cast<int>(tabs_.size());
  // A separator stands between two plain tabs only; next to an active or hovered tab the fill
  // already marks the edge. With four tabs, the first active and none hovered, lines follow the
  // second and third.
  if (!active && !hovered && nextExists && next != activeIndex_ && !tabHovered(next))
    ui::fillSolidRect(painter,
                      ui::rectFromEdges(right - line(), top + paintScale(kTabSeparatorInset), right,
                                        bottom - paintScale(kTabSeparatorInset)),
                      t.border);
}

void CDocTabStrip::paintDropMarker(QPainter& painter) const {
  int index = -1;
  // The strip's own drag takes precedence over a marker set by the owner through setDropMarker.
  if (dragging_ && dropIndex_ >= 0) {
    index = dropIndex_;
  } else if (markerValid_ && markerIndex_ >= 0) {
    index = markerIndex_;
  } else {
    return;
  }
  int x = 0;
  if (index < static_cast<int>(tabRects_.size()) && !tabRects_[static_cast<std::size_t>(index)].isEmpty()) {
    x = tabRects_[static_cast<std::size_t>(index)].x();
  } else {
    // The index is past the end or belongs to a hidden tab, so the marker goes to the right edge
    // of the last tab shown.
    for (const QRect& r : tabRects_)
      if (!r.isEmpty()) x = ui::rightEdge(r);
  }
  // The bar straddles the gap, covering 299 to 301 for x = 300; at the left edge the part outside
  // the strip is cut off.
  ui::fillSolidRect(painter, ui::rectFromEdges(std::max(0, x - 1), 0, x + 1, height()), theme().accent);
}

void CDocTabStrip::paintButtons(QPainter& painter) const {
  const ui::Theme& t = theme();
  const int h = height();
  if (overflow_) {
    ui::fillSolidRect(
        painter, ui::rectFromEdges(scrollLeftRect_.x(), 0, ui::rightEdge(listRect_), h - line()), t.tabStrip);
    // The last tab has no rectangle exactly when the row stops before it, so there is something to
    // scroll to. A greyed arrow can still be clicked, but scrollTabs then leaves the row where it
    // was.
    const bool moreRight = !tabRects_.empty() && tabRects_.back().isEmpty();
    const struct {
      HitPart part;
      QRect rect;
      bool enabled;
      char16_t glyph;
    } buttons[] = {{HitPart::ScrollLeft, scrollLeftRect_, firstVisible_ > 0, ui::kGlyphChevronLeft},
                   {HitPart::ScrollRight, scrollRightRect_, moreRight, ui::kGlyphChevronRight},
                   {HitPart::List, listRect_, true, ui::kGlyphChevronDown}};
    for (const auto& b : buttons) {
      if (hover_.part == b.part && b.enabled) ui::fillSolidRect(painter, b.rect, t.hover);
      ui::drawGlyph(painter, b.rect, b.glyph, b.enabled ? t.text : t.textMuted);
    }
  }
  // This rectangle is filled for compact strips alone, so an ordinary strip skips the block.
  if (!newRect_.isEmpty()) {
    const struct {
      HitPart part;
      QRect rect;
      char16_t glyph;
    } buttons[] = {{HitPart::New, newRect_, ui::kGlyphPlus},
                   {HitPart::NewMenu, newMenuRect_, ui::kGlyphChevronDown}};
    for (const auto& b : buttons) {
      const bool hovered = hover_.part == b.part;
      if (hovered)
        ui::fillSolidRect(painter,
                          ui::rectFromEdges(b.rect.x(), b.rect.y(), ui::rightEdge(b.rect), h - line()),
                          pressed_.part == b.part ? t.pressed : t.hover);
      ui::drawGlyph(painter, b.rect, b.glyph, hovered ? t.text : t.textMuted);
    }
  }
}

}  // namespace qv::app
