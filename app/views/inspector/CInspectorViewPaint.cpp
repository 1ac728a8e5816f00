// The painting of the Inspector view: the empty state, the header with icon, name, folder and badges,
// and the sections with their rows and links.

#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include <algorithm>

#include "app/views/inspector/CInspectorView.h"
#include "app/views/inspector/InspectorFonts.h"
#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "ui/base/QtText.h"
#include "ui/base/RectEdges.h"
#include "ui/icons/Glyph.h"
#include "ui/theme/Theme.h"

namespace qv::app {

namespace {

// Edge of the square file icon at 96 dpi; paintHeader scales it before use.
constexpr int kInspectorIconPixels = 48;

// The fixed distances of this painting go through here, so they grow with the theme's scale and
// must be given as pixels at 96 dpi.
int pxPaint(int pixelsAt96) {
  return ui::currentTheme().scale(pixelsAt96);
}

// Draws the one-pixel line under hovered links; `rect` must be the rectangle the text was drawn
// in, vertically centred, or the line misses the baseline.
void drawInspectorUnderline(QPainter& painter, const QRect& rect, const QFontMetrics& fm, int textWidth,
                            const QColor& colour) {
  // The baseline of vertically centred text lies at top + (height + ascent - descent) / 2. With
  // height 22, ascent 12 and descent 4 that is 15 below the top, and the line goes 2 pixels lower,
  // at 17.
  const int y = rect.top() + (rect.height() + fm.ascent() - fm.descent()) / 2 + 2;
  painter.fillRect(QRect(rect.left(), y, std::min(textWidth, rect.width()), 1), colour);
}

}  // namespace

// Looks the icon up again only when the path's ending after the last dot changes, so scrolling and
// hovering don't ask the system for it on each paint.
QIcon CInspectorView::fileIcon() {
  // Without a dot rfind returns npos, which min turns into the path's length: the key is then
  // empty, where substr(npos) would throw. A path ending in "log.txt" gives ".txt".
  const std::u16string key = model_.path.substr(std::min(model_.path.size(), model_.path.rfind(u'.')));
  // The null check is needed beside the key: iconKey_ starts empty, so a first path without a dot
  // would otherwise match it and get no icon.
  if (icon_.isNull() || key != iconKey_) {
    static QFileIconProvider provider;
    icon_ = provider.icon(QFileInfo(ui::toQString(model_.path)));
    // A path the provider has no icon for gets the general file icon.
    if (icon_.isNull()) icon_ = provider.icon(QFileIconProvider::File);
    iconKey_ = key;
  }
  return icon_;
}

// paintRegion_ holds the event's region only while OnPaint runs. It is emptied afterwards because
// paints() takes an empty region to mean that everything is to be drawn.
void CInspectorView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  paintRegion_ = event->region();
  OnPaint(painter);
  paintRegion_ = QRegion();
}

// Fills the background, then draws either the empty state or the header and the sections. layout_
// must have been made for the present model_, since the sections of both are read with the same
// index.
void CInspectorView::OnPaint(QPainter& painter) {
  const ui::Theme& theme = ui::currentTheme();
  // Must come before any drawing: the paint methods and summaryArea read fonts_ and would
  // otherwise measure with the fonts of an earlier pass.
  fonts_ = InspectorFonts::current(*this);
  painter.fillRect(viewport()->rect(), theme.window);
  if (model_.hasDocument == 0) {
    paintEmpty(painter);
    return;
  }
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The header reaches down to the first section, or to the end of the content when there are no
  // sections.
  const int headerBottom = layout_.sections.empty() ? layout_.contentHeight : layout_.sections.front().top;
  if (paints(QRect(0, -scrollY_, viewport()->width(), headerBottom))) paintHeader(painter);
  // Each section checks for itself whether it is in view and in the region to renew.
  for (std::size_t i = 0; i < layout_.sections.size(); ++i) paintSection(painter, i);
}

// Uses fixed places without scrollY_, as there is no content to scroll. The first line takes 36 to
// 60 at 96 dpi and the wrapped hint starts right below it.
void CInspectorView::paintEmpty(QPainter& painter) const {
  const ui::Theme& theme = ui::currentTheme();
  const InspectorFonts& fonts = fonts_;
  const int width = viewport()->width();
  painter.setPen(theme.textMuted);
  painter.setFont(fonts.normal);
  painter.drawText(QRect(0, pxPaint(36), width, pxPaint(24)), Qt::AlignCenter,
                   QStringLiteral("No document selected."));
  painter.setFont(fonts.small);
  painter.drawText(
      QRect(pxPaint(12), pxPaint(60), width - pxPaint(24), pxPaint(40)),
      Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
      QStringLiteral("Open a file to see its properties, the current record and live statistics here."));
}

void CInspectorView::paintHeader(QPainter& painter) {
  const ui::Theme& theme = ui::currentTheme();
  const InspectorFonts& fonts = fonts_;
  const int width = viewport()->width();
  const int size = pxPaint(kInspectorIconPixels);
  // The badges come before the region check below, so that a paint of their line alone still draws
  // them.
  paintBadges(painter, layout_.badgeTop - scrollY_);
  // A paint of the badges' line alone (a pause) leaves the icon, name and folder as painted.
  if (!paints(QRect(0, -scrollY_, width, layout_.badgeTop))) return;
  // Centred across the viewport: at 96 dpi and a width of 300 the icon starts at (300 - 48) / 2 =
  // 126.
  fileIcon().paint(&painter, QRect((width - size) / 2, layout_.iconTop - scrollY_, size, size));

  const QFontMetrics title(fonts.title);
  painter.setFont(fonts.title);
  painter.setPen(theme.text);
  const QRect nameRect(pxPaint(12), layout_.nameTop - scrollY_, width - pxPaint(24), title.height());
  texts_.draw(painter, nameRect, Qt::AlignCenter, fonts.title,
              texts_.elided(fonts.title, ui::toQString(model_.name), Qt::ElideRight, nameRect.width()));

  const QFontMetrics small(fonts.small);
  painter.setFont(fonts.small);
  // The folder is the link that belongs to no row; a hovered link in a section's row also has kind
  // ValueLink but carries its row.
  const bool folderHovered = hover_.kind == InspectorHitKind::ValueLink && !hover_.hasRow();
  painter.setPen(folderHovered ? theme.accent : theme.textMuted);
  const QRect folderRect(pxPaint(12), layout_.folderTop - scrollY_, width - pxPaint(24), small.height());
  // Cut in the middle, so both the start of the path and its last folder stay readable.
  texts_.draw(painter, folderRect, Qt::AlignCenter, fonts.small,
              texts_.elided(fonts.small, ui::toQString(model_.folder), Qt::ElideMiddle, folderRect.width()));
}

// The list is built anew from the model on each call and is never empty, because either LIVE or
// PAUSED is always in it; paintBadges counts on that when it takes off the last gap.
std::vector<InspectorBadge> CInspectorView::badges() const {
  const ui::Theme& theme = ui::currentTheme();
  std::vector<InspectorBadge> badges;
  if (!model_.warning.empty()) badges.push_back({model_.warning, true, theme.error});
  badges.push_back(model_.live ? InspectorBadge{u"LIVE", true, theme.success}
                               : InspectorBadge{u"PAUSED", true, theme.warning});
  // The count shows only while paused and above zero, so going live or having nothing new drops
  // this badge.
  if (!model_.live && model_.newWhilePaused > 0)
    badges.push_back({format(u"+{} new", formatThousands(model_.newWhilePaused)), false, theme.textMuted});
  if (model_.background) badges.push_back({u"MONITORED", false, theme.accent});
  return badges;
}

// Measures all pills first to centre them as a group, then draws them from left to right. Both
// passes must use the same font and the same padding of 16, or the group shifts off centre.
void CInspectorView::paintBadges(QPainter& painter, int top) const {
  const ui::Theme& theme = ui::currentTheme();
  const InspectorFonts& fonts = fonts_;
  const std::vector<InspectorBadge> badges = this->badges();

  const int gap = pxPaint(6);
  int total = 0;
  for (const InspectorBadge& badge : badges)
    total += texts_.width(fonts.small, ui::toQString(badge.text)) + pxPaint(16) + gap;
  // No gap follows the last pill. Texts 40 and 60 wide at 96 dpi give 62 + 82 - 6 = 138, so in a
  // viewport of 300 the first pill starts at 81.
  total -= gap;
  int x = (viewport()->width() - total) / 2;
  const int height = pxPaint(20);
  // Half the pill's height, which makes its ends half circles.
  const int radius = pxPaint(10);
  painter.setFont(fonts.small);
  for (const InspectorBadge& badge : badges) {
    const QString text = ui::toQString(badge.text);
    const QRect pill(x, top, texts_.width(fonts.small, text) + pxPaint(16), height);
    if (badge.filled) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(badge.colour);
      painter.drawRoundedRect(pill, radius, radius);
      painter.setPen(theme.onAccent);
    } else {
      // This pen draws the outline and then the text as well.
      painter.setPen(badge.colour);
      painter.setBrush(Qt::NoBrush);
      // Moved in by half a pixel so that the one-pixel outline runs through pixel centres; with
      // antialiasing it would otherwise blur over two pixels and stick out of the pill.
      painter.drawRoundedRect(QRectF(pill).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    texts_.draw(painter, pill, Qt::AlignCenter, fonts.small, text);
    x += pill.width() + gap;
  }
  // The painter is shared with the drawing that follows, which should not inherit a pill's fill.
  painter.setBrush(Qt::NoBrush);
}

// Draws the separator, the title line and, when open, the rows and actions. Layout positions are
// content pixels, so scrollY_ is taken off each before drawing or testing against the region.
void CInspectorView::paintSection(QPainter& painter, std::size_t index) const {
  const ui::Theme& theme = ui::currentTheme();
  const InspectorFonts& fonts = fonts_;
  const InspectorSection& section = model_.sections[index];
  const InspectorSectionLayout& layout = layout_.sections[index];
  const int width = viewport()->width();
  const int top = layout.top - scrollY_;
  if (top > viewport()->height() || layout.bottom - scrollY_ < 0) return;
  if (!paints(QRect(0, top, width, layout.bottom - layout.top + 1))) return;
  painter.fillRect(QRect(pxPaint(12), top, width - pxPaint(24), 1), theme.border);
  const QRect titleRect(0, top, width, layout.headerHeight);
  // Starts at the same top as the separator and is therefore painted over it.
  if (hover_.kind == InspectorHitKind::SectionTitle && hover_.section == index)
    painter.fillRect(titleRect, theme.hover);
  // A repaint of the summary alone (a new line number) leaves the chevron and the title as painted.
  const QRect chevronRect(pxPaint(10), top, pxPaint(16), layout.headerHeight);
  if (paints(chevronRect))
    ui::drawGlyph(painter, chevronRect, layout.open ? ui::kGlyphChevronDown : ui::kGlyphChevronRight,
                  theme.textMuted);
  const QRect titleText = titleRect.adjusted(pxPaint(30), 0, -pxPaint(12), 0);
  const QString title = ui::toQString(section.title);
  // The title's glyphs end before the summary's room begins.
  const int titleRight =
      std::min(titleText.left() + texts_.width(fonts.section, title) + pxPaint(12), ui::rightEdge(titleText));
  if (paints(ui::rectFromEdges(titleText.left(), titleText.top(), titleRight, ui::bottomEdge(titleText)))) {
    painter.setFont(fonts.section);
    painter.setPen(theme.text);
    texts_.draw(painter, titleText, Qt::AlignLeft | Qt::AlignVCenter, fonts.section, title);
  }
  // The isEmpty test below can't be left to paints(), which answers true for any rectangle while
  // no region is set.
  const QRect summaryRect = summaryArea(index).translated(0, -scrollY_);
  if (!section.summary.empty() && !summaryRect.isEmpty() && paints(summaryRect)) {
    painter.setFont(fonts.small);
    painter.setPen(theme.textMuted);
    texts_.draw(
        painter, summaryRect, Qt::AlignRight | Qt::AlignVCenter, fonts.small,
        texts_.elided(fonts.small, ui::toQString(section.summary), Qt::ElideRight, summaryRect.width()));
  }
  // A closed section ends with its title line.
  if (!layout.open) return;
  for (std::size_t r = 0; r < layout.rows.size(); ++r) paintRow(painter, index, r);
  const QFontMetrics normal(fonts.normal);
  painter.setFont(fonts.normal);
  // Action rectangles and the model's actions share their index.
  for (std::size_t a = 0; a < layout.actions.size(); ++a) {
    const QRect rect = layout.actions[a].translated(0, -scrollY_);
    if (!paints(rect)) continue;
    const QString text = ui::toQString(section.actions[a].label);
    painter.setPen(theme.accent);
    texts_.draw(painter, rect, Qt::AlignLeft | Qt::AlignVCenter, fonts.normal, text);
    if (hover_.kind == InspectorHitKind::SectionAction && hover_.section == index && hover_.action == a)
      drawInspectorUnderline(painter, rect, normal, texts_.width(fonts.normal, text), theme.accent);
  }
}

// Measures the title with fonts_, so a layout or paint must have taken the fonts before. At 96 dpi
// a title 80 wide puts the summary's left edge at 30 + 80 + 12 = 122, the same sum at which
// paintSection ends the title's area, so the two don't overlap.
QRect CInspectorView::summaryArea(std::size_t index) const {
  const InspectorSectionLayout& layout = layout_.sections[index];
  const int width = viewport()->width();
  const QRect titleText(pxPaint(30), layout.top, width - pxPaint(30) - pxPaint(12), layout.headerHeight);
  // The summary takes the room right of the title, cut to it: a long one (a time range) would
  // otherwise be drawn over the title.
  const int summaryLeft = titleText.left() +
                          texts_.width(fonts_.section, ui::toQString(model_.sections[index].title)) +
                          pxPaint(12);
  if (summaryLeft >= ui::rightEdge(titleText)) return {};
  return ui::rectFromEdges(summaryLeft, titleText.top(), ui::rightEdge(titleText), ui::bottomEdge(titleText));
}

// Paints from back to front: fill, label, value, link underline, detail, menu chevron and focus
// frame. The width the value really took decides how long the underline is and where the detail
// starts.
void CInspectorView::paintRow(QPainter& painter, std::size_t sectionIndex, std::size_t rowIndex) const {
  const ui::Theme& theme = ui::currentTheme();
  const InspectorFonts& fonts = fonts_;
  const InspectorRow& row = model_.sections[sectionIndex].rows[rowIndex];
  const InspectorSectionLayout& section = layout_.sections[sectionIndex];
  const InspectorRowLayout& layout = section.rows[rowIndex];
  const int width = viewport()->width();
  const QRect rect(0, layout.top - scrollY_, width, layout.height);
  if (rect.bottom() < 0 || rect.top() > viewport()->height()) return;
  if (!paints(rect)) return;
  // hasRow is asked first, so a hit that names no row can't match through its section and row
  // numbers.
  const bool selected =
      selection_.hasRow() && selection_.section == sectionIndex && selection_.row == rowIndex;
  const bool hovered = hover_.hasRow() && hover_.section == sectionIndex && hover_.row == rowIndex;
  // The selection colours need keyboard focus; without it a selected row looks like a hovered one.
  const bool selectedFocused = selected && focused_;
  if (selectedFocused) {
    painter.fillRect(rect, theme.selection);
  } else if (selected || hovered) {
    painter.fillRect(rect, theme.hover);
  }
  const QFontMetrics normal(fonts.normal);
  if (!row.label.empty()) {
    const int labelLeft = pxPaint(12) + pxPaint(12) * row.indent;
    // An indent moves the label right and shortens it by the same amount, so all labels end at one
    // place. With labelWidth 100 at 96 dpi, indent 0 gives 12 + 92 and indent 1 gives 24 + 80,
    // both 104.
    const int labelRoom = std::max(1, section.labelWidth - pxPaint(8) - pxPaint(12) * row.indent);
    painter.setFont(fonts.normal);
    painter.setPen(selectedFocused ? theme.selectionText : theme.textMuted);
    // The height limit keeps the label beside the first line of a tall, wrapped row.
    texts_.draw(painter, QRect(labelLeft, rect.top(), labelRoom, std::min(rect.height(), pxPaint(22))),
                Qt::AlignLeft | Qt::AlignVCenter, fonts.normal,
                texts_.elided(fonts.normal, ui::toQString(row.label), Qt::ElideRight, labelRoom));
  }
  QColor valueColour = theme.text;
  QFont valueFont = fonts.normal;
  // The order decides: a row with an action is drawn as a link even if it is also an error or dim,
  // and an error wins over dim.
  if (row.action != InspectorAction::None) {
    valueColour = theme.accent;
  } else if (row.error) {
    valueColour = theme.error;
    valueFont = fonts.bold;
  } else if (row.dim) {
    valueColour = theme.textMuted;
  }
  // Links keep the accent colour on the selection fill, so they can still be told from plain
  // values.
  if (selectedFocused && row.action == InspectorAction::None) valueColour = theme.selectionText;
  const QFontMetrics valueMetrics(valueFont);
  const int room = std::max(1, layout.valueRight - layout.valueLeft);
  const QString value = ui::toQString(row.value);
  painter.setFont(valueFont);
  painter.setPen(valueColour);
  int shownWidth = 0;
  if (row.wrap) {
    const QRect box(layout.valueLeft, rect.top() + pxPaint(3), room,
                    layout.lines * valueMetrics.lineSpacing());
    QString shown = value;
    // The huge height leaves the width as the only limit, so the result is the height the whole
    // text needs.
    const QRect needed =
        valueMetrics.boundingRect(QRect(0, 0, room, 1 << 20), Qt::TextWordWrap | Qt::TextExpandTabs, value);
    if (needed.height() > box.height()) {
      // Cut to what fits and end with an ellipsis.
      while (shown.size() > 1 &&
             valueMetrics
                     .boundingRect(QRect(0, 0, room, 1 << 20), Qt::TextWordWrap | Qt::TextExpandTabs,
                                   shown + u'\u2026')
                     .height() > box.height()) {
        // Drops an eighth per turn, at least one character, so long texts need few measurements:
        // 80 characters become 70, 62, then 55. The loop stops at one character even if that
        // doesn't fit.
        shown.chop(std::max<qsizetype>(1, shown.size() / 8));
      }
      shown += u'\u2026';
    }
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs, shown);
    // The length the value would have on a single line, capped at the room; it sets the
    // underline's length.
    shownWidth = std::min(room, valueMetrics.horizontalAdvance(value));
  } else {
    const Qt::TextElideMode mode = row.label == u"Folder" ? Qt::ElideMiddle : Qt::ElideRight;
    const QString shown = texts_.elided(valueFont, value, mode, room);
    // Measured after the cut, so the underline and the detail follow what is visible.
    shownWidth = texts_.width(valueFont, shown);
    texts_.draw(painter, QRect(layout.valueLeft, rect.top(), room, rect.height()),
                Qt::AlignLeft | Qt::AlignVCenter, valueFont, shown);
  }
  // One line high, which puts the underline under the first line of a tall row.
  const QRect valueRect(layout.valueLeft, rect.top(), room, std::min(rect.height(), pxPaint(22)));
  if (hover_.kind == InspectorHitKind::ValueLink && hovered && row.action != InspectorAction::None)
    drawInspectorUnderline(painter, valueRect, valueMetrics, shownWidth, theme.accent);
  if (!row.detail.empty() && !row.wrap) {
    const QString detail = ui::toQString(row.detail);
    const int x = layout.valueLeft + shownWidth + pxPaint(8);
    // The detail is shown whole or not at all. A value from 100 that is 60 wide puts it at 168 at
    // 96 dpi, so a detail of 40 needs valueRight to be at least 208.
    if (x + texts_.width(fonts.small, detail) <= layout.valueRight) {
      painter.setFont(fonts.small);
      painter.setPen(selectedFocused ? theme.selectionText : theme.textMuted);
      texts_.draw(painter, QRect(x, rect.top(), layout.valueRight - x, rect.height()),
                  Qt::AlignLeft | Qt::AlignVCenter, fonts.small, detail);
    }
  }
  if (inspectorActionOpensMenu(row.action)) {
    ui::drawGlyph(painter,
                  QRect(width - pxPaint(24), rect.top(), pxPaint(16), std::min(rect.height(), pxPaint(22))),
                  ui::kGlyphChevronDown, theme.accent);
  }
  // Drawn last so that no fill covers it; the half-pixel offsets keep the dotted line on pixel
  // centres and inside the row.
  if (selectedFocused) {
    QPen pen(theme.selectionText, 1, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect).adjusted(0.5, 0.5, -1.5, -1.5));
  }
}

}  // namespace qv::app
