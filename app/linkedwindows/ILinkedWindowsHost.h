#pragma once
// The window as its linked windows see it: its identity and role, the tabs it opens and describes, the
// messages of the group's talk, the exit it carries on, the settings it saves and applies,
// and what taking the main window's place starts.

#include <cstdint>
#include <functional>
#include <string>

#include "app/framehost/peers/IGroupWindow.h"
#include "core/settings/Settings.h"
#include "ipc/dispatch/IIpcRequestHost.h"

class QWidget;

namespace qv {
class InstanceCoordinator;
class Workspace;
struct FileViewState;
struct ViewState;
struct ViewTransferDescriptor;
}  // namespace qv

namespace qv::app {

class ILinkedWindowsHost : public IGroupWindow {
 public:
  virtual bool destroyed() const = 0;
  virtual bool forensicActive() const = 0;
  virtual std::u16string windowTitle() const = 0;
  virtual std::uint64_t nativeWindowId() const = 0;
  // The owner of the dialogs.
  virtual QWidget& window() = 0;
  // The notification area's icon and tooltip refreshed in `delayMs`.
  virtual void scheduleTrayRefresh(std::int64_t delayMs) = 0;
  // Callable from any thread, and after the window is gone (then they do nothing): the linked doorbell
  // rings with the value, and the request queue is drained.
  virtual std::function<void(std::uint64_t)> doorbellPoster() const = 0;
  virtual std::function<void()> requestsPoster() const = 0;

  // A linked window takes the instance id the main window gave it; its job list is kept under the node
  // and that instance.
  virtual void takeLinkedInstance(const std::u16string& instanceId, const std::u16string& nodeId) = 0;
  virtual void exitApplication(bool interactive) = 0;

  // Settings: this window's saved, and another record applied (how many settings changed).
  virtual bool saveSettings(bool force) = 0;
  virtual std::size_t applySettings(Settings read) = 0;

  // Taking the main window's place: the window and its components take the main role, the coordinator
  // serves the main socket, and the tray icon shows.
  virtual void takeMainRole() = 0;
  virtual void serveMainSocket(InstanceCoordinator& coordinator) = 0;
  virtual void updateTrayIcon() = 0;
};

}  // namespace qv::app
