#pragma once
// Turns away a match offered to an analysis when it is the same line or event as the one offered just
// before, so that a line with several matches counts once.

#include <cstdint>

namespace qv {

class RepeatFilter {
 public:
  static constexpr std::uint64_t kEventPosition = UINT64_MAX;  // an event's position in the triple

  // `position` is a file match's line start (kEventPosition for an event); `record` an event's record
  // id (0 for a file match).
  bool isNew(std::int32_t source, std::uint64_t position, std::uint64_t record);
  std::uint64_t repeats() const { return repeats_; }

 private:
  bool any_ = false;
  std::int32_t source_ = 0;
  std::uint64_t position_ = 0;
  std::uint64_t record_ = 0;
  std::uint64_t repeats_ = 0;
};

}  // namespace qv
