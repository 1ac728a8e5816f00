// Copy (Ctrl+C) in an event tab: the selected rows with their complete messages. Messages a tab holds
// may still be formatted in the background, so the copy asks for them and waits, for a bounded time;
// a message still missing then is marked in the text, never left out silently.

#include <chrono>
#include <cstdint>
#include <optional>

#include "app/eventtab/EventTabsComponent.h"
#include "app/eventtab/IEventTabsHost.h"
#include "eventlog/session/EventLogSession.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// A caret or anchor position the rows still hold, else nothing.
std::optional<std::uint64_t> heldEventSequence(const EventRowsShared& rows, std::int64_t position) {
  if (position < 0 || !rows.slotOf(static_cast<std::uint64_t>(position))) return std::nullopt;
  return static_cast<std::uint64_t>(position);
}

}  // namespace

void EventTabsComponent::startEventCopy() {
  const ViewState* view = activeView();
  EventLogSession* session = view != nullptr ? workspace()->findEntry(view->documentId) : nullptr;
  if (session == nullptr) return;
  // The window thread is the rows' only writer: it reads them without the lock.
  const EventRowsShared& rows = *session->rows();
  const std::optional<std::uint64_t> caret = heldEventSequence(rows, view->selectedRow);
  const std::optional<std::uint64_t> anchor = heldEventSequence(rows, view->eventAnchor);
  EventCopyStart start = startEventCopyWait(rows, view->viewId, session->generation(), caret, anchor,
                                            std::chrono::steady_clock::now());
  if (!start.pending.active) return;
  pendingEventCopy_ = start.pending;
  if (start.pendingMessages == 0) return copyEvents();
  session->requestRowMessages(start.firstIndex, start.rowCount);
  setStatus(start.status, start.statusIsError);
}

void EventTabsComponent::copyEvents() {
  if (!pendingEventCopy_.active || !workspace()) return;
  const auto viewId = static_cast<std::uint32_t>(pendingEventCopy_.viewId);
  const ViewState* view = workspace()->findView(viewId);
  EventLogSession* session = view != nullptr ? workspace()->findEntry(view->documentId) : nullptr;
  const EventCopyStep step =
      continueEventCopy(pendingEventCopy_, session != nullptr ? session->rows().get() : nullptr,
                        session != nullptr ? session->generation() : 0, std::chrono::steady_clock::now());
  if (step.outcome == EventCopyOutcome::Copied)
    ui::copyTextToClipboard(step.text, step.description, false, false);
  if (!step.status.empty()) setStatus(step.status, step.statusIsError);
  if (step.outcome == EventCopyOutcome::Export) runEventExport(viewId);
}

}  // namespace qv::app
