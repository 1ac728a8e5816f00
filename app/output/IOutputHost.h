#pragma once
// The window as the Output view and the application log see it: the bottom panel the view lives in,
// the roads of the view's buttons, and the window's message that new log entries arrived.

#include <functional>
#include <string>

#include "app/views/recordpane/LineViewHost.h"

namespace qv::app {

class CToolPanel;

class IOutputHost {
 public:
  virtual ~IOutputHost() = default;

  // Null until the panel is made.
  virtual CToolPanel* toolPanel() const = 0;
  // The file opened in a tab, as a request from another process would open it.
  virtual void openFile(const std::u16string& path) = 0;
  virtual void exportTable(TableExportRequest request) = 0;
  // Safe to call from any thread: it posts the window's message, and does nothing once the window is
  // gone.
  virtual std::function<void()> appLogLinesPoster() = 0;
};

}  // namespace qv::app
