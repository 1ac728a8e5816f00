#pragma once
// The cursor of a tab dragged where no window takes it and a release opens it in a new window: the
// arrow with a small window beside it, in place of the cursor of a refused drop.

#include <QPixmap>

namespace qv::app {

// A drag cursor's hot spot is the middle of its pixmap: the arrow's tip is drawn there.
QPixmap newWindowDragCursor(qreal devicePixelRatio);

}  // namespace qv::app
