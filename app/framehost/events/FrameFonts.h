#pragma once
// The window's fonts as made for its dpi: the message font of its bars and panels, and the fixed-width
// font. The references are the window's own and stay valid until its fonts are made again.

#include <QFont>

namespace qv::app {

struct FrameFonts {
  const QFont& message;
  const QFont& mono;
};

}  // namespace qv::app
