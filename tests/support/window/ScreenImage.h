#pragma once
// What the screen shows of a widget, partial paints and all, and a paint of the whole widget in its
// present state: equal when a narrowed repaint left nothing stale.

#include <QImage>
#include <QPoint>
#include <QScreen>
#include <QWidget>

namespace qv::test {

inline QImage shownOnScreen(QWidget& widget) {
  QWidget* window = widget.window();
  const QPoint origin = widget.mapTo(window, QPoint(0, 0));
  return window->screen()
      ->grabWindow(window->winId(), origin.x(), origin.y(), widget.width(), widget.height())
      .toImage()
      .convertToFormat(QImage::Format_RGB32);
}

inline QImage paintedWhole(QWidget& widget) {
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace qv::test
