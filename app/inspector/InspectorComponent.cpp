// The side panels and the Inspector: the panels' settings applied to the shell layout, their View
// commands, and the Inspector following the active tab with its links and menus.

#include "app/inspector/InspectorComponent.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/PanelCollapse.h"
#include "app/inspector/IBackgroundWatches.h"
#include "app/inspector/IWatchedAlerts.h"

#include <QMenu>

#include <algorithm>
#include <memory>

#include "app/commands/CommandIds.h"
#include "app/eventtab/IEventTabs.h"
#include "app/fieldactions/IFieldMenus.h"
#include "app/filecommands/FileProperties.h"
#include "app/formats/IDocumentFormats.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/FrameServices.h"
#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/inspector/IInspectedSeries.h"
#include "app/inspector/IInspectorHost.h"
#include "app/livesources/ISourceWatches.h"
#include "app/menus/MainMenu.h"
#include "app/shell/CShellLayout.h"
#include "app/status/StatusFieldClicks.h"
#include "app/tabfacts/FileTabFacts.h"
#include "app/views/inspector/CInspectorPanel.h"
#include "app/views/inspector/CInspectorView.h"
#include "app/views/state/FieldMark.h"
#include "core/time/TimeValue.h"
#include "documents/inspector/FileInspector.h"
#include "documents/session/DocumentSession.h"
#include "formats/custom/CustomFormatStore.h"
#include "sources/file/PathHelpers.h"
#include "sources/gate/AsyncReadGate.h"
#include "sources/text/TextEncoding.h"
#include "sources/watch/TailMonitor.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "workspace/model/ViewState.h"

namespace qv::app {
namespace {

// Spaces out Inspector refreshes: scheduleInspectorRefresh starts one timer of this length, and
// requests that arrive while it runs are absorbed by it. Changes at 0, 60 and 140 ms therefore
// give a single refresh at about 150 ms, which reads the state as it is then.
// refreshActiveViewState bypasses the delay for changes that must show at once.
constexpr std::int64_t kInspectorRefreshDelayMs = 150;

// The Inspector's actions that run a command; the others open menus of their own (onInspectorAction).
std::optional<CommandId> inspectorActionCommand(InspectorAction action) {
  switch (action) {
    case InspectorAction::ExplainFormatResolution:
      return cmd::kExplainFormatResolution;
    case InspectorAction::EditLocalConfiguration:
      return cmd::kEditLocalConfiguration;
    case InspectorAction::PauseOrGoLive:
      return cmd::kToggleLive;
    case InspectorAction::BuildFullLineIndex:
      return cmd::kBuildFullLineIndex;
    case InspectorAction::AddAlert:
      return cmd::kAddAlert;
    case InspectorAction::BackgroundMonitoring:
      return cmd::kMonitorInBackground;
    case InspectorAction::GoToLineOrOffset:
      return cmd::kGoToLine;
    case InspectorAction::RevealInExplorer:
      return cmd::kRevealInExplorer;
    case InspectorAction::InspectRecord:
      return cmd::kRecordView;
    case InspectorAction::GoToTime:
      return cmd::kGoToTime;
    case InspectorAction::ReadFileTimes:
      return cmd::kReadFileTimes;
    default:
      // No command: onInspectorAction then dispatches nothing and just refreshes.
      return std::nullopt;
  }
}

// Copies the fields the Inspector model needs, except the parsed record, which stays a pointer
// into `current`. The caller must keep `current` alive for as long as the result is used.
InspectorRecord inspectorRecordOf(const CurrentRecord& current) {
  InspectorRecord record;
  record.ok = current.ok;
  record.error = current.error;
  record.start = current.record.start;
  record.end = current.record.end;
  record.text = current.record.text;
  record.byteOffsets = current.record.byteOffsets;
  record.lineCount = current.record.lineCount;
  record.lineNumber = current.lineNumber;
  record.lineNumberKnown = current.lineNumberKnown;
  record.truncated = current.record.truncated;
  // Null tells the model builder that the record has no parsed form, so a stale or default parse
  // is not passed on as a real one.
  record.parsed = current.isParsed ? &current.parsed : nullptr;
  record.time = current.time;
  return record;
}

}  // namespace

InspectorComponent::InspectorComponent(const FrameServices& services, IInspectorHost& host,
                                       IDocumentFormats& formats, const ISourceWatches& watches,
                                       IEventTabs& eventTabs, IToolViews& toolViews)
    : host_(host),
      formats_(formats),
      watches_(watches),
      eventTabs_(eventTabs),
      active_(services.activeView),
      settings_(services.settings),
      toolViews_(toolViews) {}

// The state callbacks read the settings each time they are asked, so the menu marks stay right
// whichever route changed the panel: a command, a panel button or focusInspector.
void InspectorComponent::registerCommands(CommandTable& table) {
  const auto always = [](std::uint16_t) { return true; };
  table.add(
      cmd::kInspector, [this](std::uint16_t) { togglePanel(true); },
      [this](std::uint16_t) {
        return CommandItemState{true, settings_.settings().window.inspector};
      },
      always);
  table.add(
      cmd::kCollapseInspector, [this](std::uint16_t id) { onSidePanelCommand(id); },
      [this](std::uint16_t) {
        const Settings::Window& window = settings_.settings().window;
        // Marked as collapsed only while the panel is shown; the collapsed flag can stay set under
        // a hidden panel.
        return CommandItemState{true, window.inspector && window.inspectorCollapsed};
      },
      always);
  table.add(
      cmd::kFocusInspector, [this](std::uint16_t) { focusInspector(); },
      [](std::uint16_t) { return CommandItemState{}; }, always);
}

// Needs the peers already taken, since the field menus are wired here. The callbacks capture this
// component, so it has to outlive the view's use of them.
QWidget* InspectorComponent::createSidePanel(QWidget* commandTarget) {
  inspectorPanel_ = new CInspectorPanel(commandTarget);
  // The panel's buttons and the view's commands come back as the frame's commands.
  inspectorPanel_->commandTarget = commandTarget;
  CInspectorView& view = *inspectorPanel_->view();
  view.commandTarget = commandTarget;
  view.onAction = [this](InspectorAction action, QPoint screen) { onInspectorAction(action, screen); };
  view.copyText = [](const std::u16string& text, std::u16string_view words) {
    ui::copyTextToClipboard(text, words, true, false);
  };
  view.commandAvailable = [this](int command) {
    // Command ids are 16 bits wide when dispatched, so anything outside 1 to 65535 is refused
    // before the host is asked. Without the check, a negative number would turn into a huge
    // unsigned id in the cast.
    return command > 0 && command <= 0xFFFF && host_.commandAvailable(static_cast<std::uint32_t>(command));
  };
  view.commandUnavailableReason = [this](int command) {
    // The missing document is reported first as it explains any unavailable command. Only opening
    // the containing folder has a further reason of its own; for other commands the text is empty.
    if (active_.activeDocument() == nullptr) return std::u16string(u"Open a file first.");
    if (command != cmd::kOpenContainingFolder) return std::u16string();
    const Checked<void> available = containingFolderAvailable();
    return available ? std::u16string() : available.problem();
  };
  peers_->fieldMenus.wireInspectorFieldActions(view);
  // A field chosen in the Inspector is selected in the active view, as one chosen in the Record pane.
  view.onFieldSelected = [this](ByteRange range) {
    // The mark needs both a view to hold it and a document to give the size. Without them only the
    // jump below is asked for.
    if (const ViewState* active = active_.activeView();
        active != nullptr && active_.activeDocument() != nullptr)
      markFieldRange(host_.tailStateOf(active->viewId), range.begin, range.end,
                     active_.activeDocument()->size());
    toolViews_.goToRange(range.begin, range.end);
  };
  // Restored before onSectionsToggled is set, so loading the saved mask cannot be taken for a
  // click and trigger a save.
  view.setToggledSections(settings_.settings().window.inspectorSections);
  view.onSectionsToggled = [this](std::uint32_t mask) {
    settings_.settings().window.inspectorSections = mask;
    settings_.scheduleSettingsSave();
  };
  // The layout keeps the sides' states apart from its children: they hold for the panels it takes next.
  applyPanelLayout();
  return inspectorPanel_;
}

// The one place where panel settings reach the widgets: callers change the settings first, then
// call this. Both sides are sent each time, so changing one panel sends the other its current
// values again.
void InspectorComponent::applyPanelLayout() {
  CShellLayout* shellLayout = host_.shellLayout();
  // Nothing is lost by leaving early: the settings still hold the state, and a later call applies
  // it.
  if (shellLayout == nullptr) return;
  const Settings& settings = settings_.settings();
  const bool collapsed = settings.window.inspectorCollapsed;
  if (inspectorPanel_ != nullptr) inspectorPanel_->setCollapsed(collapsed);
  shellLayout->setPanelState(CShellLayout::kLeftSide, {settings.explorer.visible, settings.explorer.collapsed,
                                                       settings.explorer.width});
  shellLayout->setPanelState(CShellLayout::kRightSide,
                             {settings.window.inspector, collapsed, settings.window.inspectorWidth});
}

void InspectorComponent::togglePanel(bool inspector) {
  Settings& settings = settings_.settings();
  // A reference into the settings, so the flip below changes the stored value that
  // applyPanelLayout then reads.
  bool& visible = inspector ? settings.window.inspector : settings.explorer.visible;
  visible = !visible;
  applyPanelLayout();
  if (visible) {
    // An Inspector that was hidden skipped its refreshes, so its content may be out of date when
    // it comes back. The Explorer has nothing to refresh here.
    if (inspector) refreshActiveViewState();
  } else {
    // The keyboard focus may have been inside the panel that just disappeared, so it goes back to
    // the active view.
    host_.focusActiveView();
  }
  settings_.scheduleSettingsSave();
}

void InspectorComponent::onSidePanelCommand(int command) {
  if (command != cmd::kCollapseInspector) return;
  Settings::Window& window = settings_.settings().window;
  togglePanelCollapse(window.inspector, window.inspectorCollapsed);
  applyPanelLayout();
  // Refreshes were skipped while it was collapsed, so the content is brought up to date on
  // expanding.
  if (!window.inspectorCollapsed) refreshActiveViewState();
  settings_.scheduleSettingsSave();
}

void InspectorComponent::focusInspector() {
  Settings::Window& window = settings_.settings().window;
  // Shows and expands the panel first, since a hidden or collapsed one is no use as a focus
  // target. Settings are saved only when this changed them.
  if (!window.inspector || window.inspectorCollapsed) {
    window.inspector = true;
    window.inspectorCollapsed = false;
    applyPanelLayout();
    settings_.scheduleSettingsSave();
  }
  refreshActiveViewState();
  if (inspectorPanel_ != nullptr && inspectorPanel_->view() != nullptr) inspectorPanel_->view()->setFocus();
}

void InspectorComponent::scheduleInspectorRefresh() {
  // A pending refresh is not restarted: under a steady stream of requests, restarting the timer
  // would put the refresh off again and again.
  if (!settings_.settings().window.inspector || inspectorRefreshPending_) return;
  inspectorRefreshPending_ = true;
  refreshTimer_.start(kInspectorRefreshDelayMs);
}

void InspectorComponent::onInspectorTimer() {
  refreshTimer_.stop();
  // Cleared before refreshing, so a request made during the refresh can start a new timer instead
  // of being dropped.
  inspectorRefreshPending_ = false;
  refreshActiveViewState();
}

const QWidget* InspectorComponent::helpPanel() const {
  return inspectorPanel_;
}

// Gathers the active tab's facts into one model and hands it to the view. An event tab comes
// first, then the case of no open document, then the file model built from the document, its
// watch, the caret position and the current record. A hidden or collapsed panel costs nothing,
// which is why the methods that show it call this afterwards.
void InspectorComponent::refreshActiveViewState() {
  const Settings& settings = settings_.settings();
  if (inspectorPanel_ == nullptr || !settings.window.inspector || settings.window.inspectorCollapsed) return;
  const NonBlockingReadScope noWaiting;  // a slow share answers later, never holding the window
  const ViewState* active = active_.activeView();
  if (std::optional<InspectorModel> events = eventTabs_.eventTabInspectorModel()) {
    // All zeros means no document is shown. stepInspector computes the same value when the view or
    // document is missing, so it does not refresh again without need.
    inspectorShown_ = {};
    inspectorPanel_->view()->setContent(std::move(*events));
    return;
  }
  DocumentSession* session = active_.activeDocument();
  if (active == nullptr || session == nullptr || !session->isOpen()) {
    inspectorShown_ = {};
    inspectorPanel_->view()->setContent(InspectorModel{});
    return;
  }
  const TabView& view = host_.tailStateOf(active->viewId);
  // Records what this content is built from: view, caret, anchor and document generation.
  // stepInspector compares against it, so anything else that should cause a refresh there must be
  // added in both places.
  inspectorShown_ = {active->viewId, view.caret, view.anchor, session->generation()};
  InspectorDocument document =
      inspectorDocumentOf(*session, view, settings.viewer.tabWidth, host_.customFormats());
  InspectorContext context;
  addInspectorWatchFacts(*session, active->viewId, context);
  context.now = preciseNow();
  context.typeName = fileTypeName(session->path());
  const TailMonitor* monitor = host_.tailMonitor();
  context.monitoringPaused = monitor != nullptr && monitor->isPaused();
  // Live facts need both a monitor and a watch on this document. Without either, context.monitor
  // keeps its default and the document its own refresh mode.
  if (const std::optional<std::uint64_t> watch = watches_.watchKeyOf(session->id());
      monitor != nullptr && watch) {
    if (const std::optional<TailWatchStatus> status = monitor->status(*watch)) {
      context.monitor = inspectorMonitorOf(*status, session->liveStatus() == LiveStatus::Offline);
      // The mode the monitor really uses replaces the one taken from the document, so the row
      // shows what is in effect.
      document.refreshMode = status->refresh;
    }
  }
  InspectorPosition position;
  position.viewId = active->viewId;
  position.caret = view.caret;
  const CurrentPosition place = host_.currentPosition();
  position.line = place.line;
  position.lineKnown = place.lineKnown;
  position.column = place.column;
  position.columnKnown = place.columnKnown;
  // The anchor can lie on either side of the caret. Selecting backwards from 90 to 40 gives caret
  // 40 and anchor 90, and the range still comes out as 40 to 90.
  position.selectionStart = std::min(view.caret, view.anchor);
  position.selectionEnd = std::max(view.caret, view.anchor);
  position.hasSelection = view.caret != view.anchor;
  context.position = position;
  const std::shared_ptr<const CurrentRecord> current = host_.currentRecord();
  // Declared outside the `if` because the context keeps only its address. The record in turn
  // points into `current`, so both must live until buildFileInspector returns.
  InspectorRecord record;
  if (current) {
    record = inspectorRecordOf(*current);
    context.currentRecord = &record;
  }
  inspectorPanel_->view()->setContent(buildFileInspector(active->viewId, document, context));
}

// Actions with a menu of their own are handled in their cases; the rest go through
// inspectorActionCommand as ordinary commands, so they behave as they do from the main menu.
void InspectorComponent::onInspectorAction(InspectorAction action, QPoint screen) {
  QWidget* owner = host_.dialogOwner();
  switch (action) {
    case InspectorAction::ChooseEncoding: {
      const std::unique_ptr<QMenu> menu(buildEncodingMenu(owner));
      host_.trackCommandMenu(*menu, screen);
      break;
    }
    case InspectorAction::ChooseFormat:
      formats_.showFormatMenu(screen);
      break;
    case InspectorAction::RotationPolicy: {
      const std::unique_ptr<QMenu> menu(buildRotationFollowMenu(owner));
      host_.trackCommandMenu(*menu, screen);
      break;
    }
    case InspectorAction::DatedRotationSettings: {
      // The owner is the menu's Qt parent, but the menu is deleted when this block ends. A deleted
      // child leaves its parent's list, so it is not deleted twice, and menus do not pile up on
      // the window.
      const std::unique_ptr<QMenu> menu(peers_->series.buildFollowModeMenu(owner));
      host_.trackCommandMenu(*menu, screen);
      break;
    }
    case InspectorAction::RefreshMode: {
      // The mode the monitor follows now, as the Inspector's Refresh row shows it; Auto without a document.
      RefreshMode mode;
      if (const DocumentSession* session = active_.activeDocument()) {
        mode = host_.refreshModeOf(session->id());
        const TailMonitor* monitor = host_.tailMonitor();
        if (const std::optional<std::uint64_t> watch = watches_.watchKeyOf(session->id());
            monitor != nullptr && watch) {
          // A watched file's live mode wins over the requested one, by the same rule as in
          // refreshActiveViewState, so the menu's mode agrees with the row that opened it.
          if (const std::optional<TailWatchStatus> status = monitor->status(*watch)) mode = status->refresh;
        }
      }
      const std::unique_ptr<QMenu> menu(buildRefreshModeMenu(mode, owner));
      host_.trackCommandMenu(*menu, screen);
      break;
    }
    default:
      if (const std::optional<CommandId> command = inspectorActionCommand(action))
        host_.dispatchCommand(static_cast<std::uint16_t>(*command));
      break;
  }
  // Whatever was chosen, the rows are rebuilt at once instead of waiting for the next step or
  // tick.
  refreshActiveViewState();
}

// A cheap check for changes that no event reports, such as a moved caret: it compares four numbers
// and rebuilds the model only when one differs.
void InspectorComponent::stepInspector() {
  const Settings::Window& window = settings_.settings().window;
  if (inspectorPanel_ == nullptr || !window.inspector || window.inspectorCollapsed) return;
  const ViewState* active = active_.activeView();
  DocumentSession* session = active_.activeDocument();
  std::array<std::uint64_t, 4> now{};
  // Stays true without a document, so closing the last tab empties the Inspector at once.
  bool paused = true;
  if (active != nullptr && session != nullptr) {
    const TabView& view = host_.tailStateOf(active->viewId);
    now = {active->viewId, view.caret, view.anchor, session->generation()};
    paused = view.paused;
  }
  if (now == inspectorShown_) return;
  // A paused view changes by the user's own moves, so it is followed immediately. A view that is
  // not paused may change many times a second, and the timer limits it to one refresh per delay.
  // With the caret going from 120 to 130, the first case refreshes now and the second within about
  // 150 ms.
  if (paused) {
    refreshActiveViewState();
  } else {
    scheduleInspectorRefresh();
  }
}

void InspectorComponent::subscribe(FrameEvents& events) {
  events.activeViewChanged.subscribe([this](std::uint32_t, std::uint32_t) { scheduleInspectorRefresh(); });
  // Refreshed directly, as the model carries the current time and the monitor's status, which go
  // on changing while the caret stands still. stepInspector would not notice those.
  events.shownSecondTicked.subscribe([this] { refreshActiveViewState(); });
  events.customFormatsReloaded.subscribe([this] { scheduleInspectorRefresh(); });
}

// Each interface is offered separately, so other components depend on the narrow part they use and
// not on this class.
void InspectorComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IStatusInspector>(*this);
  peers.offer<IInspectorRefresh>(*this);
  peers.offer<ISidePanels>(*this);
  peers.offer<IHelpPanel>(*this);
  peers.offer<IShellSidePanel>(*this);
}

// Must run before createSidePanel and before the rotation menu is opened, as both reach through
// these peers.
void InspectorComponent::takePeers(const PeerDirectory& peers) {
  peers_.take({.fieldMenus = peers.take<IFieldMenus>(),
               .monitoring = peers.take<IBackgroundWatches>(),
               .alerts = peers.take<IWatchedAlerts>(),
               .series = peers.take<IInspectedSeries>()});
}

}  // namespace qv::app
