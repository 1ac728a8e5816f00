#pragma once
// What the running alerts do now, as the tools read it: the metric alerts' evaluator and each stored
// alert's state.

#include <vector>

#include "alerts/engine/AlertRuntimeStatus.h"

namespace qv {
class AlertEvaluator;
}  // namespace qv

namespace qv::app {

class IAlertRuntime {
 public:
  virtual ~IAlertRuntime() = default;
  // Null until the metric alerts start (never in a linked window).
  virtual AlertEvaluator* alertEvaluator() const = 0;
  // What every stored alert does now, in the store's order; empty without the alert engine or store.
  virtual std::vector<AlertRuntimeStatus> alertRuntimeStatuses() = 0;
};

}  // namespace qv::app
