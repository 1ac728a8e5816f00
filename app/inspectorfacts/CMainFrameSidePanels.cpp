// The main frame's side of the shell layout: the centre pane and the Inspector panel placed in it, the
// side panels' settings, and the Inspector following the active tab.

#include <QMenu>

#include <algorithm>
#include <memory>

#include "app/commands/CommandIds.h"
#include "app/eventtab/EventTabsComponent.h"
#include "app/explorer/CExplorerPanel.h"
#include "app/fieldactions/FieldActionsComponent.h"
#include "app/filecommands/FileProperties.h"
#include "app/frame/CMainFrame.h"
#include "app/menus/MainMenu.h"
#include "app/series/SeriesComponent.h"
#include "app/shell/CShellLayout.h"
#include "app/status/StatusFieldClicks.h"
#include "app/tabfacts/FileTabFacts.h"
#include "app/toolpanel/CCenterPane.h"
#include "app/views/inspector/CInspectorPanel.h"
#include "app/views/inspector/CInspectorView.h"
#include "app/views/state/FieldMark.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/time/TimeValue.h"
#include "documents/inspector/FileInspector.h"
#include "documents/session/DocumentSession.h"
#include "formats/custom/CustomFormatStore.h"
#include "sources/file/PathHelpers.h"
#include "sources/gate/AsyncReadGate.h"
#include "sources/text/TextEncoding.h"
#include "sources/watch/TailMonitor.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Builds the window's shell layout and keeps the Inspector in step with the active tab. The
// settings hold the panels' state: toggling, collapsing or focusing changes them first, then
// applyPanelLayout copies them to the layout and timer 4 is started with the settings save delay.
// Inspector content comes from refreshActiveViewState, which gathers the view, document, monitor
// and record facts into one model and does nothing while the panel is hidden or collapsed.
// inspectorShown_ remembers what was last handed over, so stepInspector can skip unchanged
// positions and choose between an immediate and a delayed refresh.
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
      return 40309;
    case InspectorAction::GoToLineOrOffset:
      return cmd::kGoToLine;
    case InspectorAction::RevealInExplorer:
      return 40307;
    case InspectorAction::InspectRecord:
      return 40332;
    case InspectorAction::GoToTime:
      return cmd::kGoToTime;
    case InspectorAction::ReadFileTimes:
      return cmd::kReadFileTimes;
    // Actions that open a menu, and any not listed here, give no command, and onInspectorAction
    // then dispatches nothing.
    default:
      return std::nullopt;
  }
}
constexpr CommandId kCmdCollapseExplorer = 40300;
constexpr CommandId kCmdCollapseInspector = 40301;

// Puts the parts of the current record that the Inspector model needs into one flat struct. The
// parsed fields are not copied: `parsed` points into `current`, so the caller must keep that
// object alive for as long as it uses the result.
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
  // Null tells the reader that the record has no parsed fields, rather than pointing it at an
  // unfilled result.
  record.parsed = current.isParsed ? &current.parsed : nullptr;
  record.time = current.time;
  return record;
}

}  // namespace

// Creates the layout first because the centre pane and both side panels take it as their parent.
// The callbacks are then wired, the three children are placed, and applyPanelLayout runs last,
// when the layout and the Inspector panel it works on both exist.
QWidget* CMainFrame::createShellLayout(QWidget* parent) {
  shellLayout_ = new CShellLayout(parent);
  centerPane_ = new CCenterPane(shellLayout_);
  workspaceView_ = new CWorkspaceView(*this, *this, centerPane_);
  workspaceView_->setCommandSink([this](std::uint16_t id) { dispatchCommand(id); });
  centerPane_->setWorkspaceView(workspaceView_);
  centerPane_->onSplitterDragEnd = [this](std::int32_t height) {
    settings_.bottomPanel.height = height;
    timers_.start(4, kSettingsSaveDelayMs);
  };
  inspectorPanel_ = new CInspectorPanel(shellLayout_);
  // The panel's buttons and the view's commands come back as the frame's commands.
  inspectorPanel_->commandTarget = shellLayout_;
  inspectorPanel_->view()->commandTarget = shellLayout_;
  inspectorPanel_->view()->onAction = [this](InspectorAction action, QPoint screen) {
    onInspectorAction(action, screen);
  };
  inspectorPanel_->view()->copyText = [](const std::u16string& text, std::u16string_view words) {
    ui::copyTextToClipboard(text, words, true, false);
  };
  inspectorPanel_->view()->commandAvailable = [this](int command) {
    // Command ids are 16 bits wide, so an int outside 1 to 65535 is refused before the lookup.
    return command > 0 && command <= 0xFFFF && commandAvailable(static_cast<std::uint32_t>(command));
  };
  inspectorPanel_->view()->commandUnavailableReason = [this](int command) {
    // Without a document this reason is given for every command; with one, only 40311 can have a
    // reason and the others get an empty text.
    if (activeDocument() == nullptr) return std::u16string(u"Open a file first.");
    return command == 40311 ? containingFolderUnavailable() : std::u16string();
  };
  fieldActions_->wireInspectorFieldActions(*inspectorPanel_->view());
  // A field chosen in the Inspector is selected in the active view, as one chosen in the Record pane.
  inspectorPanel_->view()->onFieldSelected = [this](ByteRange range) {
    // The mark needs the view's state and the document's size, so it is made only when both exist;
    // the selection below is requested either way.
    if (const ViewState* active = activeView(); active != nullptr && activeDocument() != nullptr)
      markFieldRange(tailStateOf(active->viewId), range.begin, range.end, activeDocument()->size());
    selectInActiveView(range.begin, range.end);
  };
  // The saved sections are restored before the callback is attached, so this restore cannot come
  // back as a user's change and start a save.
  inspectorPanel_->view()->setToggledSections(settings_.window.inspectorSections);
  inspectorPanel_->view()->onSectionsToggled = [this](std::uint32_t mask) {
    settings_.window.inspectorSections = mask;
    timers_.start(4, kSettingsSaveDelayMs);
  };
  shellLayout_->onCommand = [this](int command) {
    // The range check comes before the cast: 65537 would otherwise wrap to command 1.
    if (command > 0 && command <= 0xFFFF) dispatchCommand(static_cast<std::uint16_t>(command));
  };
  // A double click on a side panel's splitter collapses that panel.
  shellLayout_->onSplitterDoubleClick = [this](bool left) {
    dispatchCommand(left ? kCmdCollapseExplorer : kCmdCollapseInspector);
  };
  shellLayout_->onDragEnd = [this] {
    // Either splitter may have been dragged, so both widths are read back: panel 0 is the Explorer
    // and panel 1 the Inspector.
    settings_.explorer.width = shellLayout_->panelState(0).width;
    settings_.window.inspectorWidth = shellLayout_->panelState(1).width;
    timers_.start(4, kSettingsSaveDelayMs);
  };
  shellLayout_->setChildren(createExplorerPanel(shellLayout_), centerPane_, inspectorPanel_);
  applyPanelLayout();
  return shellLayout_;
}

// Copies the settings to the widgets, one way only. A caller therefore changes the settings first
// and calls this afterwards; before the layout exists the call does nothing.
void CMainFrame::applyPanelLayout() {
  if (shellLayout_ == nullptr) return;
  const bool collapsed = settings_.window.inspectorCollapsed;
  // The panel and the layout are both given the same collapsed value, so the panel's own
  // appearance and the space reserved for it agree.
  if (inspectorPanel_ != nullptr) inspectorPanel_->setCollapsed(collapsed);
  shellLayout_->setPanelState(
      CShellLayout::kLeftSide,
      {settings_.explorer.visible, settings_.explorer.collapsed, settings_.explorer.width});
  shellLayout_->setPanelState(CShellLayout::kRightSide,
                              {settings_.window.inspector, collapsed, settings_.window.inspectorWidth});
}

void CMainFrame::togglePanel(bool inspector) {
  // A reference into the settings, so flipping it is already what applyPanelLayout reads two lines
  // below.
  bool& visible = inspector ? settings_.window.inspector : settings_.explorer.visible;
  visible = !visible;
  applyPanelLayout();
  if (visible) {
    // Nothing was handed to the Inspector while it was hidden, so its content may belong to an
    // earlier tab or caret.
    if (inspector) refreshActiveViewState();
  } else if (workspaceView_ != nullptr) {
    // Hiding a panel could leave the keyboard focus in it, so the active view takes the focus.
    workspaceView_->focusActiveView();
  }
  timers_.start(4, kSettingsSaveDelayMs);
}

// Handles the Inspector's collapse command alone and ignores every other id. Expanding refreshes
// the content, since refreshes are skipped while the panel is collapsed.
void CMainFrame::onSidePanelCommand(int command) {
  if (command != kCmdCollapseInspector) return;
  settings_.window.inspectorCollapsed = !settings_.window.inspectorCollapsed;
  applyPanelLayout();
  if (!settings_.window.inspectorCollapsed) refreshActiveViewState();
  timers_.start(4, kSettingsSaveDelayMs);
}

void CMainFrame::focusInspector() {
  // The settings are changed and saved only if the panel was hidden or collapsed. This has to
  // precede the refresh, which returns early in either state.
  if (!settings_.window.inspector || settings_.window.inspectorCollapsed) {
    settings_.window.inspector = true;
    settings_.window.inspectorCollapsed = false;
    applyPanelLayout();
    timers_.start(4, kSettingsSaveDelayMs);
  }
  refreshActiveViewState();
  if (inspectorPanel_ != nullptr && inspectorPanel_->view() != nullptr) inspectorPanel_->view()->setFocus();
}

void CMainFrame::scheduleInspectorRefresh() {
  // A request made while one is waiting is dropped instead of restarting the timer. Requests at 0,
  // 50 and 100 ms thus lead to one refresh at about 150 ms, and a steady stream of changes cannot
  // postpone it forever.
  if (!settings_.window.inspector || inspectorRefreshPending_) return;
  inspectorRefreshPending_ = true;
  timers_.start(6, kInspectorRefreshDelayMs);
}

void CMainFrame::refreshActiveViewState() {
  if (inspectorPanel_ == nullptr || !settings_.window.inspector || settings_.window.inspectorCollapsed)
    return;
  const NonBlockingReadScope noWaiting;  // a slow share answers later, never holding the window
  const ViewState* active = activeView();
  // An event tab supplies a finished model, so it is asked before any document is looked at. The
  // remembered position is cleared because the content no longer describes a caret in a file.
  if (std::optional<InspectorModel> events = eventTabs_->eventTabInspectorModel()) {
    inspectorShown_ = {};
    inspectorPanel_->view()->setContent(std::move(*events));
    return;
  }
  DocumentSession* session = activeDocument();
  if (active == nullptr || session == nullptr || !session->isOpen()) {
    inspectorShown_ = {};
    inspectorPanel_->view()->setContent(InspectorModel{});
    return;
  }
  const TailViewState& view = tailStateOf(active->viewId);
  // Must hold the same four values in the same order as `now` in stepInspector, or every step
  // would look like a change.
  inspectorShown_ = {active->viewId, view.caret, view.anchor, session->generation()};
  InspectorDocument document =
      inspectorDocumentOf(*session, view, settings_.viewer.tabWidth, workspace_->customFormats().get());
  InspectorContext context;
  addInspectorWatchFacts(*session, active->viewId, context);
  context.now = preciseNow();
  context.typeName = fileTypeName(session->path());
  context.monitoringPaused = tailMonitor_ && tailMonitor_->paused();
  // A document without a watch, or a window without a monitor, leaves the monitor facts unset and
  // keeps the refresh mode that inspectorDocumentOf gave.
  if (const auto watch = documentWatches_.find(session->id());
      tailMonitor_ && watch != documentWatches_.end()) {
    if (const std::optional<TailWatchStatus> status = tailMonitor_->status(watch->second)) {
      context.monitor = inspectorMonitorOf(*status, session->liveStatus() == LiveStatus::Offline);
      document.refreshMode = status->refresh;
    }
  }
  InspectorPosition position;
  position.viewId = active->viewId;
  position.caret = view.caret;
  const CurrentPosition place = currentPosition();
  position.line = place.line;
  position.lineKnown = place.lineKnown;
  position.column = place.column;
  position.columnKnown = place.columnKnown;
  // The caret may lie on either side of the anchor, so the ends are sorted: caret 100 and anchor
  // 120 give 100 to 120, as does the reverse. Equal values mean no selection.
  position.selectionStart = std::min(view.caret, view.anchor);
  position.selectionEnd = std::max(view.caret, view.anchor);
  position.hasSelection = view.caret != view.anchor;
  context.position = position;
  const std::shared_ptr<const CurrentRecord> current = currentRecord();
  // Declared outside the `if` because the context keeps its address until the model is built.
  // `current` likewise stays in scope, as the record's parsed fields point into it.
  InspectorRecord record;
  if (current) {
    record = inspectorRecordOf(*current);
    context.currentRecord = &record;
  }
  inspectorPanel_->view()->setContent(buildFileInspector(active->viewId, document, context));
}

void CMainFrame::onInspectorAction(InspectorAction action, QPoint screen) {
  switch (action) {
    case InspectorAction::ChooseEncoding: {
      // The pointer deletes the menu at the end of this case, so trackCommandMenu must have
      // finished with it on return; the other menus here follow the same rule.
      const std::unique_ptr<QMenu> menu(buildEncodingMenu(this));
      trackCommandMenu(*menu, screen);
      break;
    }
    case InspectorAction::ChooseFormat:
      showFormatMenu(screen);
      break;
    case InspectorAction::RotationPolicy: {
      const std::unique_ptr<QMenu> menu(buildRotationFollowMenu(this));
      trackCommandMenu(*menu, screen);
      break;
    }
    case InspectorAction::DatedRotationSettings: {
      const std::unique_ptr<QMenu> menu(series_->buildFollowModeMenu(this));
      trackCommandMenu(*menu, screen);
      break;
    }
    case InspectorAction::RefreshMode: {
      // The mode the monitor follows now, as the Inspector's Refresh row shows it; Auto without a document.
      RefreshMode mode;
      if (const DocumentSession* session = activeDocument()) {
        // The mode stored for the document is the starting point, or the default if none is
        // stored; a status from the running monitor then replaces it.
        mode = workspace_->refreshModeOf(session->id()).value_or(RefreshMode{});
        if (const auto watch = documentWatches_.find(session->id());
            tailMonitor_ && watch != documentWatches_.end()) {
          if (const std::optional<TailWatchStatus> status = tailMonitor_->status(watch->second))
            mode = status->refresh;
        }
      }
      const std::unique_ptr<QMenu> menu(buildRefreshModeMenu(mode, this));
      trackCommandMenu(*menu, screen);
      break;
    }
    default:
      if (const std::optional<CommandId> command = inspectorActionCommand(action))
        dispatchCommand(static_cast<std::uint16_t>(*command));
      break;
  }
  // Runs after every action, whether or not it changed anything, and looks up the active view and
  // document afresh because a command may have changed them.
  refreshActiveViewState();
}

// The Inspector's step of the status strip refresh: a moved caret or a new selection shows at once in a
// paused view and after the short debounce in a live one.
void CMainFrame::stepInspector() {
  if (inspectorPanel_ == nullptr || !settings_.window.inspector || settings_.window.inspectorCollapsed)
    return;
  const ViewState* active = activeView();
  DocumentSession* session = activeDocument();
  std::array<std::uint64_t, 4> now{};
  // Without a view or document there is no live stream to wait for, so a change to that state is
  // shown at once.
  bool paused = true;
  if (active != nullptr && session != nullptr) {
    const TailViewState& view = tailStateOf(active->viewId);
    now = {active->viewId, view.caret, view.anchor, session->generation()};
    paused = view.paused;
  }
  // The status strip refresh can come often; an unchanged view, caret, anchor and generation ends
  // the step before any model is built.
  if (now == inspectorShown_) return;
  if (paused) {
    refreshActiveViewState();
  } else {
    scheduleInspectorRefresh();
  }
}

}  // namespace qv::app
