#pragma once
// The alerts as a window that takes the main window's place starts them: only the main window runs
// the alert services.

namespace qv::app {

class IAlertServices {
 public:
  virtual ~IAlertServices() = default;
  // The notifier, the actions, the engine and, outside safe and Forensic Mode, the history.
  virtual void startAlertServices() = 0;
  // Every rule evaluated again on what is open now.
  virtual void reevaluateAlerts() = 0;
};

}  // namespace qv::app
