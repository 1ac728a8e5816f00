#pragma once
// What the main window's key filter asks of a key and of the widget that has the focus.

#include <QKeyCombination>

class QKeyEvent;
class QWidget;

namespace qv::app {

// Single-line edit boxes, combo boxes and spin boxes: the controls that keep their editing keys.
bool isEditControl(const QWidget* widget);

// The keys an edit control keeps for itself, whatever the accelerators say: Backspace, End, Home,
// Left, Right, Insert and Delete; Up and Down only with Alt (a combo box opens its list); A, C, V, X,
// Y and Z only with Ctrl (select all, clipboard, undo and redo).
bool isEditControlKey(QKeyCombination key);

// The key of the event as the accelerator table names it: Qt reports Shift+Tab as Backtab.
QKeyCombination acceleratorKeyOf(const QKeyEvent& event);

}  // namespace qv::app
