/*
 * Chooses the wording an event-log tab shows from its state, pause counts, filter and status text.
 * The functions keep nothing between calls, so the caller has to ask again whenever one of these
 * changes. A state that a switch does not name takes the default branch: no pill at all, or one of
 * the two "no events" texts.
 */
#include "app/views/eventlog/EventViewTexts.h"

#include <algorithm>

#include "app/views/state/RateText.h"
#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "eventlog/filter/EventFilterText.h"

namespace qv::app {

std::u16string eventBadgeText(EventLogState state, bool paused, const EventPauseCounts& counts) {
  // A state other than Live is named even while paused, so LIVE and PAUSED appear for a live log
  // alone.
  if (state != EventLogState::Live) return liveStateText(static_cast<int>(state));
  if (!paused) return u"LIVE";
  std::u16string text = u"PAUSED";
  // The test keeps the unsigned difference from wrapping. A total of 250 against 200 at the pause
  // adds "+50 events"; equal counts add nothing.
  if (counts.total > counts.receivedAtPause) {
    const std::uint64_t arrived = counts.total - counts.receivedAtPause;
    text += format(u"  \u00b7  +{} event{}", formatThousands(arrived), arrived == 1 ? u"" : u"s");
  }
  if (const std::uint64_t left = eventLogRowsDroppedSincePause(counts); left > 0)
    text += format(u"  \u00b7  {} older left the tab", formatThousands(left));
  return text;
}

std::u16string eventStatusPillText(EventLogState state, const std::u16string& status) {
  switch (state) {
    case EventLogState::LoadingHistory:
      return status.empty() ? std::u16string(u"Loading history\u2026") : u"Loading history \u2014 " + status;
    case EventLogState::History:
    case EventLogState::Reconnecting:
    case EventLogState::AccessDenied:
    case EventLogState::Error:
      return status;
    default:
      return {};
  }
}

std::u16string eventEmptyViewText(EventLogState state, const std::u16string& status,
                                  const EventFilter& filter) {
  switch (state) {
    case EventLogState::Opening:
    case EventLogState::LoadingHistory:
      return u"\nReading the log\u2026";
    case EventLogState::AccessDenied:
      return u"\n" + status;
    case EventLogState::Error:
      if (filter.isEmpty()) return u"\n" + status;
      return u"\n" + status +
             u"\n\nChange the filter: right-click > Filter..., or click the filter in the status bar.";
    default:
      if (filter.isEmpty())
        return u"\nNo events yet. New events appear here as the systemd journal writes them.";
      return u"\nNo events match the filter (" + describeEventFilter(filter) + u").";
  }
}

}  // namespace qv::app
