#pragma once
// The window as the find bar sees it: the workspace and its panes, and the text tabs' own states.

#include <cstdint>

#include "app/views/logview/IViewHost.h"
#include "search/matchers/SearchQuery.h"
#include "workspace/viewstate/ViewTransferDescriptor.h"

class QFont;

namespace qv {
class Workspace;
}  // namespace qv

namespace qv::app {

class CWorkspaceView;

class IFindBarHost {
 public:
  virtual ~IFindBarHost() = default;

  // Null before the window is created and after it is destroyed.
  virtual Workspace* workspace() const = 0;
  virtual CWorkspaceView* workspaceView() const = 0;
  virtual bool exiting() const = 0;
  virtual const QFont& frameFont() const = 0;
  // The text tab's caret and page as the window keeps them; null while the window keeps none for it.
  virtual const TabView* knownTailState(std::uint32_t viewId) const = 0;
  // The tab's state and document, the state made on first use; `view` null without an open document.
  virtual TailViewTarget currentDocument(std::uint32_t viewId) = 0;
  // The tab's state written back to the workspace.
  virtual void storeTailState(std::uint32_t viewId) = 0;
  virtual std::uint32_t rowsPerPageOf(std::uint32_t viewId) const = 0;
};

}  // namespace qv::app
