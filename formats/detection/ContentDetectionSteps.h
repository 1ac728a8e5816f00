#pragma once
// The state the content detector's steps share, and the larger steps kept in files of their own.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "formats/detection/ContentDetection.h"

namespace qv {

struct DetectionInput {
  std::u16string_view path;
  std::u16string_view name;
  std::u16string_view extension;
  std::u16string_view head;
  std::u16string_view trimmed;             // head without leading white space
  std::vector<std::u16string_view> lines;  // head lines first, then tail lines
  std::size_t headLineCount = 0;
  bool iisName = false;
  // Only the choice is asked for: work that could only add a turned-down candidate may be left out.
  bool choiceOnly = false;
  std::vector<DetectionCandidate> candidates;
  AppLogLayoutTally headLayout;  // the head lines' orders
};

// "#Fields:", "#Software:" and the other W3C directives; true when it added a candidate.
bool detectW3cDirectives(DetectionInput& in);
// Lines of the IIS default field order (a log without directives).
void detectW3cRequestLines(DetectionInput& in);
// Comma, semicolon, tab and pipe separated values.
void detectDelimited(DetectionInput& in);
// The best score detectDelimited can give this sample, read from its first line alone.
std::int32_t delimitedCeiling(const DetectionInput& in);

}  // namespace qv
