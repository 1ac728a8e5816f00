#pragma once
// What Previous Record, Next Record and the position part of an open request do to a view's caret,
// decided from the record machinery and the line index; the main frame and the log view carry it out.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/base/Result.h"
#include "documents/records/RecordSpan.h"

namespace qv {

// Where the caret goes, or the status text shown instead (the caret then stays).
struct NavigationOutcome {
  bool move = false;
  std::uint64_t start = 0;
  std::uint64_t end = 0;  // the range to select; equal to `start` for a plain caret move
  std::u16string status;
  bool warning = false;
};

// Previous or Next Record from the answer of `adjacentRecordStart`.
NavigationOutcome recordStepOutcome(const Result<RecordStep>& step, bool forward);

// The position part of an open request: a byte offset with an optional selection length, or a line
// number, and a search text with its flags.
struct PositionRequest {
  std::optional<std::uint64_t> offset;
  std::optional<std::uint64_t> length;
  std::optional<std::uint64_t> line;  // counted from 1
  std::u16string searchText;
  bool matchCase = false;
  bool regex = false;
};

// The start of a line counted from 1, nothing when it is not known yet, or an error.
using LineOffsetLookup = std::function<Result<std::optional<std::uint64_t>>(std::uint64_t line)>;

// Whether every line of the document is counted, so that a line the index does not know is past the end.
using LinesCounted = std::function<bool()>;

struct PositionPlan {
  NavigationOutcome position;  // nothing to move and no status when the request names no position
  bool find = false;           // run a find for the request's text
  bool scrollToStart = false;  // a find without a position starts at the top of the data
  bool waitForLine = false;    // the line is not known yet: the request is planned again as the index grows
};

// Without `linesCounted` a line not known is said to be not available at once.
PositionPlan planRequestPosition(const PositionRequest& request, std::uint64_t dataEnd,
                                 const LineOffsetLookup& offsetOfLine, const LinesCounted& linesCounted = {});

}  // namespace qv
