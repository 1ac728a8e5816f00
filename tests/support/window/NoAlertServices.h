#pragma once
// The alerts of a window whose alert services do not run (safe mode, a linked window, before the start):
// no store, engine or history. A rebuild of the running alerts is counted.

#include <cstdint>
#include <optional>
#include <string>

#include "app/alertsview/IAlertRecords.h"

namespace qv::test {

class NoAlertServices : public app::IAlertRecords {
 public:
  AlertHistory* alertHistory() const override { return nullptr; }
  AlertEngine* alertEngine() const override { return nullptr; }
  AlertDefinitionStore* alertStore() const override { return nullptr; }
  std::uint64_t unreadAlertCount() const override { return 0; }
  void markAlertsRead() override {}
  void showAlertEventRecord(const AlertEvent&) override {}
  std::optional<Checked<void>> runAlertEdit(QWidget*, AlertDefinition&) override { return std::nullopt; }
  bool setAlertEnabled(const std::u16string&, bool) override { return false; }
  void reevaluateAlerts() override { ++alertReevaluations; }
  std::u16string& alertHistoryHealthShown() override { return alertHistoryHealth; }

  int alertReevaluations = 0;
  std::u16string alertHistoryHealth;
};

}  // namespace qv::test
