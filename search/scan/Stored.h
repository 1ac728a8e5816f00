#pragma once
// One stored hit of a search: where its match lies in its source, by byte offsets and, where the scan
// counted the source's lines, its line's number, with its excerpt's index in the session's text pool and
// its record's time.

#include <cstdint>
#include <type_traits>

#include "core/time/TimeValue.h"

namespace qv::scan {

struct Stored {
  std::int32_t source = -1;  // the ledger index of the hit's source
  std::int32_t textId = -1;
  std::int32_t extraTextId = -1;
  std::uint64_t begin = 0;  // the match when `exact`, else the line's content
  std::uint64_t end = 0;
  std::uint64_t lineStart = 0;
  std::uint64_t line = 0;  // the number from 1 of the line at lineStart; 0 when not known
  std::uint64_t recordStart = 0;
  std::uint64_t eventId = 0;
  std::uint64_t eventSeq = 0;
  std::uint32_t eventMatchBegin = 0;
  std::uint32_t eventMatchEnd = 0;
  std::uint8_t eventField = 0;
  bool exact = false;
  RecordTime time;
  std::int32_t group = -1;
  std::uint8_t step = 0;
};

static_assert(std::is_trivially_copyable_v<Stored>);

}  // namespace qv::scan
