// Copy (Ctrl+C) in an event tab: the selected rows with their complete messages. Messages a tab holds
// may still be formatted in the background, so the copy asks for them and waits, for a bounded time;
// a message still missing then is marked in the text, never left out silently.

#include <algorithm>
#include <chrono>

#include "app/frame/CMainFrame.h"
#include "core/base/Format.h"
#include "core/text/NumberText.h"
#include "eventlog/session/EventLogSession.h"
#include "eventlog/texts/EventRowTexts.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::int64_t kEventCopyWaitMs = 15'000;

std::int64_t eventCopyClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::uint64_t pendingMessagesIn(const EventRowsShared& rows, std::uint64_t first, std::uint64_t last) {
  std::uint64_t pending = 0;
  for (std::uint64_t index = first; index <= last; ++index) {
    const EventRow& row = rows.row(index);
    if (row.isEvent() && row.messagePending()) ++pending;
  }
  return pending;
}

}  // namespace

void CMainFrame::startEventCopy() {
  const ViewState* view = activeView();
  EventLogSession* session = view != nullptr ? workspace_->findEntry(view->documentId) : nullptr;
  if (session == nullptr) return;
  // The window thread is the rows' only writer: it reads them without the lock.
  const EventRowsShared& rows = *session->rows();
  if (rows.count() == 0) return;
  const auto held = [&](std::int64_t position) -> std::optional<std::uint64_t> {
    if (position < static_cast<std::int64_t>(rows.firstSequence()) ||
        position >= static_cast<std::int64_t>(rows.nextSequence()))
      return std::nullopt;
    return static_cast<std::uint64_t>(position) - rows.firstSequence();
  };
  const std::uint64_t caret = held(view->selectedRow).value_or(rows.count() - 1);
  const std::uint64_t anchor = held(view->eventAnchor).value_or(caret);
  const std::uint64_t first = std::min(caret, anchor);
  const std::uint64_t last = std::max(caret, anchor);
  pendingEventCopy_ = PendingEventCopy{true,
                                       view->viewId,
                                       session->generation(),
                                       rows.firstSequence() + first,
                                       rows.firstSequence() + last,
                                       eventCopyClockMs()};
  const std::uint64_t pending = pendingMessagesIn(rows, first, last);
  if (pending == 0) return copyEvents();
  session->requestRowMessages(first, last - first + 1);
  setStatus(format(u"Copying {} events - formatting {} messages\u2026", formatThousands(last - first + 1),
                   formatThousands(pending)),
            false);
}

void CMainFrame::copyEvents() {
  if (!pendingEventCopy_.active || !workspace_) return;
  const PendingEventCopy copy = pendingEventCopy_;
  const ViewState* view = workspace_->findView(copy.viewId);
  EventLogSession* session = view != nullptr ? workspace_->findEntry(view->documentId) : nullptr;
  if (session == nullptr || session->generation() != copy.generation) {
    pendingEventCopy_.active = false;
    return setStatus(u"Copy cancelled - the tab changed", true);
  }
  const EventRowsShared& rows = *session->rows();
  if (copy.last < rows.firstSequence() || copy.last >= rows.nextSequence()) {
    pendingEventCopy_.active = false;
    return setStatus(u"Copy cancelled - the events left the tab (retention)", true);
  }
  const bool firstLeft = copy.first < rows.firstSequence();
  const std::uint64_t first = firstLeft ? 0 : copy.first - rows.firstSequence();
  const std::uint64_t last = copy.last - rows.firstSequence();
  const std::uint64_t pending = pendingMessagesIn(rows, first, last);
  if (pending > 0 && eventCopyClockMs() - copy.startedMs < kEventCopyWaitMs) return;
  pendingEventCopy_.active = false;
  std::u16string text;
  for (std::uint64_t index = first; index <= last; ++index) {
    const EventRow& row = rows.row(index);
    appendEventCopyText(text, row, session->providerName(row));
  }
  const std::uint64_t count = last - first + 1;
  ui::copyTextToClipboard(
      text, count == 1 ? std::u16string(u"the event") : formatThousands(count) + u" events", false, false);
  if (pending > 0) {
    setStatus(format(u"Copied {} events - {} messages were not formatted in time", formatThousands(count),
                     formatThousands(pending)),
              true);
  } else if (firstLeft) {
    setStatus(u"Copied the events still in the tab - older selected ones left it (retention)", true);
  }
}

}  // namespace qv::app
