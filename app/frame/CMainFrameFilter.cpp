// The main window's key filter: it decides, before a key reaches its widget or a shortcut, whether an
// edit control keeps it or the frame's accelerators take it. Qt asks who gets a key with a shortcut
// override event sent to the focus widget first: accepting it leaves the key to the widget, leaving
// it unaccepted lets the window's shortcuts translate it.

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>

#include <vector>

#include "app/commands/MessageFilterKeys.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/framehost/peers/IFocusedKeys.h"
#include "app/framehost/peers/IOwnedWindows.h"
#include "app/help/IDialogHelp.h"
#include "app/topchrome/ITopChromeRow.h"

namespace qv::app {

void CMainFrame::installMessageFilter() {
  qApp->installEventFilter(this);
}

void CMainFrame::removeMessageFilter() {
  if (qApp != nullptr) qApp->removeEventFilter(this);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show || event->type() == QEvent::Polish) {
    if (auto* widget = qobject_cast<QWidget*>(watched)) state_->events_.widgetAppears.notify(*widget, *event);
  }
  if (PreTranslateMessage(watched, event)) return true;
  return QMainWindow::eventFilter(watched, event);
}

bool CMainFrame::ownsDialogOf(const QWidget* widget) const {
  const QWidget* top = widget->window();
  // Windows of their own without a parent (the Format Studio) and their dialogs are still this window's.
  const std::vector<IOwnedWindows*> owned = components_->peers().all<IOwnedWindows>();
  const auto ownWindow = [&owned](const QWidget* window) {
    for (const IOwnedWindows* part : owned)
      if (part->ownsWindow(window)) return true;
    return false;
  };
  if (ownWindow(top)) return true;
  if (qobject_cast<const QDialog*>(top) == nullptr) return false;
  for (const QWidget* owner = top->parentWidget(); owner != nullptr; owner = owner->parentWidget()) {
    if (owner == this || ownWindow(owner)) return true;
  }
  return false;
}

bool CMainFrame::PreTranslateMessage(QObject* target, QEvent* event) {
  const QEvent::Type type = event->type();
  // Only keys are routed; everything else passes untouched.
  if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress && type != QEvent::KeyRelease)
    return false;
  const auto* widget = qobject_cast<const QWidget*>(target);
  if (widget == nullptr) return false;
  // F1 in a dialog of this window is the window's help request: the dialog's title picks the page.
  if (type == QEvent::KeyPress && widget->window() != this && ownsDialogOf(widget)) {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (key.key() == Qt::Key_F1 && key.modifiers() == Qt::NoModifier) {
      components_->peers().take<IDialogHelp>().OnHelp(widget);
      return true;
    }
  }
  // Keys for another top-level window of the process (a dialog, a popup) are not the frame's.
  if (widget->window() != this) return false;
  // The key press itself follows the decision made on its override.
  if (type != QEvent::ShortcutOverride) return false;

  auto& key = static_cast<QKeyEvent&>(*event);
  // Enter and Esc in the toolbar's search box are the box's, whatever the accelerators say.
  if (components_->peers().take<ITopChromeRow>().claimsSearchKey(widget, key)) {
    key.accept();
    return false;
  }
  // The parts that keep keys while they have the focus: the Explorer its own (F5, Ctrl+C, Alt+Up ...),
  // a terminal's shell all but a few.
  for (const IFocusedKeys* part : components_->peers().all<IFocusedKeys>()) {
    if (part->claimsFocusedKey(widget, key)) {
      key.accept();
      return false;
    }
  }
  const QKeyCombination combination = acceleratorKeyOf(key);
  if (isEditControl(widget) && isEditControlKey(combination)) {
    key.accept();
    return false;
  }
  // A key of the accelerator table is kept from the focus widget, so that the shortcut translates it
  // whatever that widget would have claimed.
  for (const AcceleratorRecord& record : state_->acceleratorRecords_) {
    if (record.sequence.count() == 1 && record.sequence[0] == combination) return true;
  }
  return false;
}

}  // namespace qv::app
