#pragma once
// How far a document's line index has come, as the window shows it.

#include <cstdint>

namespace qv {

struct LineIndexState {
  bool headWanted = false;
  bool headComplete = false;  // the head index reached the tail's start
  std::uint64_t headScannedTo = 0;
  std::uint64_t tailStart = 0;
  std::uint64_t tailScannedTo = 0;
  std::uint64_t dataEnd = 0;
  std::uint64_t memoryBytes = 0;  // of both indexes
};

}  // namespace qv
