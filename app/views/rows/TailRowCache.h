#pragma once
// The rows of one frame of the log view, with where the caret, the current line and a reveal target lie
// among them. A view keeps two: one on screen and one being built, swapped when a build is done.

#include <cstdint>
#include <vector>

#include "app/views/rows/VisibleRow.h"

namespace qv::app {

struct TailRowCache {
  std::vector<VisibleRow> rows;  // entries beyond `count` stay allocated for reuse
  std::uint64_t count = 0;
  std::uint32_t maxTextLength = 0;
  std::uint64_t maxLineNumber = 0;
  bool numbersPending = false;
  bool followsScroll = false;
  double topFraction = 0;
  double visibleFraction = 1;
  std::uint64_t generation = 0;
  std::uint64_t caretRow = 0;
  bool caretFound = false;
  std::uint64_t caretLineNumber = 0;
  bool caretLineNumberKnown = false;
  std::uint32_t caretColumn = 0;
  std::uint64_t bandFirstRow = 0;
  std::uint64_t bandLastRow = 0;
  std::uint64_t targetRow = 0;
  bool targetFound = false;
  std::uint64_t targetLineNumber = 0;
  bool targetLineNumberKnown = false;
  std::uint32_t targetStartColumn = 0;
  std::uint32_t targetEndColumn = 0;

  // The next row: a cleared entry beyond `count` when there is one, else a new one.
  VisibleRow& append();
  void swap(TailRowCache& other) noexcept;
  // Forgets the frame's rows and marks; keeps the rows' storage.
  void resetFrame(std::uint64_t documentGeneration);
};

}  // namespace qv::app
