#pragma once
// The rows of one frame of the log view, with where the caret, the current line and a reveal target lie
// among them. A view keeps two: one on screen and one being built, swapped when a build is done.

#include <cstdint>
#include <vector>

#include "documents/rows/RowFrame.h"

namespace qv::app {

struct TailRowCache : RowFrame {
  std::uint64_t maxLineNumber = 0;
  bool numbersPending = false;
  double topFraction = 0;
  double visibleFraction = 1;
  std::uint64_t generation = 0;
  std::uint64_t caretLineNumber = 0;
  bool caretLineNumberKnown = false;
  std::uint64_t bandFirstRow = 0;
  std::uint64_t bandLastRow = 0;
  std::uint64_t targetLineNumber = 0;
  bool targetLineNumberKnown = false;

  void swap(TailRowCache& other) noexcept;
  // Forgets the frame's rows and marks; keeps the rows' storage.
  void resetFrame(std::uint64_t documentGeneration);
};

}  // namespace qv::app
