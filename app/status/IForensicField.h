#pragma once
// Forensic Mode as the strip's Forensic field leads to it: the field's menu and the session's report.
// Forensic Mode implements it; it lives here because Forensic Mode stands above the strip.

#include <QRect>

namespace qv::app {

class IForensicField {
 public:
  virtual ~IForensicField() = default;
  // The field's menu, opening upward from the field.
  virtual void forensicMenu(QRect field) = 0;
  // The report of the running session (outside Forensic Mode, why there is none).
  virtual void showForensicReport() = 0;
};

}  // namespace qv::app
