/*
 * Builds and runs a one-row search bar: an edit box, a match-case toggle and a close button,
 * hidden until open() shows it. Keys typed in the box pass through eventFilter(), which asks
 * ownsKey() whether to act, while button clicks arrive in event() as command events. Both paths
 * end in the find and close callbacks, which may be unset. The row does no searching; its owner
 * reads text() and matchCase() for that.
 */
#include "app/terminal/CTerminalFindBar.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

#include "ui/base/CommandEvent.h"
#include "ui/base/QtText.h"
#include "ui/iconbutton/CIconButton.h"
#include "ui/theme/ControlTheme.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

constexpr int kButton = 28;
constexpr int kRightMargin = 8;
constexpr int kBoxGap = 4;
constexpr int kBoxTop = 4;
constexpr int kBoxHeight = 20;
constexpr int kBoxWidth = 360;
constexpr int kBoxMinWidth = 180;

bool isEnter(const QKeyEvent& event) {
  return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

}  // namespace

CTerminalFindBar::CTerminalFindBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("terminalFindBar"));
  box_ = new QLineEdit(this);
  box_->setObjectName(QStringLiteral("terminalFindBox"));
  box_->setFocusPolicy(Qt::StrongFocus);
  box_->setMaxLength(kMaxFindUnits);
  box_->setPlaceholderText(QStringLiteral("Find (Enter: older, Shift+Enter: newer)"));
  // The filter sees Enter and Esc before the edit box does, so the box cannot use them up itself.
  box_->installEventFilter(this);
  matchCase_ = new ui::CIconButton(this, kMatchCaseId, 0, u"Match case", u"Aa");
  close_ = new ui::CIconButton(this, kCloseId, 0xE711, u"Close Find (Esc)");
  applyTheme();
  hide();
}

std::u16string CTerminalFindBar::text() const {
  return ui::fromQString(box_->text().left(kMaxFindUnits));
}

bool CTerminalFindBar::matchCase() const {
  return matchCase_->on();
}

void CTerminalFindBar::open() {
  show();
  box_->setFocus(Qt::ShortcutFocusReason);
  box_->selectAll();
}

// The modifier mask leaves out the keypad flag, so Enter on the keypad counts as plain Enter.
// Enter with Ctrl or Alt, and Esc with any of the three modifiers, are left to others.
bool CTerminalFindBar::ownsKey(const QWidget* focus, const QKeyEvent& event) const {
  if (focus != box_ || !isVisible()) return false;
  const auto mods = event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
  if (isEnter(event)) return mods == Qt::NoModifier || mods == Qt::ShiftModifier;
  return event.key() == Qt::Key_Escape && mods == Qt::NoModifier;
}

bool CTerminalFindBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == box_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (ownsKey(box_, *key)) {
      if (key->key() == Qt::Key_Escape) {
        if (close) close();
      } else if (find) {
        find((key->modifiers() & Qt::ShiftModifier) == 0);
      }
      // An owned key is swallowed even when its callback is unset.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool CTerminalFindBar::event(QEvent* event) {
  if (event->type() == ui::CommandEvent::eventType()) {
    const int command = static_cast<ui::CommandEvent*>(event)->command();
    if (command == kMatchCaseId) matchCase_->setHot(!matchCase_->on());
    if (command == kCloseId && close) close();
    return true;
  }
  return QWidget::event(event);
}

// Runs from the constructor too, after the children exist, because layoutChildren() places all
// three.
void CTerminalFindBar::applyTheme() {
  const ui::Theme& theme = ui::currentTheme();
  ui::applyControlTheme(theme, box_, ui::ControlKind::Edit);
  if (theme.uiFont) box_->setFont(*theme.uiFont);
  setFixedHeight(theme.scale(kRowHeight));
  layoutChildren();
  update();
}

void CTerminalFindBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutChildren();
}

void CTerminalFindBar::layoutChildren() {
  const ui::Theme& theme = ui::currentTheme();
  const int button = theme.scale(kButton);
  const int closeLeft = width() - theme.scale(kRightMargin) - button;
  close_->setGeometry(closeLeft, 0, button, button);
  matchCase_->setGeometry(closeLeft - button, 0, button, button);
  // 360 wide, but a third of the row once that is no more than 360; never under 180.
  const int third = width() / 3;
  const int wide = theme.scale(kBoxWidth);
  // Unscaled, a 900 wide row gives a 300 box, a 1200 wide row stops at 360 and a 450 wide row is
  // held at 180 instead of 150. The box is placed leftwards from the buttons.
  const int boxWidth = wide >= third ? std::max(theme.scale(kBoxMinWidth), third) : wide;
  box_->setGeometry(closeLeft - button - theme.scale(kBoxGap) - boxWidth, theme.scale(kBoxTop), boxWidth,
                    theme.scale(kBoxHeight));
}

}  // namespace qv::app
