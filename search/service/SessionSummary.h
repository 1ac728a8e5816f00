#pragma once
// A copy of one search session as lists, views and AI clients read it, with its one-line summary of
// what it found and what it covered. The reader owns it.

#include <cstdint>
#include <string>

#include "search/describe/SessionOutline.h"
#include "search/launch/SearchRequest.h"
#include "search/service/SearchSession.h"

namespace qv {

struct SessionSummary {
  std::uint64_t id = 0;
  std::uint64_t parent = 0;
  SearchRequest request;
  std::u16string regexDialect;
  SessionState state = SessionState::notRun;
  std::u16string statusText;
  // Empty for a session that never ran and was not opened from a results file.
  std::u16string summary;
  SessionTotals totals;
  // Stored hits, or for a sequence search stored sequences.
  std::uint64_t stored = 0;
  bool truncated = false;
  std::uint64_t jobId = 0;
  std::int64_t started = 0;  // UTC ticks
  std::int64_t finished = 0;
  // For results opened from a file: the saved name and the file.
  std::u16string label;
  std::u16string resultsFile;
  bool pinned = false;
  SearchRequest::Requester pinnedBy = SearchRequest::Requester::user;
  bool pinnedSaved = false;
  bool pinnedSaving = false;
  bool leased = false;
  bool sequenceSearch = false;
  std::uint32_t sequenceSteps = 0;
  // For a sequence search its stored member hits, else 0.
  std::uint64_t hitsStored = 0;
};

// What the description texts read of a listed session.
SessionOutline outlineOfSession(const SessionSummary& summary);
// The session's line in lists: "#4  AI · open sources — “timeout” · completed · 12".
std::u16string describeSearch(const SessionSummary& summary);

}  // namespace qv
