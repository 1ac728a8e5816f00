#pragma once
// Occurrence ids: the trigger time in milliseconds since 1601 shifted left by 12 bits, or the last id
// of this process plus 1 when that is larger, as 16 lower-case hex digits. Ids sort oldest first.

#include <cstdint>
#include <string>

namespace qv {

std::u16string newOccurrenceId(std::int64_t ticks);

}  // namespace qv
