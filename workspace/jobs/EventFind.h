#pragma once
// The find bar's find in an event-log tab. The rows of a tab live on the window thread, so the find
// runs there in bounded steps rather than on a worker: each step looks at no more than 8,192 rows, and
// a row whose message is not formatted yet makes the find ask the session for it and wait, at most
// 15 seconds, so that no message is skipped silently.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "eventlog/rows/EventRowsShared.h"
#include "search/eventscan/EventCursor.h"
#include "search/matchers/SearchQuery.h"
#include "search/matchers/TextMatcher.h"

namespace qv {

inline constexpr std::uint64_t kEventFindRowsPerStep = 8'192;
inline constexpr std::chrono::seconds kEventFindMessageWait{15};

struct EventFind {
  std::uint32_t documentId = 0;
  std::uint64_t generation = 0;  // of the session when the find started
  std::unique_ptr<TextMatcher> matcher;
  EventCursor cursor;
  bool waiting = false;  // for messages, since waitStart
  std::chrono::steady_clock::time_point waitStart{};
};

// A new find, or why none runs (the tab's find then fails with `failure`).
struct EventFindStart {
  std::unique_ptr<EventFind> find;
  std::u16string failure;
};

// Over the rows the tab holds, from the row after the previous match (forward) or at it (backward)
// while it is still held; else from the tab's current row, or a page before the newest row, going
// forward, and a page after that going backward. `rowsPerPage` is at least 1.
EventFindStart startEventFindOver(const EventRowsShared& rows, std::uint32_t documentId,
                                  std::uint64_t generation, const SearchQuery& query, bool backward,
                                  std::uint64_t rowsPerPage, std::optional<std::uint64_t> previousMatch,
                                  std::optional<std::uint64_t> currentRow);

// What a step reads of the tab; `rows` null when the tab or its session is gone.
struct EventFindTab {
  const EventRowsShared* rows = nullptr;
  std::uint64_t generation = 0;
  bool paused = false;
  std::uint64_t pausedRowsLeft = 0;  // rows held at the pause that have left the tab since
  std::function<void(std::vector<std::uint64_t>)> requestMessages;
};

enum class EventFindOutcome : std::uint8_t {
  Dropped = 0,    // the tab or its session is gone: nothing to report
  Searching = 1,  // the find stays: it used its rows or waits for messages
  Found = 2,
  NoMatches = 3,
  Cancelled = 4,
  Failed = 5,
};

struct EventFindMatch {
  std::uint64_t sequence = 0;  // the row's position in the tab
  std::uint64_t recordId = 0;
  std::uint8_t field = 0;  // 0 message, 1 provider, 2 event ID, 3 level
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

// One step's result for the tab. On Found the caller pauses a LIVE tab, puts the caret and the top
// on the match row, drops the anchor and switches the highlight on.
struct EventFindStep {
  EventFindOutcome outcome = EventFindOutcome::Searching;
  std::u16string message;
  bool wrapped = false;
  double progress = 0;
  EventFindMatch match;
  bool stepAgain = false;  // step again at once, not only when the session reports news
  bool waiting = false;    // waits for messages
};

EventFindStep stepEventFind(EventFind& find, const EventFindTab& tab,
                            std::chrono::steady_clock::time_point now);

}  // namespace qv
