#pragma once
// The window as the session restore and the workspace save see it: the workspace and its views, the
// timers of the saves, whether this window keeps a session at all, and the archive jobs that take a
// restored archive entry.

#include <cstdint>
#include <functional>
#include <string>

#include "core/time/TimeValue.h"
#include "sources/file/FileIdentity.h"

namespace qv {
class ArchiveMemberJobs;
class Workspace;
}  // namespace qv

namespace qv::app {

class ISessionHost {
 public:
  virtual ~ISessionHost() = default;

  // Null before the window made them and after it released them.
  virtual Workspace* workspace() const = 0;
  virtual ArchiveMemberJobs* archiveJobs() const = 0;
  virtual bool exiting() const = 0;
  // The main window, outside safe mode, with the setting on and a workspace.
  virtual bool sessionPersistenceEnabled() const = 0;
  // The notification area's icon and tooltip refreshed in `delayMs`.
  virtual void scheduleTrayRefresh(std::int64_t delayMs) = 0;

  virtual void refreshWorkspaceView() = 0;
  virtual void refreshViewsOfDocument(std::uint32_t documentId) = 0;
  virtual void focusActiveView() = 0;
  virtual void onViewActivated(std::uint32_t viewId) = 0;
  // The window's own positions of the view are made afresh from the restored record.
  virtual void forgetTailState(std::uint32_t viewId) = 0;
};

}  // namespace qv::app
