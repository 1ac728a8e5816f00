#pragma once
// The window as the bottom tool panel sees it: the centre pane it lives in, the views other features
// make for it, the active tab's caret and record for the Record pane, and the panes and commands the
// panel's own commands reach.

#include <cstdint>
#include <memory>

#include "app/views/recordpane/LineViewHost.h"
#include "app/views/system/SystemInternals.h"

class QObject;

namespace qv {
class Workspace;
struct CurrentRecord;
struct RenderContext;
struct TabView;
}  // namespace qv

namespace qv::app {

class CCenterPane;
class IToolView;

class IToolPanelHost {
 public:
  virtual ~IToolPanelHost() = default;

  // Null before the panes and services are made.
  virtual CCenterPane* centerPane() const = 0;
  virtual RenderContext* renderContext() const = 0;
  virtual Workspace* workspace() const = 0;
  // Lives as long as the window; the deferred refreshes are tied to it.
  virtual QObject* window() = 0;

  // What the System view shows of the window: documents, caches and jobs (the monitored files and the
  // terminals the panel takes from its peers).
  virtual SystemInternals systemInternals() = 0;

  // The text tab's caret and page as the window keeps them: the known one (null while none), the one
  // made on first use, and writing it back to the workspace.
  virtual const TabView* knownTailState(std::uint32_t viewId) const = 0;
  virtual TabView& tailStateOf(std::uint32_t viewId) = 0;
  virtual void storeTailState(std::uint32_t viewId) = 0;
  virtual CurrentPosition currentPosition() = 0;
  virtual std::shared_ptr<const CurrentRecord> currentRecord() = 0;

  // The workspace's views.
  virtual void focusActiveView() = 0;
  virtual void refreshViewsOfDocument(std::uint32_t documentId) = 0;

  // A command of another feature that the panel's menus carry.
  virtual void runCommand(std::uint16_t id) = 0;
};

}  // namespace qv::app
