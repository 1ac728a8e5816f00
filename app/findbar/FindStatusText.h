#pragma once
// The find bar's status line from a tab's find state and match count: what it reads, whether it is
// shown as a problem, and its longer tooltip when the count stopped early.

#include <cstdint>
#include <optional>
#include <string>

namespace qv::app {

struct FindStatusFacts {
  std::uint8_t state = 0;  // FindState: 0 idle ... 5 failed
  std::u16string message;  // the reason of a failure or of no match
  double progress = 0;     // of a running find, 0 to 1
  // A running find, or count, whose read waits for a reader of compressed files to free.
  bool waitingForReader = false;
  bool wrapped = false;
  // The match lies in an event-log tab that is still open: the field it was found in (0 message,
  // 1 provider, 2 event ID, 3 level).
  std::optional<std::uint8_t> eventField;
  // The tab's match count.
  bool countRunning = false;
  bool countDone = false;
  std::uint64_t countTotal = 0;
  double countProgress = 0;
  bool countIncomplete = false;
  std::u16string countReason;
  bool countWaitingForReader = false;
  std::optional<std::uint64_t> ordinal;  // of the current match among the counted ones
  // The query was searched as plain text although it reads as a field condition ("level = error").
  bool textReadAsCondition = false;
  std::u16string queryText;
};

struct FindStatusLine {
  std::u16string text;
  bool isError = false;
  std::u16string tooltip;  // empty: the text itself
};

FindStatusLine findStatusLine(const FindStatusFacts& facts);

}  // namespace qv::app
