#pragma once
// The lines about the alerts that activate a monitor, for the Conditional Monitoring details.

#include <string>
#include <vector>

#include "alerts/activationservice/TargetRelations.h"

namespace qv::app {

std::vector<std::u16string> triggeredByLines(const TargetRelations& relations);

}  // namespace qv::app
