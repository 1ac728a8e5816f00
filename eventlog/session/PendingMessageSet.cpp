/*
 * Cuts the set from its end, where the lowest ids sit.
 */
#include "eventlog/session/PendingMessageSet.h"

namespace qv {

void PendingMessageSet::trim(std::uint64_t limit) {
  while (ids_.size() > limit) ids_.erase(std::prev(ids_.end()));
}

}  // namespace qv
