#pragma once
// What a log view reaches through the main frame: its document and view state, found again at every
// use by the view's id so that a view never keeps a document alive, the viewer settings it paints
// with, and the notifications it sends back. The main frame implements it.

#include <QPoint>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/views/rows/TailRowBuilder.h"
#include "app/views/state/TabView.h"

namespace qv {
class Workspace;
struct RenderContext;
struct Settings;
}  // namespace qv

namespace qv::app {

class CTailView;

// One view's state and the document it shows; `view` is null when either is gone.
struct TailViewTarget {
  TabView* view = nullptr;
  // The scanner, format, growth, line numbers and generation; the view adds its own caches.
  RowDocument document;
  std::uint32_t tabWidth = 4;
  // The source is an offline share: rows stay and no banner shows while it is read.
  bool offline = false;
  // The document's own status banner (rotation, replacement ...), empty for none.
  std::u16string statusBanner;
  // Complete lines since a data offset, when the line index knows them.
  std::function<std::optional<std::uint64_t>(std::uint64_t)> linesAfter;
  // The time of the document's last status change, 100-ns ticks; 0 for none.
  std::int64_t lastStatusTime = 0;
  // False for an archive entry or a compressed log: decoded once, read-only, its end never grows.
  bool followed = true;
};

struct ViewerOptions {
  std::uint32_t liveFrameRate = 60;
  bool highlightCurrentLine = true;
  bool newLinesWhenPaused = true;
};

class IViewHost {
 public:
  virtual ~IViewHost() = default;

  // Null before the frame is created and after it is destroyed.
  virtual Workspace* workspace() = 0;
  virtual const RenderContext* renderContext() const = 0;
  virtual const Settings& settings() const = 0;

  // The four notifications do nothing while the frame has no workspace or is exiting.
  virtual void onViewActivated(std::uint32_t viewId) = 0;
  // The view's position, follow state or selection changed: the workspace save is scheduled.
  virtual void onViewStateChanged(std::uint32_t viewId) = 0;
  // The caret (or a live view's shown end) moved: a throttled status refresh.
  virtual void onCaretMoved(std::uint32_t viewId) = 0;
  virtual void onPaneActivated(std::uint32_t paneId) = 0;

  // The view's context menu at a global point; the view is activated first.
  virtual void showViewMenu(std::uint32_t viewId, QPoint screen) = 0;
  // A command a view offers itself (a chart's header button), carried out as the menus' commands are.
  virtual void runViewCommand(std::uint16_t id) = 0;
  virtual void showTabMenu(std::uint32_t viewId, QPoint screen) = 0;
  virtual void closeView(std::uint32_t viewId) = 0;
  // Adds `step` points to the view font, kept within 6..48 points.
  virtual void zoomFont(int step) = 0;
  // Monitored, alert, series state (0 to 3); three zeros for an unknown view.
  virtual std::array<std::uint8_t, 3> tabMarkers(std::uint32_t viewId) const = 0;
  virtual std::u16string tabTooltip(std::uint32_t viewId) const = 0;
  // An index past the end puts the tab last.
  virtual void moveTab(std::uint32_t viewId, std::int64_t index) = 0;
  virtual void beginTabDrag(std::uint32_t viewId) = 0;
  virtual void showPreviousFilesMenu(std::uint32_t viewId, QPoint screen) = 0;

  // What the log view paints from, found again at every use.
  virtual TailViewTarget currentDocument(std::uint32_t viewId) = 0;
  virtual ViewerOptions viewerOptions() const = 0;
};

}  // namespace qv::app
