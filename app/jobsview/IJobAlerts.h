#pragma once
// The alerts as the Jobs view asks whether the alert a job names is still defined. The alerts implement
// it; it lives here because they stand above the jobs.

#include <vector>

#include "alerts/definitions/AlertDefinition.h"

namespace qv::app {

class IJobAlerts {
 public:
  virtual ~IJobAlerts() = default;

  virtual const std::vector<AlertDefinition>& alertDefinitions() const = 0;
};

}  // namespace qv::app
