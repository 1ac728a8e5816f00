#pragma once
// The Manage Alerts window as other windows and the Jobs view open it. Manage Alerts implements it; it
// lives here because the settings window and the jobs that open it stand on either side of it.

#include <string>

class QWidget;

namespace qv::app {

class IManageAlertsWindow {
 public:
  virtual ~IManageAlertsWindow() = default;
  // Modal over `owner`, with the alert and the incident of these ids selected (empty: none).
  virtual void showManageAlerts(QWidget* owner, const std::u16string& alertId,
                                const std::u16string& incidentId) = 0;
};

}  // namespace qv::app
