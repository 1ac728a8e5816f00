/*
 * Puts theme colours on controls in two ways. Lists, trees and inputs get a palette filled from
 * the theme passed in, while headers share one proxy style that paints whole sections itself and
 * asks currentTheme() for colours at each paint. applyControlTheme sets the palette, then hands a
 * table's or tree's header to applyHeaderTheme, which installs that style and requests a repaint.
 * After a theme switch palettes must be set again; a header that has the style needs only the
 * repaint.
 */
#include "ui/theme/ControlTheme.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTreeView>

#include <algorithm>

#include "ui/fonts/PaintHelpers.h"
#include "ui/icons/Glyph.h"
#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

constexpr int kDividerInset = 4;
constexpr int kTextInset = 8;
constexpr int kSortGlyphWidth = 12;
constexpr int kSortGlyphRoom = 16;

// QWidget::setStyle takes no ownership, so the application object owns the one instance. The
// QPointer turns null when the style is deleted, and a later call then builds a new one instead of
// returning a dangling reference.
HeaderStyle& sharedHeaderStyle() {
  static QPointer<HeaderStyle> style;
  if (style.isNull()) {
    style = new HeaderStyle;
    style->setParent(QCoreApplication::instance());  // gone with the application
  }
  return *style;
}

// At least one pixel, so that dividers stay visible at small scales.
int line(const Theme& theme) {
  return std::max(1, theme.scale(1));
}

void paintHeaderSection(QPainter& painter, const QStyleOptionHeader& header, const QWidget* widget) {
  const Theme& theme = currentTheme();
  const QRect r = header.rect;
  QColor fill = theme.header;
  if (header.state & QStyle::State_Sunken) {
    fill = theme.headerPressed;
  } else if (header.state & QStyle::State_MouseOver) {
    fill = theme.headerHot;
  }
  fillSolidRect(painter, r, fill);
  const int inset = theme.scale(kDividerInset);
  // QRect::right() is the last column inside the section: for columns 0 to 99 and a line of 2, the
  // divider covers 98 and 99.
  fillSolidRect(painter,
                QRect(r.right() + 1 - line(theme), r.top() + inset, line(theme), r.height() - 2 * inset),
                theme.headerBorder);
  fillSolidRect(painter, QRect(r.left(), r.bottom() + 1 - line(theme), r.width(), line(theme)),
                theme.headerBorder);

  QRect text = r.adjusted(theme.scale(kTextInset), 0, -theme.scale(kTextInset), 0);
  if (header.sortIndicator != QStyleOptionHeader::None) {
    // At a scale of 1, a section of columns 0 to 99 has its text area at 8 to 91 and the glyph at
    // 80 to 91; the label then ends at 75, a gap of 4. In a narrow section the max calls stop both
    // at the text area's left edge.
    const int glyphLeft = std::max(text.left(), text.right() + 1 - theme.scale(kSortGlyphWidth));
    const QRect glyph(glyphLeft, r.top(), theme.scale(kSortGlyphWidth), r.height());
    // Qt's "sort down" indicator is the ascending order's arrow pointing up.
    const bool ascending = header.sortIndicator == QStyleOptionHeader::SortDown;
    drawGlyph(painter, glyph, ascending ? kGlyphChevronUp : kGlyphChevronDown, theme.headerGlyph);
    text.setRight(std::max(text.left(), text.right() - theme.scale(kSortGlyphRoom)));
  }
  painter.setFont(widget != nullptr ? widget->font() : (theme.uiFont ? *theme.uiFont : QFont()));
  painter.setPen(theme.headerText);
  const QString shown =
      painter.fontMetrics().elidedText(header.text, Qt::ElideRight, std::max(0, text.width()));
  const Qt::Alignment horizontal = header.textAlignment & Qt::AlignHorizontal_Mask;
  painter.drawText(
      text, (horizontal != 0 ? horizontal : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

}  // namespace

HeaderStyle::HeaderStyle() = default;

void HeaderStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
  // CE_Header covers the whole section, so the base style's background and label are both
  // replaced.
  if (element == CE_Header) {
    if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
      painter->save();
      paintHeaderSection(*painter, *header, widget);
      painter->restore();
      return;
    }
  }
  if (element == CE_HeaderEmptyArea) {
    const Theme& theme = currentTheme();
    fillSolidRect(*painter, option->rect, theme.header);
    fillSolidRect(*painter,
                  QRect(option->rect.left(), option->rect.bottom() + 1 - line(theme), option->rect.width(),
                        line(theme)),
                  theme.headerBorder);
    return;
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void HeaderStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
  // The sort glyph is drawn with the label.
  if (element == PE_IndicatorHeaderArrow) return;
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void applyHeaderTheme(QHeaderView& header) {
  if (header.style() != &sharedHeaderStyle()) header.setStyle(&sharedHeaderStyle());
  header.setAttribute(Qt::WA_Hover);
  // Sections are painted on the viewport, which updating the header alone does not repaint.
  header.viewport()->update();
  header.update();
}

void applyControlTheme(const Theme& theme, QWidget* control, ControlKind kind) {
  if (control == nullptr) return;
  QPalette palette = control->palette();
  switch (kind) {
    case ControlKind::ListView:
      palette.setColor(QPalette::Base, theme.list);
      palette.setColor(QPalette::Text, theme.listText);
      palette.setColor(QPalette::Window, theme.list);
      break;
    case ControlKind::TreeView:
      palette.setColor(QPalette::Base, theme.window);
      palette.setColor(QPalette::Text, theme.text);
      break;
    case ControlKind::Edit:
    case ControlKind::ComboBox:
    case ControlKind::ListBox:
      palette.setColor(QPalette::Base, theme.input);
      palette.setColor(QPalette::Text, theme.text);
      break;
  }
  palette.setColor(QPalette::Highlight, theme.selection);
  palette.setColor(QPalette::HighlightedText, theme.selectionText);
  // setColor without a group writes the disabled group too, so this has to follow the Text colours
  // set above.
  palette.setColor(QPalette::Disabled, QPalette::Text, theme.textDisabled);
  control->setPalette(palette);
  if (kind == ControlKind::ListView || kind == ControlKind::TreeView) {
    // The widget's class decides, not the kind: prepareDialog passes ListView for trees as well.
    if (auto* table = qobject_cast<QTableView*>(control)) {
      applyHeaderTheme(*table->horizontalHeader());
    } else if (auto* tree = qobject_cast<QTreeView*>(control)) {
      applyHeaderTheme(*tree->header());
    }
  }
  control->update();
}

}  // namespace qv::ui
