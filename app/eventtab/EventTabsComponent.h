#pragma once
// Event-log tabs in one window: the news of their sessions, opening them, their context menu and
// commands, the selected event as text, record and Inspector content, Copy and Export of their rows,
// their find steps and the filter dialog. The window makes it with what it needs of the window and
// routes its messages, its tick and its commands to it.

#include <QPoint>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/eventtab/IEventSourceOpening.h"
#include "app/eventtab/IEventTabWindow.h"
#include "app/eventtab/IEventTabs.h"
#include "app/eventtab/ISelectedEvent.h"
#include "app/fileopening/IEventSourceTabs.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/framehost/peers/ITabFacts.h"
#include "app/help/IHelpTab.h"
#include "app/session/IRestoredEvents.h"
#include "app/status/IEventFilterEdit.h"
#include "core/base/Result.h"
#include "eventlog/channel/EventMessage.h"
#include "eventlog/channel/EventRow.h"
#include "eventlog/export/PendingEventCopy.h"
#include "eventlog/filter/EventFilter.h"
#include "search/matchers/SearchQuery.h"
#include "sources/descriptor/EventLogSource.h"
#include "workspace/open/OpenOptions.h"
#include "workspace/viewstate/ViewTransferDescriptor.h"

namespace qv {
class EventLogSession;
struct CurrentRecord;
struct ViewState;
class Workspace;
struct InspectorModel;
struct IpcCommand;
}  // namespace qv

namespace qv::app {

struct FrameServices;

class CEventLogView;
class CommandTable;
class IActiveViewSource;
class IEventFindStatus;
class IEventTabsHost;
class IInspectorRefresh;
class IPanelCommands;
class IPanelCopy;
class IStatusSink;
class IStatusStrip;

class EventTabsComponent : public IFrameComponent,
                           public IEventTabs,
                           public IEventTabWindow,
                           public ITabFacts,
                           public ISelectedEvent,
                           public IHelpTab,
                           public IEventFilterEdit,
                           public IEventSourceOpening,
                           public IEventSourceTabs,
                           public IRestoredEvents {
 public:
  EventTabsComponent(const FrameServices& services, IEventTabsHost& host);
  ~EventTabsComponent();
  EventTabsComponent(const EventTabsComponent&) = delete;
  EventTabsComponent& operator=(const EventTabsComponent&) = delete;
  // The interfaces it implements, offered to its peers and the window.
  void offerPeers(PeerDirectory& peers) override;

  // The peers the window makes after it: the tool panel whose Record pane shows the selected event and
  // which takes the commands of its menus, the copy that gives a focused tool view Copy first, the
  // Inspector that follows the active tab and the find bar that shows a find's state.
  struct Peers {
    IPanelCommands& panel;
    IPanelCopy& panelCopy;
    IInspectorRefresh& inspector;
    IEventFindStatus& findStatus;
  };
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }

  // The commands only an event tab has (cmd::kCopyEventMessage-cmd::kExportEvents). Copy, Select All, the
  // follow commands, the record steps and Export are the window's too: an event tab in front carries
  // them out before their owner or the window.
  void registerCommands(CommandTable& table) override;
  // Timer 1: a copy or export waiting for messages goes on, and a find waiting for them goes on
  // without them once its wait is over.
  void onTick();

  // The messages posted for its work (FrameEvents::messages).
  void subscribe(FrameEvents& events) override;
  // WM_APP + 14: the session of that event-log document published news; it is polled here.
  void OnEventDocumentChanged(std::uint32_t documentId);
  // Opens an event-log source in a tab of the active pane (or the options' pane), or shows its open
  // tab; with `reapplyEventQuery` an open document of the source takes the descriptor's filter and
  // history. Gives the view id; a failure is also shown in the status text.
  Result<std::uint32_t> openEventSourceInTab(const SourceDescriptor& source,
                                             const OpenOptions& options) override;
  // An event log another process asked this window to open, with its history, filter and follow state.
  void openEventLog(const IpcCommand& command) override;
  // True when the active tab is an event tab.
  bool showsActiveTab() const override;
  std::u16string_view helpTabTopic() const override { return u"windows-event-log"; }
  void eventLogMenu(std::uint32_t viewId, QPoint screen) override;
  std::optional<RecordTime> selectedEventTime() override;
  EventRecordDetails selectedEventDetails() override;
  // (EventTabInspector.cpp) The Inspector's content for the active event tab; nothing when the active
  // tab is no event tab.
  std::optional<InspectorModel> eventTabInspectorModel() override;
  // (EventLogProperties.cpp) Properties of the active event tab's channel or saved log, in a message box.
  void eventLogProperties();
  // An event tab's tooltip: its source, computer, state, count and filter. Its marker and its tab button
  // say nothing.
  std::uint8_t tabMarkerOf(std::uint32_t /*viewId*/) const override { return 0; }
  std::u16string tabTooltipOf(std::uint32_t viewId) const override { return eventTabTooltip(viewId); }
  bool showOwnTabMenu(std::uint32_t /*viewId*/, QPoint /*screen*/) override { return false; }
  // Opens the tab of a search result's event source and selects the record there, now or once read.
  void openEventSource(std::u16string_view sourceUri, std::uint64_t recordId) override;
  // The commands of the active event tab; false when the active tab is no event tab or the id is not one.
  bool eventLogCommand(std::uint16_t id) override;
  // The event-log document of the active tab and the view that shows it, or null.
  EventLogSession* activeEventLogDocument() const;
  CEventLogView* activeEventLogView() const;
  // Go Live (true) or Pause (false) of the active event-log tab.
  void setEventLogFollowing(bool follow);
  static bool isEventCommand(std::uint32_t id);
  // Restored event tabs select their saved record once their document has read it.
  void selectRestoredEvent(std::uint32_t documentId, std::uint32_t viewId, std::uint64_t recordId) override;
  void applyPendingEventSelections(std::uint32_t documentId);
  // (EventCopy.cpp) Copy (cmd::kCopy) of the active event tab's selected rows: their messages are asked for
  // first and waited on for at most 15 s; copyEvents continues it on WM_APP + 14 and the tick.
  void startEventCopy();
  void copyEvents();
  // (EventExport.cpp) Export Events (cmd::kExport, cmd::kExportEvents) of the active event tab: every row
  // held, once their messages are in (at most 120 s); runEventExport hands the tab's table to the export.
  void startEventExport();
  void runEventExport(std::uint32_t viewId);
  // (EventFind.cpp) The find of an event tab: starts it for the view and posts the first step
  // (WM_APP + 15), on which every pending event find takes one bounded step; a find that found its event
  // moves the tab's event view to it.
  void runEventFind(std::uint32_t viewId, const FindSettings& query, SearchDirection direction) override;
  void OnEventFindStep();
  // Posts one WM_APP + 15 unless one is posted already.
  void postDeferredUpdate();
  // (EventFilterEdit.cpp) The filter dialog for the source; its tab takes a changed filter, or a new tab
  // opens with it when none shows the source.
  void editEventFilter(const EventLogSource& source) override;

 private:
  // The event view that shows the view state, or null.
  CEventLogView* findEventLogViewOf(std::uint32_t viewId) const;
  // The selected event of the active event tab: the caret row, or the newest row while LIVE.
  struct SelectedEvent {
    bool valid = false;
    std::uint32_t documentId = 0;
    EventRow row;
    std::u16string provider;
    std::uint64_t selectedCount = 0;
    bool reading = false;      // its details are being read
    std::u16string text;       // the message, or the error that stopped the reading
    bool messageInfo = false;  // the message is the event's data: the publisher gave none
    std::optional<EventDetails> details;
  };
  SelectedEvent selectedEvent();
  void copyEventPart(std::uint16_t id);
  struct EventPaneText {
    std::u16string heading;
    std::u16string subheading;
    std::u16string body;
  };
  EventPaneText eventDetailsText();
  // (SelectedEventRecord.cpp) The selected event's details as a record (indented XML and fields); null
  // while they are read.
  std::shared_ptr<const CurrentRecord> selectedEventRecord();
  // Copy Fields: one line per field, indented by its depth, name and value separated by a tab.
  std::u16string selectedEventFieldsText();
  std::u16string eventTabTooltip(std::uint32_t viewId) const;
  void setStatus(const std::u16string& text, bool problem);
  Workspace* workspace() const;
  ViewState* activeView() const;

  IEventTabsHost& host_;
  LaterPeers<Peers> peers_;
  IStatusStrip& strip_;
  IStatusSink& status_;
  IActiveViewSource& active_;

  // The one go-to-record waiting for its tab to read the record, the restored tabs' saved selections,
  // and the details last asked for (document, record) so that a failure is not asked again.
  struct PendingEventGoTo {
    bool active = false;
    std::uint32_t documentId = 0;
    std::uint64_t recordId = 0;
  };
  PendingEventGoTo pendingEventGoTo_;
  bool eventFindStepPosted_ = false;
  struct PendingEventSelection {
    std::uint32_t documentId = 0;
    std::uint32_t viewId = 0;
    std::uint64_t recordId = 0;
  };
  std::vector<PendingEventSelection> pendingEventSelections_;
  std::pair<std::uint32_t, std::uint64_t> eventDetailsAsked_{0, 0};
  using EventRecordKey = std::tuple<std::uint32_t, std::uint32_t, std::uint64_t, std::uint64_t>;
  EventRecordKey eventRecordKey_{0, 0, 0, 0};
  std::shared_ptr<const CurrentRecord> eventRecord_;
  // The one copy of event rows waiting for their messages.
  PendingEventCopy pendingEventCopy_;
  // Copy Message, Fields or XML chosen while the event was still being read: done once it is.
  struct PendingPartCopy {
    bool active = false;
    std::uint32_t documentId = 0;
    std::uint64_t recordId = 0;
    std::uint16_t command = 0;
  };
  PendingPartCopy pendingPartCopy_;
  void finishPendingPartCopy(const EventLogSession& session);
};

}  // namespace qv::app
