#pragma once
// The list of investigations rebuilt from their journals at start.

#include <functional>
#include <vector>

#include "ai/trace/TraceRecords.h"

namespace qv {

class PersistenceBroker;

// Reads every journal of the broker's folder whose first line is the header of the id its file is named
// after; other files are left out (and on disk). `cancelled` is asked before each file.
void loadIndex(const PersistenceBroker& broker, std::vector<InvestigationInfo>& investigations,
               const std::function<bool()>& cancelled);

}  // namespace qv
