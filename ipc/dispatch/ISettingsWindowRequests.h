#pragma once
// Another process's request to open the settings window, which the settings window carries out.

namespace qv {

class ISettingsWindowRequests {
 public:
  virtual ~ISettingsWindowRequests() = default;
  // Opens the settings window without naming a page; a linked window hands it to the main window.
  virtual void openSettingsWindow() = 0;
};

}  // namespace qv
