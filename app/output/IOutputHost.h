#pragma once
// The window as the Output view and the application log see it: the roads of the view's buttons and the
// window's message that new log entries arrived. The panel the view lives in it takes as a peer.

#include <functional>
#include <string>

#include "app/views/recordpane/LineViewHost.h"

namespace qv::app {

class IOutputHost {
 public:
  virtual ~IOutputHost() = default;

  // The file opened in a tab, as a request from another process would open it.
  virtual void openFile(const std::u16string& path) = 0;
  virtual void exportTable(TableExportRequest request) = 0;
  // Safe to call from any thread: it posts the window's message, and does nothing once the window is
  // gone.
  virtual std::function<void()> appLogLinesPoster() = 0;
};

}  // namespace qv::app
