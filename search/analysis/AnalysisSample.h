#pragma once
// The row that created a group of a live analysis, kept so that the group can show where it came from.

#include <string>

#include "search/scan/Stored.h"

namespace qv {

inline constexpr std::size_t kAnalysisSampleTextMax = 240;

struct AnalysisSample {
  // A whole-line hit: source, line start, content end (`end`), record start and record time; for an
  // event its record id (`eventId`) and position (`eventSeq`).
  scan::Stored hit;
  std::u16string text;  // the line text or the event's message, cut to 240 characters
};

}  // namespace qv
