#pragma once
// What a log view reaches through the main frame: its document and view state, found again at every
// use by the view's id so that a view never keeps a document alive, the viewer settings it paints
// with, and the notifications it sends back.

#include <QPoint>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/views/rows/TailRowBuilder.h"
#include "app/views/state/TailViewState.h"

namespace qv::app {

class CTailView;

// One view's state and the document it shows; `view` is null when either is gone.
struct TailViewTarget {
  TailViewState* view = nullptr;
  // The scanner, format, growth, line numbers and generation; the view adds its own caches.
  RowDocument document;
  std::uint32_t tabWidth = 4;
  // The source is an offline share: rows stay and no banner shows while it is read.
  bool offline = false;
  // The document's own status banner (rotation, replacement ...), empty for none.
  std::u16string statusBanner;
  // Complete lines since a data offset, when the line index knows them.
  std::function<std::optional<std::uint64_t>(std::uint64_t)> newLinesSince;
  // The time of the document's last status change, 100-ns ticks; 0 for none.
  std::int64_t lastStatusTime = 0;
};

struct ViewerOptions {
  std::uint32_t liveFrameRate = 60;
  bool highlightCurrentLine = true;
  bool newLinesWhenPaused = true;
};

class IViewHost {
 public:
  virtual ~IViewHost() = default;

  virtual TailViewTarget currentDocument(std::uint32_t viewId) = 0;
  virtual ViewerOptions viewerOptions() const = 0;
  virtual void onViewActivated(std::uint32_t viewId) = 0;
  virtual void viewStateChanged(std::uint32_t viewId) = 0;
  virtual void viewScrolled(std::uint32_t viewId) = 0;
  // Builds, tracks and dispatches the view's context menu at a global point.
  virtual void showViewContextMenu(CTailView& view, QPoint globalPoint) = 0;
  // +1 or -1 point of the viewer font.
  virtual void changeFontSize(int delta) = 0;
};

}  // namespace qv::app
