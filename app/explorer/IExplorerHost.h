#pragma once
// The window as the Explorer panel sees it: the requests a row opens and the split a log opens in. The
// searches, the event tabs, the terminals, the file hashes, the side panels and AI access it takes as
// peers.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/base/Result.h"
#include "sources/descriptor/EventLogSource.h"
#include "workspace/open/OpenOptions.h"

class QWidget;

namespace qv {
struct IpcCommand;
}  // namespace qv

namespace qv::app {

class IExplorerHost {
 public:
  virtual ~IExplorerHost() = default;

  // Carries out a request exactly as one received from another process (opening files, folders).
  virtual void handleIpcCommand(const IpcCommand& command) = 0;
  // The window the panel's message boxes and property dialogs belong to.
  virtual QWidget* dialogOwner() = 0;
  virtual bool isOpen(const std::u16string& path) const = 0;
};

}  // namespace qv::app
