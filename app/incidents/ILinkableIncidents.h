#pragma once
// The incidents as an evidence package links to them: the latest ones offered, and the Incidents view
// told that a link changed.

#include <cstdint>
#include <vector>

namespace qv {
struct OccurrenceSummary;
}  // namespace qv

namespace qv::app {

class ILinkableIncidents {
 public:
  virtual ~ILinkableIncidents() = default;
  // Newest first, at most `limit`; none while the store is not open.
  virtual std::vector<OccurrenceSummary> linkableIncidents(std::uint64_t limit) = 0;
  virtual void incidentLinksChanged() = 0;
};

}  // namespace qv::app
