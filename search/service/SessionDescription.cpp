/*
 * Reduces a session's summary to the smaller outline that the description texts work on, then
 * passes that outline to the describeSearch overload that writes the line.
 */
#include <string>

#include "search/describe/RequestDescription.h"
#include "search/service/SessionSummary.h"

namespace qv {

namespace {

SessionOutline::State outlineStateOf(SessionState state) {
  switch (state) {
    case SessionState::notRun:
      return SessionOutline::State::notRun;
    case SessionState::running:
      return SessionOutline::State::running;
    case SessionState::completed:
      return SessionOutline::State::completed;
    case SessionState::cancelled:
      return SessionOutline::State::cancelled;
    case SessionState::failed:
      return SessionOutline::State::failed;
    case SessionState::incomplete:
      return SessionOutline::State::incomplete;
  }
  // Reached only for a value outside the enumerators; without a default case the compiler can warn
  // when a new state is not handled.
  return SessionOutline::State::notRun;
}

}  // namespace

SessionOutline outlineOfSession(const SessionSummary& summary) {
  SessionOutline outline;
  outline.id = summary.id;
  outline.parent = summary.parent;
  outline.request = summary.request;
  outline.state = outlineStateOf(summary.state);
  // Taken from the counter, not from `stored`, so matches found beyond the storage limit are
  // included.
  outline.matches = summary.totals.counters[scan::Counter::matches];
  outline.sequenceSearch = summary.sequenceSearch;
  return outline;
}

std::u16string describeSearch(const SessionSummary& summary) {
  return describeSearch(outlineOfSession(summary));
}

}  // namespace qv
