#pragma once
// The window as the recent lists see it: opening an entry as the Open commands do, and whether this
// window is a linked one.

#include <cstdint>

namespace qv {
struct IpcCommand;
}  // namespace qv

namespace qv::app {

class IRecentHost {
 public:
  virtual ~IRecentHost() = default;
  virtual void openFiles(const IpcCommand& command) = 0;
  virtual void showRequestedFolder(const IpcCommand& command) = 0;
  // Only the main window keeps the menu entry's tasks.
  virtual bool linkedWindow() const = 0;
};

}  // namespace qv::app
