#pragma once
// What a Go To Time lookup answers: the nearest record, or a message that says why there is none.

#include <optional>
#include <string>

#include "documents/goto/NearestTimeSearch.h"
#include "documents/goto/TimeTarget.h"

namespace qv {

// The answer when no time job could be started for a lookup (none for plain text).
inline constexpr const char16_t* kLookupNotStarted = u"The file could not be read to find the time.";

struct GoToTimeAnswer {
  std::optional<NearestRecord> record;  // none: no record has a date and time (or see `message`)
  TimeTarget target;
  std::u16string message;    // a failure for people; empty when the search ran
  bool sameAsFirst = false;  // the record is the one the first answer gave
};

}  // namespace qv
