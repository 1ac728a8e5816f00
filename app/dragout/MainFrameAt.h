#pragma once
// Which top-level window of the desktop lies under a point, asked of the X server, so that a tab drag can
// tell the window of another process of the program from the bare desktop.

#include <QPoint>

class QWidget;

namespace qv {

// The class name every main frame carries, in its own window property.
inline constexpr char kMainFrameClass[] = "Varnek.MainFrame";

// Puts the class name on the window's native window (nothing without an X server).
void markAsMainFrame(QWidget& window);
// True when the topmost managed window at the screen point is a main frame of the program, of any
// process. False without an X server.
bool isMainFrameAt(QPoint screen);

}  // namespace qv
