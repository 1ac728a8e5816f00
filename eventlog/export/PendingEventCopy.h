#pragma once
// A copy or export of an event tab that waits for the messages of its rows: it asks the session for
// them, waits at most 15 s (copy) or 120 s (export), and then goes on with what it has, saying what is
// missing. The main frame keeps one, starts it here and continues it on every session change and on
// its one-second tick; the decisions are made here, without a window.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "eventlog/rows/EventRowsShared.h"

namespace qv {

inline constexpr std::chrono::seconds kEventCopyWaitLimit{15};
inline constexpr std::chrono::seconds kEventExportWaitLimit{120};

struct PendingEventCopy {
  bool active = false;
  std::uint64_t viewId = 0;
  std::uint64_t generation = 0;  // of the session when it started
  std::uint64_t first = 0;       // sequence numbers of the first and the last row concerned
  std::uint64_t last = 0;
  std::chrono::steady_clock::time_point started{};
  bool exportRows = false;
};

// What starting one gives the caller: the pending operation (inactive when there was nothing to do),
// the store indices whose messages the session is to format, and the status text to show.
struct EventCopyStart {
  PendingEventCopy pending;
  std::uint64_t firstIndex = 0;
  std::uint64_t rowCount = 0;
  std::uint64_t pendingMessages = 0;  // 0: continue at once
  std::u16string status;
  bool statusIsError = false;
};

enum class EventCopyOutcome : std::uint8_t {
  Waiting = 0,    // ask again later
  Cancelled = 1,  // the tab, its generation or its rows are gone
  Copied = 2,     // `text` goes to the clipboard, described by `description`
  Export = 3,     // the export service may now ask for the file
};

struct EventCopyStep {
  EventCopyOutcome outcome = EventCopyOutcome::Waiting;
  std::u16string status;  // empty: leave the status as it is
  bool statusIsError = false;
  std::u16string text;
  std::u16string description;  // "the event" or "{} events"
};

// The selection from the caret to the anchor (sequence numbers; no anchor: the caret alone; no caret:
// the newest row). Inactive without rows.
EventCopyStart startEventCopyWait(const EventRowsShared& rows, std::uint64_t viewId, std::uint64_t generation,
                                  std::optional<std::uint64_t> caret, std::optional<std::uint64_t> anchor,
                                  std::chrono::steady_clock::time_point now);

// Every row held. Inactive, with "Nothing to export - the tab has no events", without rows.
EventCopyStart startEventExportWait(const EventRowsShared& rows, std::uint64_t viewId,
                                    std::uint64_t generation, std::chrono::steady_clock::time_point now);

// One look at a pending copy or export. `rows` is null when the tab or its session is gone. Every
// outcome but Waiting ends it (`pending.active` false).
EventCopyStep continueEventCopy(PendingEventCopy& pending, const EventRowsShared* rows,
                                std::uint64_t generation, std::chrono::steady_clock::time_point now);

}  // namespace qv
