#pragma once
// The next event of a tab's window that matches a search, found by walking an event cursor: by a text
// matcher over the event's searchable texts or by the cursor's decider (a compiled predicate). A search
// with neither text nor predicate hands in a matcher that matches everything.

#include <cstdint>
#include <string>
#include <vector>

#include "search/eventscan/EventCursor.h"

namespace qv {

class TextMatcher;

enum class EventMatchAnswer : std::uint8_t {
  match = 0,
  end = 1,
  messagesNeeded = 2,  // `wanted` lists the messages to render before the walk can go on
  limitReached = 3,    // examined as many events as allowed
  failed = 4,          // the step's `problem` says why
  skipped = 5,         // a regular expression gave up on the event named in the match; the walk moved on
};

struct EventMatch {
  std::uint64_t index = 0;  // the event's absolute index in the window
  std::uint64_t recordId = 0;
  std::uint8_t field = 0;
  std::uint64_t begin = 0;
  std::uint64_t end = 0;
};

inline constexpr std::u16string_view kEventRegexLimitText =
    u"Regex complexity limit exceeded on an event - simplify the pattern";

// What one call of matchEvent came to: for a match, the event and where in it; for a failure or a
// skip, the event it stopped on and the sentence that says why.
struct EventMatchStep {
  EventMatchAnswer answer = EventMatchAnswer::end;
  EventMatch match;
  std::u16string problem;
};

// Looks at no more than `maxEvents` rows. `matcher` may be absent only when the cursor has a decider.
EventMatchStep matchEvent(EventCursor& cursor, const EventRowsShared& window, TextMatcher* matcher,
                          std::uint64_t maxEvents, std::vector<std::uint64_t>& wanted);

}  // namespace qv
