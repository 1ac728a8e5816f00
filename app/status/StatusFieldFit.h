#pragma once
// How wide each right-hand field of the status strip is: a field keeps the widest text it has shown
// (within its limits) so that it does not jump as its value changes; when the row is too narrow every
// field with a shorter text takes it at once, and only then whole fields go, highest rank first.

#include <cstdint>
#include <map>
#include <vector>

namespace qv::app {

struct StatusFieldFit {
  std::int32_t id = 0;
  int width = 0;  // 0 when hidden
  bool compact = false;
  bool hidden = false;

  friend bool operator==(const StatusFieldFit&, const StatusFieldFit&) = default;
};

// One field's measured widths in pixels (0 for an empty text).
struct MeasuredStatusField {
  std::int32_t id = 0;
  int text = 0;
  int compactText = 0;
  int minSample = 0;
  int maxSample = 0;
  std::int32_t hidePriority = 0;  // 0 or less: never hidden
};

// Lives as long as the strip; forgotten when fonts or the dpi change.
struct StatusFitState {
  std::map<std::int32_t, int> largestText;
  std::map<std::int32_t, int> largestCompact;
  std::vector<StatusFieldFit> last;
};

// Fits the fields into `available` pixels, one result per field in `state.last`; whether the result
// differs from the previous one.
bool fitStatusFields(StatusFitState& state, const std::vector<MeasuredStatusField>& fields, int available);

}  // namespace qv::app
