#pragma once
// The one-line notice a tail view shows over its rows: while its file is away, what the window does
// about it; for 5 seconds after a file event (rotated, truncated, back), what happened.

#include <cstdint>
#include <string>

#include "documents/live/LiveStatus.h"
#include "sources/archive/ArchiveFailure.h"
#include "sources/status/SourceStatus.h"

namespace qv::app {

// `lastEventTime` and `now` in 100-ns ticks. Empty when there is nothing to say.
std::u16string noticeText(LiveStatus availability, LiveEvent lastEvent, std::int64_t lastEventTime,
                          std::int64_t now);

// What a tab says of a source whose decoding stopped for good (damaged, or a safety limit): it shows
// what came before the stop. Empty for None.
std::u16string readStoppedText(ArchiveFailure stop);

}  // namespace qv::app
