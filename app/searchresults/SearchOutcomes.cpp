/*
 * Compares the listed sessions with the states kept from the last call and words a message for
 * each search that has ended in between.
 */
#include "app/searchresults/SearchOutcomes.h"

#include "app/advancedsearch/SearchProgressText.h"
#include "core/base/Format.h"

namespace qv::app {

std::vector<SearchOutcome> SearchOutcomes::take(const std::vector<SessionSummary>& sessions) {
  std::vector<SearchOutcome> ended;
  std::map<std::uint64_t, SessionState> now;
  for (const SessionSummary& session : sessions) {
    now[session.id] = session.state;
    const auto before = seen_.find(session.id);
    // A session not seen before counts as running, so a search that began and ended between two
    // calls is still told.
    const bool wasRunning = before != seen_.end() ? before->second == SessionState::running : true;
    if (!wasRunning || session.state == SessionState::running || session.state == SessionState::notRun)
      continue;
    SearchOutcome outcome;
    outcome.session = session.id;
    outcome.text = qv::format(u"Search #{} {}: {}", session.id, stateWord(session.state), session.summary);
    if (!session.statusText.empty()) outcome.text += u" - " + session.statusText;
    outcome.problem = session.state == SessionState::failed || session.state == SessionState::incomplete;
    ended.push_back(std::move(outcome));
  }
  // Replacing the whole map also drops sessions no longer listed.
  seen_ = std::move(now);
  return ended;
}

}  // namespace qv::app
