/*
 * Sizes, places and paints the drag card. showAt() stores the texts, measures them with the
 * theme's fonts and moves the window; paintEvent() later draws from the stored texts and the size
 * they gave, so both must use the same fonts and insets. The lengths are unscaled and go through
 * the theme's scale() on use.
 */
#include "app/dragout/DragGhost.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

constexpr int kMaxWidth = 360;
constexpr int kPadding = 20;
constexpr int kTallHeight = 46;
constexpr int kShortHeight = 28;
constexpr int kOffsetX = 14;
constexpr int kOffsetY = 18;
constexpr int kTextInset = 10;
constexpr int kTitleTop = 5;
constexpr int kTitleHeight = 18;
constexpr int kBottomGap = 4;
constexpr int kBand = 2;
constexpr qreal kOpacity = 235.0 / 255.0;

QFont themeFont(const ui::ThemeFont& font, const QWidget& fallback) {
  return font ? *font : fallback.font();
}

}  // namespace

DragGhost::DragGhost(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                         Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus) {
  setObjectName(QString::fromLatin1(kWindowClass));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setWindowOpacity(kOpacity);
}

void DragGhost::showAt(QPoint screen, const std::u16string& title, const std::u16string& secondLine) {
  const ui::Theme& theme = ui::currentTheme();
  // Texts are measured again only when they change. measured_ covers the first call, where two
  // empty texts would equal the initial members and leave the window unsized.
  if (!measured_ || title != title_ || secondLine != secondLine_) {
    title_ = title;
    secondLine_ = secondLine;
    measured_ = true;
    // The wider text sets the width: at scale 1, 100 px of text gives 100 + 20 + 2 = 122, while
    // 400 px stops at 360 and paintEvent() elides it.
    int widest = QFontMetrics(themeFont(theme.uiBoldFont, *this)).horizontalAdvance(ui::toQString(title_));
    if (!secondLine_.empty())
      widest = std::max(
          widest, QFontMetrics(themeFont(theme.uiFont, *this)).horizontalAdvance(ui::toQString(secondLine_)));
    // A pixel to spare, as the painted advance may round up.
    resize(std::min(theme.scale(kMaxWidth), widest + theme.scale(kPadding) + 2),
           theme.scale(secondLine_.empty() ? kShortHeight : kTallHeight));
    update();
  }
  move(screen + QPoint(theme.scale(kOffsetX), theme.scale(kOffsetY)));
  if (!isVisible()) show();
  raise();
}

void DragGhost::paintEvent(QPaintEvent*) {
  const ui::Theme& theme = ui::currentTheme();
  QPainter painter(this);
  painter.fillRect(rect(), theme.tabActive);
  // max() keeps the accent band at least 2 px thick when the scale is below 1.
  painter.fillRect(QRect(0, 0, width(), std::max(kBand, theme.scale(kBand))), theme.accent);
  const int left = theme.scale(kTextInset);
  const int textWidth = width() - 2 * left;
  const QRect titleRect(left, theme.scale(kTitleTop), textWidth, theme.scale(kTitleHeight));
  const QFont bold = themeFont(theme.uiBoldFont, *this);
  painter.setFont(bold);
  painter.setPen(theme.text);
  painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetrics(bold).elidedText(ui::toQString(title_), Qt::ElideRight, textWidth));
  if (secondLine_.empty()) return;
  const QFont plain = themeFont(theme.uiFont, *this);
  // QRect::bottom() is the last row inside, hence the + 1 and - 1: at scale 1 the title fills rows
  // 5 to 22, the second line gets 46 - 4 - 22 - 1 = 19 rows, 23 to 41, and 4 stay free below.
  const QRect lineRect(left, titleRect.bottom() + 1, textWidth,
                       height() - theme.scale(kBottomGap) - titleRect.bottom() - 1);
  painter.setFont(plain);
  painter.setPen(theme.textMuted);
  painter.drawText(lineRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QFontMetrics(plain).elidedText(ui::toQString(secondLine_), Qt::ElideRight, textWidth));
}

}  // namespace qv::app
