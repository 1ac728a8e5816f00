#pragma once
// The left margin of a document view: line numbers and observation times, in DIPs.

#include <cstdint>

#include "ui/fonts/ViewMetrics.h"

namespace qv::app {

struct GutterLayout {
  bool showNumbers = false;
  bool showTimes = false;
  float numbersWidth = 0;
  float timesWidth = 0;
  float totalWidth = 0;
};

// Line numbers reserve at least four digits so the gutter does not jump while a small file grows.
GutterLayout gutterLayout(const ViewMetrics& metrics, bool showNumbers, bool showTimes,
                          std::uint64_t maxLineNumber);

}  // namespace qv::app
