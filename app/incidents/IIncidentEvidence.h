#pragma once
// The evidence packages as an incident's details list them: the evidence component, made with the
// window's panes, implements it.

#include <string>

namespace qv::app {

class IIncidentEvidence {
 public:
  virtual ~IIncidentEvidence() = default;
  // The packages linked to the incident, as lines of its details; empty when none is.
  virtual std::u16string linkedEvidenceText(const std::u16string& incidentId) const = 0;
};

}  // namespace qv::app
