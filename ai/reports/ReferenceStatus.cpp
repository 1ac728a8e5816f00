/*
 * Looks a trace reference up in the snapshot alone, by a rule for its kind; a record the snapshot
 * doesn't hold gets a text saying it is gone, not an error.
 */
#include "ai/reports/ReferenceStatus.h"

namespace qv {

std::u16string referenceStatusText(const ReferenceSnapshot& snapshot, const TraceEvent& event,
                                   const TraceRef& ref) {
  // The function is tested before the call, as an empty std::function throws; without one,
  // evidence reads as no longer in the store.
  if (ref.kind == u"evidence")
    return snapshot.evidenceExists && snapshot.evidenceExists(ref.id) ? u"in the Evidence Store"
                                                                      : u"no longer in the Evidence Store";
  if (ref.kind == u"job") {
    const auto found = snapshot.states.find(u"job:" + ref.id);
    return found != snapshot.states.end() ? found->second : u"no longer listed in Jobs";
  }
  // The run is compared before the lookup: "search:3" of an earlier run would otherwise get the
  // state of this run's search 3.
  if (ref.kind == u"search" || ref.kind == u"hash") {
    // Numbers of searches and hash requests start again with each run.
    if (event.origin.instanceId != snapshot.instanceId)
      return u"no longer available - it belonged to an earlier Varnek run";
    const auto found = snapshot.states.find(ref.kind + u":" + ref.id);
    return found != snapshot.states.end() ? found->second : u"no longer available (closed)";
  }
  return {};
}

std::u16string_view searchStateWord(int state) {
  // The range test's 6 is this table's length, so both change together: 2 gives "completed", 6 and
  // -1 an empty view.
  static constexpr std::u16string_view kWords[] = {u"not run",   u"running", u"completed",
                                                   u"cancelled", u"failed",  u"incomplete"};
  return state >= 0 && state < 6 ? kWords[state] : std::u16string_view();
}

}  // namespace qv
