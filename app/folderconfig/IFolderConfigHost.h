#pragma once
// The window as folder configuration sees it: the stores it reads and writes, the workspace whose
// documents choose their format again, and the views, problems and status strip that follow.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace qv {
class CustomFormatStore;
class LocalConfigStore;
class Workspace;
struct IpcCommand;
}  // namespace qv

namespace qv::app {

class IFolderConfigHost {
 public:
  virtual ~IFolderConfigHost() = default;

  virtual QWidget& window() = 0;
  // Null in safe mode, which reads no configuration files.
  virtual LocalConfigStore* localConfigStore() const = 0;
  virtual CustomFormatStore* customFormatStore() const = 0;
  // Null before the window is created and after it is destroyed.
  virtual Workspace* workspace() const = 0;
  virtual bool exiting() const = 0;
  virtual void refreshViewsOfDocument(std::uint32_t documentId) = 0;
  virtual void openFiles(const IpcCommand& command) = 0;
  // The window's alive flag, false once it is gone, and the message that the check's stamps wait.
  virtual std::shared_ptr<std::atomic<bool>> windowAlive() const = 0;
  virtual std::function<void()> localConfigCheckedPoster() = 0;
};

}  // namespace qv::app
