#pragma once
// One item that satisfied a step of a sequence search, and one assembled sequence of such items.

#include <cstdint>
#include <vector>

#include "core/time/TimeValue.h"

namespace qv {

struct StepCandidate {
  std::uint8_t kind = 0;  // 0 a line of a file, 1 an event
  std::uint32_t source = 0;
  std::uint64_t recordStart = 0;
  std::uint64_t lineStart = 0;
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
  std::uint8_t exact = 1;
  std::uint64_t eventRecordNumber = 0;
  std::uint64_t eventPosition = 0;
  std::uint8_t eventField = 0;  // 0 message, 1 provider, 2 event id, 3 level text
  std::uint32_t eventMatchBegin = 0;
  std::uint32_t eventMatchEnd = 0;
  RecordTime recordTime;
  std::int64_t time = 0;  // UTC ticks; what every comparison uses
  std::uint32_t keyId = 0;

  // Where the item lies in its source: the record start of a line, the position of an event.
  std::uint64_t position() const { return kind == 0 ? recordStart : eventPosition; }
  // The same item, in whatever step it was found.
  bool sameItem(const StepCandidate& other) const {
    return kind == other.kind && source == other.source && position() == other.position();
  }
};

struct FoundSequence {
  std::vector<StepCandidate> members;  // one per step, in step order
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::uint32_t keyId = 0;
};

}  // namespace qv
