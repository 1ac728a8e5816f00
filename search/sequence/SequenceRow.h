#pragma once
// How a session stores one sequence found by a sequence search; its members are ordinary stored hits,
// in step order, whose group is the sequence's index.

#include <cstdint>

namespace qv {

struct SequenceRow {
  std::uint32_t firstMember = 0;  // index among the session's stored hits
  std::uint8_t memberCount = 0;
  std::int32_t keyText = -1;  // index in the storage's key table; -1 without a key
  std::int64_t start = 0;     // UTC ticks of the first member
  std::int64_t end = 0;       // UTC ticks of the last member
};

}  // namespace qv
