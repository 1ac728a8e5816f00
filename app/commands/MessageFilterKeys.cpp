/*
 * Sorts focused widgets and key presses for a key filter, and turns a key event into the form in
 * which accelerators are compared. The functions keep no state and do not call each other, so they
 * can be used in any order.
 */
#include "app/commands/MessageFilterKeys.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace qv::app {

bool isEditControl(const QWidget* widget) {
  // qobject_cast gives null for a null widget, so a window without a focused widget yields false.
  // Subclasses such as QSpinBox match through their base class.
  return qobject_cast<const QLineEdit*>(widget) != nullptr ||
         qobject_cast<const QComboBox*>(widget) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(widget) != nullptr;
}

bool isEditControlKey(QKeyCombination key) {
  const Qt::KeyboardModifiers modifiers = key.keyboardModifiers();
  switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
      return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
      // Only the Alt bit is tested: plain Down yields false, while Alt+Down and Ctrl+Alt+Down
      // yield true.
      return modifiers.testFlag(Qt::AltModifier);
    case Qt::Key_A:
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
    case Qt::Key_Y:
    case Qt::Key_Z:
      return modifiers.testFlag(Qt::ControlModifier);
    default:
      return false;
  }
}

QKeyCombination acceleratorKeyOf(const QKeyEvent& event) {
  constexpr Qt::KeyboardModifiers kAcceleratorModifiers =
      Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::KeypadModifier;
  // Other bits, such as Meta, would make an otherwise equal combination compare as different. The
  // keypad bit stays, so Ctrl+0 on the keypad differs from Ctrl+0 in the main row.
  Qt::KeyboardModifiers modifiers = event.modifiers() & kAcceleratorModifiers;
  auto key = static_cast<Qt::Key>(event.key());
  if (key == Qt::Key_Backtab) {
    key = Qt::Key_Tab;
    // Ctrl+Backtab therefore becomes Ctrl+Shift+Tab, whether or not the event itself carried
    // Shift.
    modifiers |= Qt::ShiftModifier;
  }
  return QKeyCombination(modifiers, key);
}

}  // namespace qv::app
