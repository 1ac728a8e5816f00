/*
 * Works out field widths in three stages: remembered widths, then shorter texts, then hiding. The
 * remembered maxima in StatusFitState only grow, so the same state must be passed on each call.
 */
#include "app/status/StatusFieldFit.h"

#include <algorithm>

namespace qv::app {

bool fitStatusFields(StatusFitState& state, const std::vector<MeasuredStatusField>& fields, int available) {
  std::vector<StatusFieldFit> fits;
  std::vector<int> compactWidths;
  fits.reserve(fields.size());
  long long sum = 0;
  for (const MeasuredStatusField& field : fields) {
    int& largest = state.largestText[field.id];
    largest = std::max(largest, field.text);
    int wanted = std::max(field.minSample, largest);
    const int limit = std::max(field.minSample, field.maxSample);
    // With minSample 40 and maxSample 100, a text of 120 gives 100, and a later text of 60 still
    // does, since 120 is remembered.
    if (field.maxSample > 0 && limit < wanted) wanted = limit;
    int compact = 0;
    if (field.compactText > 0) {
      int& largestCompact = state.largestCompact[field.id];
      largestCompact = std::max(largestCompact, field.compactText);
      compact = std::min(largestCompact, wanted);
    }
    fits.push_back({field.id, wanted, false, false});
    compactWidths.push_back(compact);
    sum += wanted;
  }
  if (sum > available) {
    for (std::size_t i = 0; i < fits.size(); ++i) {
      if (compactWidths[i] <= 0) continue;
      sum -= fits[i].width - compactWidths[i];
      fits[i].width = compactWidths[i];
      fits[i].compact = true;
    }
  }
  while (sum > available) {
    std::size_t victim = fits.size();
    for (std::size_t i = 0; i < fits.size(); ++i) {
      if (fits[i].hidden || fields[i].hidePriority <= 0) continue;
      // The strict comparison makes the earlier field go first when ranks are equal.
      if (victim == fits.size() || fields[i].hidePriority > fields[victim].hidePriority) victim = i;
    }
    // Only fields that may not be hidden are left, so the row can stay wider than available.
    if (victim == fits.size()) break;
    sum -= fits[victim].width;
    fits[victim].width = 0;
    fits[victim].hidden = true;
  }
  const bool changed = fits != state.last;
  state.last = std::move(fits);
  return changed;
}

}  // namespace qv::app
