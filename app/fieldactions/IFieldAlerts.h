#pragma once
// The alerts as a field menu proposes a new alert on a field's value. The alerts implement it; it lives
// here because the alerts stand above the field menus.

namespace qv {
struct FindSettings;
}  // namespace qv

namespace qv::app {

class IFieldAlerts {
 public:
  virtual ~IFieldAlerts() = default;

  // Add Alert... with the text proposed.
  virtual void showAddAlert(const FindSettings* text) = 0;
};

}  // namespace qv::app
