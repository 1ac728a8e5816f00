#pragma once
// The bytes a forward search reads next, taken from a map of the file's pages where that is cheaper than
// copying them out with read(). It is where the page cache holds the file in large folios: the loads
// then stream from memory while a read's copy is a second pass over it. It is not where the cache holds
// single pages, each mapped and unmapped on its own. So the search goes on in steps of kStepBytes, and
// each step is taken the way timed cheaper of late (StepReadChoice), the other tried now and then.

#include <cstdint>
#include <optional>
#include <span>
#include <thread>

#include "sources/lines/MappedWindow.h"

namespace qv {

class MappedAhead {
 public:
  // A step; a range shorter than this is read.
  static constexpr std::uint64_t kStepBytes = 4 << 20;

  // The bytes [from, to) and those after them to the step's end (and `overlap` more, so that an
  // occurrence across the step's end is held whole), all before `end`: in `bytes`, from a map of the
  // file open as `handle` (-1: none to map); `bytes` is left empty where they are to be read. False when
  // what was read from the map let go may not be the file's (see MappedWindow::damaged), nothing held.
  bool take(int handle, std::uint64_t from, std::uint64_t to, std::uint64_t end, std::uint64_t overlap,
            std::span<const std::uint8_t>& bytes);
  // The map held is let go, with its step untimed: false as take's.
  bool release();

 private:
  // The map held let go: false as take's.
  bool dropWindow();

  std::optional<MappedWindow> window_;
  std::uint64_t windowStart_ = 0;
  bool stepOpen_ = false;
  bool stepMapped_ = false;
  bool stepTimed_ = false;
  std::uint64_t stepStart_ = 0;
  std::uint64_t stepEnd_ = 0;
  std::uint64_t stepStarted_ = 0;  // the thread's CPU time, nanoseconds
  // A scan's slices may run on other threads of the pool: a step is timed only where it began.
  std::thread::id stepThread_;
};

}  // namespace qv
