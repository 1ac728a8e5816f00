#pragma once
// Rectangles given by their edges, with the right and bottom edges outside the rectangle (the
// window kit's convention that the painting steps are written in).

#include <QRect>

namespace qv::ui {

inline QRect rectFromEdges(int left, int top, int right, int bottom) {
  return QRect(left, top, right - left, bottom - top);
}
inline int rightEdge(const QRect& r) {
  return r.x() + r.width();
}
inline int bottomEdge(const QRect& r) {
  return r.y() + r.height();
}

}  // namespace qv::ui
