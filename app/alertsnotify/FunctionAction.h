#pragma once
// An alert action whose work the window supplies: attention on the notification-area icon, a sound, or
// the window brought to the front.

#include <cstdint>
#include <functional>
#include <utility>

#include "alerts/engine/AlertEvent.h"

namespace qv::app {

class FunctionAction final : public IAlertAction {
 public:
  FunctionAction(std::uint32_t kind, std::function<void(const AlertEvent&, const AlertRule&)> run)
      : kind_(kind), run_(std::move(run)) {}

  std::uint32_t kind() const override { return kind_; }
  void onAlert(const AlertEvent& event, const AlertRule& rule) override {
    if (run_) run_(event, rule);
  }

 private:
  std::uint32_t kind_;
  std::function<void(const AlertEvent&, const AlertRule&)> run_;
};

}  // namespace qv::app
