#pragma once
// Where an incident was captured: the data folder's node and the window's run.

#include <string>

namespace qv {

struct IncidentOrigin {
  std::u16string nodeId;
  std::u16string instanceId;

  // Both are recorded; incidents of earlier versions have neither.
  bool known() const { return !nodeId.empty() && !instanceId.empty(); }

  friend bool operator==(const IncidentOrigin&, const IncidentOrigin&) = default;
};

}  // namespace qv
