#pragma once
// An event tested against a search's compiled predicate.

#include <cstdint>
#include <string_view>

#include "eventlog/rows/EventRowsShared.h"
#include "search/eventscan/EventDecision.h"

namespace qv {

class CompiledPredicate;

// `messageMissing`: the message is not rendered yet and may still come, so a text not found is not known
// to be absent. `sourcesMask`: the definition's sources that cover the tab.
EventDecision decideEvent(const CompiledPredicate& predicate, const EventRow& row,
                          std::u16string_view provider, bool messageMissing, std::uint32_t sourcesMask);

}  // namespace qv
