// Event-log tabs: the news of their sessions (WM_APP + 14), opening them, their context menu and
// commands, the parts of the selected event that can be copied, the record pane's
// text and the tab's tooltip, and selecting an event that a search result or a restored tab names.

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>

#include <algorithm>

#include "app/commands/CommandIds.h"
#include "app/eventtab/EventTabsComponent.h"
#include "app/eventtab/IEventFindStatus.h"
#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/PeerDirectory.h"

#include "app/eventtab/IEventTabsHost.h"
#include "app/eventtab/IPanelCommands.h"
#include "app/eventtab/IPanelCopy.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/IInspectorRefresh.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/menus/MainMenu.h"
#include "app/views/eventlog/CEventLogView.h"
#include "app/views/eventlog/EventLogMenu.h"
#include "app/views/recordpane/CLineView.h"
#include "app/views/state/RateText.h"
#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "core/text/numbers/NumberText.h"
#include "core/time/LocalTime.h"
#include "core/time/TimeValue.h"
#include "eventlog/export/EventCopyText.h"
#include "eventlog/filter/EventFilterText.h"
#include "eventlog/history/EventHistoryText.h"
#include "eventlog/history/EventSourceNames.h"
#include "eventlog/session/EventLogSession.h"
#include "eventlog/texts/EventRowTexts.h"
#include "ipc/message/IpcCommand.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// The order follows the command ids: a Last command finds its count at id - kEventHistoryLiveOnly
// - 1. The ids must therefore run without gaps from Live Only through the three counts; Last 1000
// is two after Live Only and gets index 1, which is 1'000.
constexpr std::uint32_t kHistoryCounts[] = {100, 1'000, 10'000};
// The ids only an event tab has; the menu of a tab is their only road.

// The commands an event tab carries out in this window; the others of its menu stay grayed.
constexpr std::uint16_t kBuiltEventCommands[] = {
    cmd::kCopy,
    cmd::kCopyEventLine,
    cmd::kSelectAll,
    cmd::kGoLive,
    cmd::kPause,
    cmd::kGoToEnd,
    cmd::kToggleLive,
    cmd::kInspectRecord,
    cmd::kPreviousRecord,
    cmd::kNextRecord,
    cmd::kCopyEventMessage,
    cmd::kCopyEventFields,
    cmd::kCopyEventXml,
    cmd::kCopyEventId,
    cmd::kCopyEventProvider,
    cmd::kToggleEventMonitoring,
    cmd::kEditEventFilter,
    cmd::kShowOnlyProvider,
    cmd::kShowOnlyEventId,
    cmd::kShowOnlyLevel,
    cmd::kClearEventFilter,
    cmd::kRefreshEvents,
    cmd::kEventProperties,
    cmd::kEventHistoryLiveOnly,
    cmd::kEventHistoryLast100,
    cmd::kEventHistoryLast1000,
    cmd::kEventHistoryLast10000,
    cmd::kEventHistoryAll,
    cmd::kExport,
    cmd::kExportEvents,
};

// The levels mask a Show Only Level filter keeps: LogAlways (0) counts as Information (4); a level the
// mask has no bit for keeps every level.
std::uint32_t levelBitsOf(std::uint8_t level) {
  // Each level is one bit: levels 0 and 4 together give 17, level 2 gives 4. The test for 5 comes
  // before the shift, which would be undefined for a level of 32 or more.
  if (level == 0 || level == 4) return (1u << 0) | (1u << 4);
  return level <= 5 ? 1u << level : 0;
}

// Turns a view's row position, which is a running sequence number, into an index among the rows
// held now. With rows 500 to 799 held, position 620 gives 120, while 499 has already left the tab
// and 800 has not arrived. Negative positions stand for no row.
std::optional<std::uint64_t> heldIndexOfPosition(const EventRowsShared& rows, std::int64_t position) {
  if (position < 0) return std::nullopt;
  const auto sequence = static_cast<std::uint64_t>(position);
  if (sequence < rows.firstSequence() || sequence >= rows.nextSequence()) return std::nullopt;
  return sequence - rows.firstSequence();
}

}  // namespace

EventTabsComponent::EventTabsComponent(const FrameServices& services, IEventTabsHost& host)
    : host_(host), strip_(services.strip), status_(services.status), active_(services.activeView) {}

EventTabsComponent::~EventTabsComponent() = default;

void EventTabsComponent::setStatus(const std::u16string& text, bool problem) {
  status_.setStatus(text, problem);
}

Workspace* EventTabsComponent::workspace() const {
  return host_.workspace();
}

ViewState* EventTabsComponent::activeView() const {
  return active_.activeView();
}

// Registers the commands in two parts: the id range from kCopyEventMessage to kExportEvents
// belongs to this component alone, and the remaining ids of kBuiltEventCommands are offered as tab
// commands.
void EventTabsComponent::registerCommands(CommandTable& table) {
  // The window carries them out whenever they arrive; without an event tab they do nothing. The tab's
  // menu sets their items from the selected event; elsewhere the history items show the tab's choice.
  table.add(
      cmd::kCopyEventMessage, cmd::kExportEvents, [this](std::uint16_t id) { eventLogCommand(id); },
      [this](std::uint16_t id) {
        CommandItemState state;
        state.enabled = isEventCommand(id);
        const ViewState* view = activeView();
        const EventLogSession* session =
            view != nullptr && workspace() != nullptr ? workspace()->findEntry(view->documentId) : nullptr;
        // Only the history items carry a check mark. This return also keeps the index into
        // kHistoryCounts below within its three entries.
        if (session == nullptr || id < cmd::kEventHistoryLiveOnly || id > cmd::kEventHistoryAll) return state;
        const EventHistory& history = session->options().history;
        const auto kind = static_cast<EventHistoryKind>(history.kind);
        if (id == cmd::kEventHistoryLiveOnly)
          state.checked = kind == EventHistoryKind::Live;
        else if (id == cmd::kEventHistoryAll)
          state.checked = kind == EventHistoryKind::All;
        else
          state.checked = kind == EventHistoryKind::Last &&
                          history.count == kHistoryCounts[id - cmd::kEventHistoryLiveOnly - 1];
        return state;
      },
      [](std::uint16_t id) { return isEventCommand(id); });
  // The others it shares with the log views: the active event tab carries them out before their owner
  // or the window.
  std::vector<std::uint16_t> shared;
  // The ids inside the range were added above, so only those outside it are collected here and
  // none is registered twice.
  for (const std::uint16_t id : kBuiltEventCommands)
    if (id < cmd::kCopyEventMessage || id > cmd::kExportEvents) shared.push_back(id);
  // The result matters here: false says that the active tab is no event tab or did not take the
  // command.
  table.addTabCommands(
      std::move(shared), [this](std::uint16_t id) { return eventLogCommand(id); }, nullptr);
}

// Runs once a second. It keeps a waiting copy or export moving when no session sends news, so that
// its time limit is noticed, and gets the find steps going again if none is posted.
void EventTabsComponent::onTick() {
  if (pendingEventCopy_.active) copyEvents();
  if (workspace() != nullptr && workspace()->hasEventFinds()) postDeferredUpdate();
}

// Only queues the request, since a restored tab may not have read its rows yet. It is tried when
// the document next reports a change.
void EventTabsComponent::selectRestoredEvent(std::uint32_t documentId, std::uint32_t viewId,
                                             std::uint64_t recordId) {
  pendingEventSelections_.push_back(PendingEventSelection{documentId, viewId, recordId});
}

bool EventTabsComponent::isEventCommand(std::uint32_t id) {
  return std::find(std::begin(kBuiltEventCommands), std::end(kBuiltEventCommands), id) !=
         std::end(kBuiltEventCommands);
}

CEventLogView* EventTabsComponent::findEventLogViewOf(std::uint32_t viewId) const {
  return host_.findEventView(viewId);
}

// A tab counts as an event tab when an event view exists for it, so the answer is also false for
// an active tab that has no view yet.
bool EventTabsComponent::showsActiveTab() const {
  const ViewState* view = active_.activeView();
  return view != nullptr && findEventLogViewOf(view->viewId) != nullptr;
}

// Opens or attaches the source, then refreshes and focuses the window. A failed attach is put into
// the status text here, so callers only need to test the result. Without a workspace it returns an
// error and shows nothing.
Result<std::uint32_t> EventTabsComponent::openEventSourceInTab(const SourceDescriptor& source,
                                                               const OpenOptions& options) {
  if (!workspace()) return makeError(ErrorKind::Unsupported, "workspace");
  auto opened = workspace()->attachSource(source, options);
  if (!opened) {
    setStatus(u"Cannot open " + eventLogSourceTitle(source.eventSource) + u": " + errorText(opened.error()),
              true);
    return opened.error();
  }
  host_.refreshWorkspaceView();
  host_.focusActiveView();
  peers_->inspector.scheduleInspectorRefresh();
  return opened->viewId;
}

// Opens the tab another process or the command line asked for. Parts of the command that are not
// given leave the defaults of the query in place.
void EventTabsComponent::openEventLog(const IpcCommand& command) {
  if (!workspace()) return;
  const auto source = parseEventLogSourceText(command.eventSource);
  if (!source) {
    setStatus(u"Cannot open " + command.eventSource + u": not an event log", true);
    return;
  }
  EventOptions query;
  if (command.eventHistory) {
    // A relative start is fixed against the clock once, at opening. A history text that does not
    // parse keeps the default history.
    if (const auto history = parseEventHistory(*command.eventHistory))
      query.history = resolveEventLogStart(*history, preciseNow());
  }
  if (command.eventLevels) query.filter.levels = *command.eventLevels;
  query.filter.providers = command.eventProviders;
  query.filter.eventIds = command.eventIds.value_or(std::u16string());
  query.filter.text = command.searchText.value_or(std::u16string());
  query.filter.xpath = command.xpath.value_or(std::u16string());
  OpenOptions options;
  options.startPaused = (command.flags & IpcFlag::Paused) != 0;
  // The query is moved into the target here and must not be read afterwards.
  const auto viewId = openEventSourceInTab(eventLogOpenTarget(*source, std::move(query)), options);
  // Monitoring is a property of the session, which exists only after the open. The test of viewId
  // comes first, because findView below is used without a null check and needs the id of a view
  // that was opened.
  if (!viewId || (command.flags & IpcFlag::NoMonitor) == 0) return;
  if (EventLogSession* session = workspace()->findEntry(workspace()->findView(*viewId)->documentId))
    session->setMonitoring(false);
}

// Takes in a session's news and passes it on: repaint, side panes, then whatever was waiting for
// rows or details of the document. The message carries only an id, so the session is looked up
// again and may be gone by now.
void EventTabsComponent::OnEventDocumentChanged(std::uint32_t documentId) {
  if (!workspace() || host_.exiting()) return;
  EventLogSession* session = workspace()->findEntry(documentId);
  if (session == nullptr) return;
  // The poll comes before everything else, because the steps below read the rows and details it
  // has brought up to date.
  const EventLogSession::PollResult news = session->poll();
  if (!news.reset && news.rowsAdded == 0 && news.rowsDropped == 0 && !news.messagesMerged &&
      !news.detailsReady && !news.stateChanged)
    return;
  host_.refreshViewsOfDocument(documentId);
  // New rows alone do not touch the tab strips; only a reset or a change of state does.
  if (news.reset || news.stateChanged) host_.refreshTabStrips();
  const ViewState* active = activeView();
  if (active != nullptr && active->documentId == documentId) {
    strip_.requestStatusStripRefresh();
    // The record pane is not rebuilt for each batch of rows, only when the details arrive or the
    // session changes as a whole.
    if (news.detailsReady || news.reset || news.stateChanged) {
      peers_->panel.refreshRecordPane();
      peers_->inspector.scheduleInspectorRefresh();
    }
  }
  // Not tied to this document: copyEvents itself works out which tab the waiting copy or export
  // belongs to.
  if (pendingEventCopy_.active) copyEvents();
  // A part copy waits for the details of one event, so only this document's details, or a reset
  // that ends the wait, are of interest.
  if (pendingPartCopy_.active && pendingPartCopy_.documentId == documentId &&
      (news.detailsReady || news.reset))
    finishPendingPartCopy(*session);
  if (workspace()->hasEventFinds()) postDeferredUpdate();
  if (!pendingEventSelections_.empty()) applyPendingEventSelections(documentId);
  if (!pendingEventGoTo_.active || pendingEventGoTo_.documentId != documentId) return;
  const EventRowsShared& rows = *session->rows();
  const auto index = findEventRow(rows, pendingEventGoTo_.recordId);
  // The jump is made only while the tab is active. If the event is found while another tab is in
  // front, the request stays and is tried again at later news.
  if (index && active != nullptr && active->documentId == documentId) {
    pendingEventGoTo_.active = false;
    // The view counts in sequence numbers, not in held indices: with 500 as the first one, index
    // 20 is row 520.
    if (CEventLogView* view = findEventLogViewOf(active->viewId))
      view->goToRow(rows.firstSequence() + *index);
    return;
  }
  // While the log is opening or its history is loading, the event may still come, so the request
  // waits. After that a missing event is reported and the request ends.
  if (!index && session->state() != EventLogState::Opening &&
      session->state() != EventLogState::LoadingHistory) {
    pendingEventGoTo_.active = false;
    setStatus(format(u"Event record {} is not among the events read into {}", pendingEventGoTo_.recordId,
                     eventChannelDisplayName(session->source())),
              true);
  }
}

// Tries the queued selections of one document. The predicate returns true for a request that is
// finished, whether carried out or hopeless, and erase_if removes it.
void EventTabsComponent::applyPendingEventSelections(std::uint32_t documentId) {
  const EventLogSession* session = workspace()->findEntry(documentId);
  std::erase_if(pendingEventSelections_, [&](const PendingEventSelection& pending) {
    // Requests of other documents stay queued until their own news arrives.
    if (pending.documentId != documentId) return false;
    ViewState* view = workspace()->findView(pending.viewId);
    // The tab or its document has closed, so nobody is left to select the event for.
    if (view == nullptr || session == nullptr) return true;
    const EventRowsShared& rows = *session->rows();
    const auto index = findEventRow(rows, pending.recordId);
    if (!index)
      return session->state() != EventLogState::Opening && session->state() != EventLogState::LoadingHistory;
    const std::uint64_t position = rows.firstSequence() + *index;
    // A tab with a view is moved through the view, which looks after its own state.
    if (CEventLogView* shown = findEventLogViewOf(pending.viewId)) {
      shown->goToRow(position);
    } else {
      // A tab without a view gets its state written directly: paused over the rows held now, from
      // the first to just before the next one, with caret, anchor and top row on the event. The
      // generation is stored along with them to tell which rows the positions were taken from.
      view->paused = FollowState::Paused;
      view->pausePoint = rows.nextSequence();
      view->eventPauseFirst = rows.firstSequence();
      view->eventGeneration = session->generation();
      // The caret is a sequence number as well, which is why the position and not the index is
      // stored.
      view->selectedRow = static_cast<std::int64_t>(position);
      view->eventAnchor = view->selectedRow;
      view->eventTop = position;
    }
    return true;
  });
}

// Describes the event under the caret of the active tab, which is the newest row when the caret is
// unset or its row has left. It is more than a getter: it asks the session for the event's
// details, so a first call usually returns with reading set and later calls find the details. With
// no rows, valid stays false.
EventTabsComponent::SelectedEvent EventTabsComponent::selectedEvent() {
  SelectedEvent selected;
  const ViewState* view = activeView();
  EventLogSession* session = view != nullptr ? workspace()->findEntry(view->documentId) : nullptr;
  if (session == nullptr) return selected;
  const EventRowsShared& rows = *session->rows();
  // The fallback to count - 1 below needs at least one row; at zero it would wrap around.
  if (rows.count() == 0) return selected;
  // The window thread is the rows' only writer: it reads them without the lock.
  const std::uint64_t caret = heldIndexOfPosition(rows, view->selectedRow).value_or(rows.count() - 1);
  // An anchor that is unset or no longer held counts as none, and the selection is the caret
  // alone.
  const auto anchor = heldIndexOfPosition(rows, view->eventAnchor);
  selected.valid = true;
  selected.documentId = view->documentId;
  selected.row = rows.row(caret);
  selected.provider = std::u16string(session->providerName(selected.row));
  // Both ends count: caret 7 and anchor 4 make four rows. The smaller index is taken from the
  // larger, since the difference is unsigned.
  selected.selectedCount = anchor ? (caret > *anchor ? caret - *anchor : *anchor - caret) + 1 : 1;
  // A marker row has no details to ask for; its message is read from the row.
  if (!selected.row.isEvent()) return selected;
  const std::uint64_t recordId = selected.row.recordId;
  // The pane, the Inspector and the menu all come through here, so the last event asked for is
  // remembered and the request goes out once. Going from one event to another and back asks again.
  if (eventDetailsAsked_ != std::make_pair(view->documentId, recordId)) {
    eventDetailsAsked_ = {view->documentId, recordId};
    session->requestDetails(recordId);
  }
  // The session may still hold the details of the event selected before; comparing record ids
  // keeps its text from being shown under this one.
  const bool mine = session->details() && session->details()->recordId == recordId;
  selected.reading = session->detailsPending() && !mine;
  if (mine) {
    selected.details = session->details();
    const EventDetails& details = *selected.details;
    // True when the publisher's message is missing or empty. The text is then the row's own
    // message, and the copy names it as event data.
    selected.messageInfo = !(details.hasMessage && !details.message.empty());
    selected.text = selected.messageInfo ? selected.row.message : details.message;
  } else if (!selected.reading && !session->detailsError().empty()) {
    // The reading has ended without details for this event, so the error takes the place of the
    // text.
    selected.text = session->detailsError();
  } else {
    // While the details are being read, the row's message stands in.
    selected.text = selected.row.message;
  }
  return selected;
}

// Words the selected event for the record pane, in three forms: nothing selected, a marker row,
// and an event. It goes through selectedEvent and so also starts the reading of the details.
EventTabsComponent::EventPaneText EventTabsComponent::eventDetailsText() {
  EventPaneText pane;
  const SelectedEvent selected = selectedEvent();
  const ViewState* view = activeView();
  const EventLogSession* session = view != nullptr ? workspace()->findEntry(view->documentId) : nullptr;
  if (!selected.valid || session == nullptr) {
    pane.heading = u"Event";
    pane.body = u"No event selected - the selected event appears here.";
    return pane;
  }
  const std::u16string logName = eventChannelDisplayName(session->source());
  const std::u16string time = formatLocalTimestamp(selected.row.timeCreated);
  // A marker has no level, provider or event id, so its heading names the log and the line below
  // holds only log and time.
  if (!selected.row.isEvent()) {
    pane.heading = u"Event log";
    pane.subheading = logName + u"  \u00b7  " + time;
    pane.body = selected.row.message;
    return pane;
  }
  pane.heading = u"Event \u2014 " + eventLevelText(selected.row.level);
  pane.subheading =
      format(u"{}  \u00b7  record {}  \u00b7  {}  \u00b7  {}  \u00b7  ID {}", logName,
             formatThousands(selected.row.recordId), time, selected.provider, selected.row.eventId);
  if (selected.selectedCount > 1)
    pane.subheading += format(u"  \u00b7  {} selected", formatThousands(selected.selectedCount));
  // The row's short message is at hand during the reading, but the pane shows the notice instead;
  // the text follows when the details arrive and the pane is refreshed.
  pane.body = selected.reading ? std::u16string(u"Reading the event\u2026") : selected.text;
  return pane;
}

// Works for any tab by its id, not just the active one, and is empty for a tab that is no event
// log.
std::u16string EventTabsComponent::eventTabTooltip(std::uint32_t viewId) const {
  const ViewState* view = workspace() ? workspace()->findView(viewId) : nullptr;
  const EventLogSession* session = view != nullptr ? workspace()->findEntry(view->documentId) : nullptr;
  if (session == nullptr) return {};
  std::u16string text = eventLogSourceTitle(session->source()) + u"\n" + eventComputerName(session->source());
  text += format(u"\n{}  \u00b7  {} events", liveStateText(static_cast<int>(session->state())),
                 formatThousands(session->rows()->count()));
  if (!session->options().filter.isEmpty())
    text += u"\nFilter: " + describeEventFilter(session->options().filter);
  return text;
}

// Shows the context menu and sends the chosen command through the window's normal dispatch. The
// selection is that of the active tab while the other facts come from viewId, so the tab must
// already be active when the menu opens.
void EventTabsComponent::eventLogMenu(std::uint32_t viewId, QPoint screen) {
  const ViewState* view = workspace() ? workspace()->findView(viewId) : nullptr;
  EventLogSession* session = view != nullptr ? workspace()->findEntry(view->documentId) : nullptr;
  if (session == nullptr) return;
  const SelectedEvent selected = selectedEvent();
  EventMenuFacts facts;
  facts.rowsHeld = session->rows()->count() != 0;
  // selectedCount means nothing without rows, hence the explicit zero.
  facts.selectedRows = facts.rowsHeld ? selected.selectedCount : 0;
  facts.eventSelected = selected.valid && selected.row.isEvent();
  facts.detailsReady = selected.details.has_value();
  facts.detailsReading = selected.reading;
  facts.provider = selected.provider;
  facts.eventId = selected.row.eventId;
  facts.level = selected.row.level;
  facts.hasFilter = !session->options().filter.isEmpty();
  facts.paused = view->paused == FollowState::Paused;
  facts.liveChannel = !session->isSavedLog();
  facts.monitoring = session->options().monitoring;
  facts.history = session->options().history;
  facts.available = [](std::uint32_t id) { return isEventCommand(id); };
  QMenu menu(host_.dialogParent());
  buildEventLogMenu(menu, facts);
  // The menu runs its own event loop, during which the tab may close, so view and session must not
  // be used after this call. A dismissed menu gives no action, and an id of 0 is no command.
  if (const QAction* chosen = menu.exec(screen))
    if (const std::uint32_t id = commandIdOf(chosen)) host_.dispatchCommand(static_cast<std::uint16_t>(id));
}

// Copies one part of the selected event. Id, provider and line come from the row and are copied at
// once; message, fields and XML need the details and may have to wait for them.
void EventTabsComponent::copyEventPart(std::uint16_t id) {
  const SelectedEvent selected = selectedEvent();
  if (!selected.valid) return;
  const auto copyValue = [](const std::u16string& text, std::u16string_view what, bool quote) {
    ui::copyTextToClipboard(text, what, quote, false);
  };
  switch (id) {
    case cmd::kCopyEventId:
      // A marker row has no event id, so the command does nothing there.
      if (selected.row.isEvent()) copyValue(format(u"{}", selected.row.eventId), u"the event ID", true);
      return;
    case cmd::kCopyEventProvider:
      if (selected.row.isEvent()) copyValue(selected.provider, u"the provider", true);
      return;
    case cmd::kCopyEventLine: {
      std::u16string line;
      appendEventCopyText(line, selected.row, selected.provider);
      return copyValue(line, u"the event", false);
    }
    default:
      break;
  }
  if (!selected.details) {
    if (selected.reading) {
      // The command is remembered with its document and record. finishPendingPartCopy calls this
      // method again once the details are in; a newer request replaces one that still waits.
      pendingPartCopy_ = {true, selected.documentId, selected.row.recordId, id};
      setStatus(u"Reading the event - it is copied once read", false);
    } else {
      // With no reading under way, the text holds the session's error if there is one.
      setStatus(u"Cannot read the event: " + selected.text, true);
    }
    return;
  }
  if (id == cmd::kCopyEventXml) return copyValue(selected.details->xml, u"the event XML", false);
  if (id == cmd::kCopyEventFields) return copyValue(selectedEventFieldsText(), u"the event fields", false);
  // What is left is the message command. An empty text is reported, so that the clipboard keeps
  // what it had.
  if (selected.text.empty()) return setStatus(u"This event has no message", true);
  copyValue(selected.text, selected.messageInfo ? u"the event data (no message text)" : u"the message",
            false);
}

// Ends the wait of a part copy. If the details are not there and the session is still reading, the
// request stays for the next news.
void EventTabsComponent::finishPendingPartCopy(const EventLogSession& session) {
  // A copy is taken because the member is cleared below and may be set anew by copyEventPart while
  // its values are still needed.
  const PendingPartCopy pending = pendingPartCopy_;
  const bool read = session.details() && session.details()->recordId == pending.recordId;
  if (!read && session.detailsPending()) return;
  // Cleared before the copy is tried: copyEventPart may begin a new wait, which clearing
  // afterwards would wipe out.
  pendingPartCopy_.active = false;
  // Still the event chosen: the copy goes as asked; a selection moved on meanwhile copies nothing.
  const SelectedEvent selected = selectedEvent();
  if (selected.valid && selected.documentId == pending.documentId &&
      selected.row.recordId == pending.recordId)
    copyEventPart(pending.command);
}

// Opens the source of a search result and goes to the event with the given record id. If the event
// is not among the rows yet, the jump is left to OnEventDocumentChanged.
void EventTabsComponent::openEventSource(std::u16string_view sourceUri, std::uint64_t recordId) {
  if (!workspace() || sourceUri.empty()) return;
  const auto source = parseEventLogSourceText(sourceUri);
  if (!source) {
    setStatus(u"Cannot open the event's source: " + std::u16string(sourceUri), true);
    return;
  }
  // Asked before the open, since afterwards the source is found in any case and an old tab could
  // not be told from a new one.
  const bool existed = workspace()->findEventSource(*source).has_value();
  SourceDescriptor descriptor;
  descriptor.kind = qv::DocumentKind::EventLog;
  descriptor.eventSource = *source;
  if (!openEventSourceInTab(descriptor, OpenOptions{})) return;
  const ViewState* active = activeView();
  EventLogSession* session = active != nullptr ? workspace()->findEntry(active->documentId) : nullptr;
  // The rest works on the active tab, so it first makes sure that this tab really shows the source
  // asked for.
  if (session == nullptr || !sameEventLogSource(session->source(), *source)) return;
  const EventRowsShared& rows = *session->rows();
  if (const auto index = findEventRow(rows, recordId)) {
    if (CEventLogView* view = findEventLogViewOf(active->viewId))
      view->goToRow(rows.firstSequence() + *index);
    return;
  }
  const std::u16string name = eventChannelDisplayName(session->source());
  // Only a tab that was there before and has finished reading can be said to lack the event. A new
  // tab, or one still loading, gets the chance to read it.
  if (existed && session->state() != EventLogState::Opening &&
      session->state() != EventLogState::LoadingHistory) {
    setStatus(format(u"Event record {} is no longer in the {} tab (it left the tab, or the filter changed)",
                     recordId, name),
              true);
    return;
  }
  // There is one such request at a time; a later one replaces it, also for another tab.
  pendingEventGoTo_ = PendingEventGoTo{true, active->documentId, recordId};
  setStatus(u"Reading " + name + u" - the event is selected when it is read", false);
}

// Null when the active tab is not an event log, which is how the commands recognise that they are
// not meant.
EventLogSession* EventTabsComponent::activeEventLogDocument() const {
  const ViewState* active = activeView();
  return active != nullptr ? workspace()->findEntry(active->documentId) : nullptr;
}

CEventLogView* EventTabsComponent::activeEventLogView() const {
  const ViewState* active = activeView();
  return active != nullptr ? findEventLogViewOf(active->viewId) : nullptr;
}

// With follow false this is Pause, with true it is Go Live; the strips are refreshed in both
// cases, even without a view.
void EventTabsComponent::setEventLogFollowing(bool follow) {
  if (CEventLogView* view = activeEventLogView()) view->goToEnd(follow);
  host_.refreshTabStrips();
  strip_.updateStatusStrip();
}

// Carries out a command for the active event tab. True means taken, not that something happened:
// stepping without a view or monitoring a saved log returns true as well. False lets another owner
// have the command.
bool EventTabsComponent::eventLogCommand(std::uint16_t id) {
  const ViewState* active = activeView();
  EventLogSession* session = activeEventLogDocument();
  // This check also covers active: a session was found through it, so it is not null below.
  if (session == nullptr || !isEventCommand(id)) return false;
  CEventLogView* view = activeEventLogView();
  const bool paused = active->paused == FollowState::Paused;
  // A copy, so the Show Only commands can change it freely; the session learns of it only through
  // setFilter.
  EventFilter filter = session->options().filter;
  switch (id) {
    case cmd::kCopy:
    case cmd::kSelectAll:
      // A focused tool view takes them first, as in a file tab.
      if (peers_->panelCopy.copyOrSelectAllInPanel(id == cmd::kSelectAll)) return true;
      if (id == cmd::kCopy) {
        startEventCopy();
      } else if (view != nullptr) {
        view->selectAll();
      }
      return true;
    case cmd::kGoLive:
    case cmd::kGoToEnd:
    case cmd::kPause:
    case cmd::kToggleLive:
      // Pause stops following, Go Live and Go To End start it, and Toggle follows exactly when the
      // tab is paused now.
      setEventLogFollowing(id == cmd::kPause ? false : id == cmd::kToggleLive ? paused : true);
      return true;
    case cmd::kInspectRecord:
      // The panel's own answer is passed on, so a refusal leaves the command to others.
      return peers_->panel.dispatchPanelCommand(id);
    case cmd::kPreviousRecord:
    case cmd::kNextRecord:
      // An event is a record: the view steps its selection as its own arrow keys do.
      if (view != nullptr) {
        // sendEvent delivers at once, so the key event may live on the stack.
        QKeyEvent step(QEvent::KeyPress, id == cmd::kNextRecord ? Qt::Key_Down : Qt::Key_Up, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &step);
      }
      return true;
    case cmd::kEventProperties:
      eventLogProperties();
      return true;
    case cmd::kExport:
    case cmd::kExportEvents:
      startEventExport();
      return true;
    case cmd::kCopyEventMessage:
    case cmd::kCopyEventLine:
    case cmd::kCopyEventFields:
    case cmd::kCopyEventXml:
    case cmd::kCopyEventId:
    case cmd::kCopyEventProvider:
      copyEventPart(id);
      return true;
    case cmd::kToggleEventMonitoring: {
      if (session->isSavedLog()) return true;
      const bool on = !session->options().monitoring;
      session->setMonitoring(on);
      const std::u16string name = eventChannelDisplayName(session->source());
      setStatus(on ? u"Monitoring " + name + u" again - from the last event shown"
                   : u"Stopped monitoring " + name + u" - the rows stay",
                false);
      return true;
    }
    case cmd::kShowOnlyProvider:
    case cmd::kShowOnlyEventId:
    case cmd::kShowOnlyLevel: {
      const SelectedEvent selected = selectedEvent();
      // The filter is left alone until the event's details are read, and for marker rows.
      if (!selected.valid || !selected.row.isEvent() || !selected.details) return true;
      // Only the text condition is dropped; the others stay and add up. Provider first and level
      // afterwards keeps the events that meet both.
      filter.text.clear();
      if (id == cmd::kShowOnlyProvider) filter.providers = {selected.provider};
      if (id == cmd::kShowOnlyEventId) filter.eventIds = format(u"{}", selected.row.eventId);
      if (id == cmd::kShowOnlyLevel) filter.levels = levelBitsOf(selected.row.level);
      session->setFilter(filter);
      setStatus(u"Filter: " + describeEventFilter(filter), false);
      return true;
    }
    case cmd::kEditEventFilter:
      editEventFilter(session->source());
      return true;
    case cmd::kClearEventFilter:
      session->setFilter(EventFilter{});
      setStatus(u"Filter cleared - all events", false);
      return true;
    case cmd::kRefreshEvents:
      session->restart();
      return true;
    default:
      break;
  }
  // Only the five history ids get this far. A command added to kBuiltEventCommands needs its own
  // case above, or it ends here as a history choice and indexes kHistoryCounts out of range.
  EventHistory history;
  if (id == cmd::kEventHistoryLiveOnly) {
    history.kind = static_cast<std::uint8_t>(EventHistoryKind::Live);
  } else if (id == cmd::kEventHistoryAll) {
    history.kind = static_cast<std::uint8_t>(EventHistoryKind::All);
  } else {
    history.kind = static_cast<std::uint8_t>(EventHistoryKind::Last);
    history.count = kHistoryCounts[id - cmd::kEventHistoryLiveOnly - 1];
  }
  // Choosing the history already in force leaves the session untouched.
  if (!(history == session->options().history)) session->setHistory(history);
  return true;
}

// The handlers capture this, so the component must live as long as the events can fire. The
// message value is 64 bits wide and carries a document id, which is narrowed back here.
void EventTabsComponent::subscribe(FrameEvents& events) {
  events.messages.subscribe(FrameMessage::EventLogChanged, [this](std::uint64_t documentId) {
    OnEventDocumentChanged(static_cast<std::uint32_t>(documentId));
  });
  events.messages.subscribe(FrameMessage::EventFindStep, [this](std::uint64_t) { OnEventFindStep(); });
  events.secondTicked.subscribe([this] { onTick(); });
}

// The one component stands behind all of these interfaces, so peers that take different ones share
// its state.
void EventTabsComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IEventFilterEdit>(*this);
  peers.offer<IEventSourceOpening>(*this);
  peers.offer<IEventSourceTabs>(*this);
  peers.offer<IEventTabs>(*this);
  peers.offer<IEventTabWindow>(*this);
  peers.offer<ITabFacts>(*this);
  peers.offer<ISelectedEvent>(*this);
  peers.offer<IRestoredEvents>(*this);
  peers.offer<IHelpTab>(*this);
}

// Fills peers_, which the session news, the find steps and the command handlers use without a
// check; none of them may run before this call.
void EventTabsComponent::takePeers(const PeerDirectory& peers) {
  peers_.take({.panel = peers.take<IPanelCommands>(),
               .panelCopy = peers.take<IPanelCopy>(),
               .inspector = peers.take<IInspectorRefresh>(),
               .findStatus = peers.take<IEventFindStatus>()});
}

}  // namespace qv::app
