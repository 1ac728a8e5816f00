#pragma once
// The state of a followed document's file, and what one look at its path changed.

#include <cstdint>

namespace qv {

enum class LiveStatus : std::uint8_t {
  Live = 0,        // the file is there and readable
  Missing = 1,     // the path has no file
  Unreadable = 2,  // the file is there but its size cannot be read
  Offline = 3,     // its network share cannot be reached
};

struct ObserveResult {
  bool changed = false;    // the document's state or size changed
  bool restarted = false;  // bytes already shown may have changed: views reload
  bool retry = false;      // the file could not be reopened yet
  std::uint64_t appended = 0;
};

}  // namespace qv
