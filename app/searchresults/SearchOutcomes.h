#pragma once
// The searches that ended since the window last looked: the main frame puts each one's outcome in the
// status line, marked as a problem unless it completed or was cancelled.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "search/service/SessionSummary.h"

namespace qv::app {

struct SearchOutcome {
  std::uint64_t session = 0;
  std::u16string text;
  bool problem = false;
};

class SearchOutcomes {
 public:
  // The sessions seen running before that have now ended, in session order; sessions no longer listed
  // are forgotten.
  std::vector<SearchOutcome> take(const std::vector<SessionSummary>& sessions);

 private:
  std::map<std::uint64_t, SessionState> seen_;
};

}  // namespace qv::app
