#pragma once
// The window as the opening of files sees it: the workspace and the archive jobs, the services that
// take a tab once it is open (the event tabs, the Explorer's archive listing), the window's
// own positions of a text tab, and the views and status that follow an open.

#include <cstdint>
#include <functional>
#include <string>

#include "app/views/state/TabView.h"
#include "workspace/open/OpenOptions.h"

namespace qv {
class ArchiveMemberJobs;
class Workspace;
struct IpcCommand;
}  // namespace qv

namespace qv::app {

class IFileOpeningHost {
 public:
  virtual ~IFileOpeningHost() = default;

  // Null before the window made them and after it released them.
  virtual Workspace* workspace() const = 0;
  virtual ArchiveMemberJobs* archiveJobs() const = 0;
  virtual bool exiting() const = 0;
  // Posts the window's message that finished network probes wait (WM_APP + 21); safe from any thread
  // and a no-op once the window is gone.
  virtual std::function<void()> probeResultsPoster() = 0;

  virtual void refreshWorkspaceView() = 0;
  virtual void refreshTrayIconSoon() = 0;
  virtual void focusActiveView() = 0;
  // The text tab's caret and page as the window keeps them (made on first use), and written back.
  virtual TabView& tailStateOf(std::uint32_t viewId) = 0;
  virtual void storeTailState(std::uint32_t viewId) = 0;
  virtual std::uint32_t rowsPerPageOf(std::uint32_t viewId) const = 0;
  virtual void refreshViewsOfDocument(std::uint32_t documentId, std::uint32_t caretMovedView) = 0;
  // The caret moved: the status strip, the Record pane and the Inspector follow it now.
  virtual void onViewStateChanged(std::uint32_t viewId) = 0;
};

}  // namespace qv::app
