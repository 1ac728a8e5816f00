/*
 * Lets a copy or an export wait, up to a time limit, for messages that are still being formatted.
 * A start function fixes the range as sequence numbers, and continueEventCopy is then called
 * repeatedly with the same pending state until it reports an outcome. Sequences are kept rather
 * than indexes because older rows can leave the store during the wait, which shifts the indexes;
 * each call looks them up afresh. A finished copy carries its text, while a finished export only
 * signals that the rows may now be written.
 */
#include "eventlog/export/PendingEventCopy.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "eventlog/export/EventCopyText.h"

namespace qv {
namespace {

// Both ends are inclusive and must be indexes of held rows. Marker rows are never counted, as they
// have no message to wait for.
std::uint64_t pendingEventsBetween(const EventRowsShared& rows, std::uint64_t first, std::uint64_t last) {
  std::uint64_t pending = 0;
  for (std::uint64_t index = first; index <= last; ++index) {
    const EventRow& row = rows.row(index);
    if (row.isEvent() && row.messagePending()) ++pending;
  }
  return pending;
}

// Clearing `active` makes the outcome a one-time report: a later continueEventCopy on the same
// state returns an empty step.
EventCopyStep endedEventCopy(PendingEventCopy& pending, EventCopyOutcome outcome, std::u16string status,
                             bool isError) {
  pending.active = false;
  EventCopyStep step;
  step.outcome = outcome;
  step.status = std::move(status);
  step.statusIsError = isError;
  return step;
}

}  // namespace

EventCopyStart startEventCopyWait(const EventRowsShared& rows, std::uint64_t viewId, std::uint64_t generation,
                                  std::optional<std::uint64_t> caret, std::optional<std::uint64_t> anchor,
                                  std::chrono::steady_clock::time_point now) {
  EventCopyStart start;
  if (rows.count() == 0) return start;
  const std::uint64_t newest = rows.nextSequence() - 1;
  // Without a caret the newest row alone is taken and any anchor is ignored; with a caret but no
  // anchor, the caret's row alone. The anchor may lie on either side: caret 7 and anchor 3 give 3
  // to 7.
  const std::uint64_t caretSequence = caret.value_or(newest);
  const std::uint64_t anchorSequence = caret ? anchor.value_or(caretSequence) : caretSequence;
  const std::uint64_t firstSequence = std::min(caretSequence, anchorSequence);
  const std::uint64_t lastSequence = std::max(caretSequence, anchorSequence);
  const std::optional<std::uint64_t> firstIndex = rows.slotOf(firstSequence);
  const std::optional<std::uint64_t> lastIndex = rows.slotOf(lastSequence);
  // If either end has left the store nothing starts, and the default result goes back without a
  // status.
  if (!firstIndex || !lastIndex) return start;

  start.pending = {true, viewId, generation, firstSequence, lastSequence, now, false};
  start.firstIndex = *firstIndex;
  start.rowCount = *lastIndex - *firstIndex + 1;
  start.pendingMessages = pendingEventsBetween(rows, *firstIndex, *lastIndex);
  if (start.pendingMessages > 0) {
    start.status = format(u"Copying {} events - formatting {} messages\u2026",
                          formatThousands(start.rowCount), formatThousands(start.pendingMessages));
  }
  return start;
}

EventCopyStart startEventExportWait(const EventRowsShared& rows, std::uint64_t viewId,
                                    std::uint64_t generation, std::chrono::steady_clock::time_point now) {
  EventCopyStart start;
  if (rows.count() == 0) {
    start.status = u"Nothing to export - the tab has no events";
    start.statusIsError = true;
    return start;
  }
  start.pending = {true, viewId, generation, rows.firstSequence(), rows.nextSequence() - 1, now, true};
  start.rowCount = rows.count();
  // An export covers the whole store, so the store's own count serves here and no rows are
  // scanned.
  start.pendingMessages = rows.pendingMessages();
  if (start.pendingMessages > 0) {
    start.status =
        format(u"Export: formatting {} messages first\u2026", formatThousands(start.pendingMessages));
  }
  return start;
}

EventCopyStep continueEventCopy(PendingEventCopy& pending, const EventRowsShared* rows,
                                std::uint64_t generation, std::chrono::steady_clock::time_point now) {
  if (!pending.active) return {};
  // Must come before any use of `rows`, which may be null. A changed generation means the stored
  // sequences no longer refer to the same content.
  if (rows == nullptr || generation != pending.generation) {
    return endedEventCopy(pending, EventCopyOutcome::Cancelled, u"Copy cancelled - the tab changed", true);
  }
  const std::optional<std::uint64_t> lastIndex = rows->slotOf(pending.last);
  if (!lastIndex) {
    return endedEventCopy(pending, EventCopyOutcome::Cancelled,
                          u"Copy cancelled - the events left the tab (retention)", true);
  }
  const std::optional<std::uint64_t> heldFirst = rows->slotOf(pending.first);
  // When the first row has gone but the last is still held, the range shrinks to start at the
  // oldest held row. For sequences 100 to 109, if 100 is gone and 109 is now at index 5, indexes 0
  // to 5 remain and 6 events are copied.
  const std::uint64_t firstIndex = heldFirst.value_or(0);
  const std::uint64_t stillPending = pendingEventsBetween(*rows, firstIndex, *lastIndex);
  const auto limit = pending.exportRows ? kEventExportWaitLimit : kEventCopyWaitLimit;

  // With nothing pending the wait ends at once, even on the first call. At the limit it ends too,
  // and the rows go out with their messages still marked as pending.
  if (stillPending > 0 && now - pending.started < limit) {
    EventCopyStep waiting;
    if (pending.exportRows) {
      waiting.status = format(u"Export: formatting messages - {} to go\u2026", formatThousands(stillPending));
    }
    return waiting;
  }
  if (pending.exportRows) {
    if (stillPending == 0) return endedEventCopy(pending, EventCopyOutcome::Export, {}, false);
    return endedEventCopy(
        pending, EventCopyOutcome::Export,
        format(u"Export: {} messages were not formatted in time - they are marked in the file",
               formatThousands(stillPending)),
        true);
  }

  const std::uint64_t copied = *lastIndex - firstIndex + 1;
  EventCopyStep step = endedEventCopy(pending, EventCopyOutcome::Copied, {}, false);
  step.text = eventRangeCopyText(*rows, firstIndex, *lastIndex);
  step.description =
      copied == 1 ? std::u16string(u"the event") : format(u"{} events", formatThousands(copied));
  // One status is shown at most: unformatted messages take precedence over older rows lost from
  // the range.
  if (stillPending > 0) {
    step.status = format(u"Copied {} events - {} messages were not formatted in time",
                         formatThousands(copied), formatThousands(stillPending));
    step.statusIsError = true;
  } else if (!heldFirst) {
    step.status = u"Copied the events still in the tab - older selected ones left it (retention)";
    step.statusIsError = true;
  }
  return step;
}

}  // namespace qv
