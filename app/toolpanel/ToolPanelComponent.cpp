/*
 * Keeps a window's bottom panel in step with its settings and feeds the Record pane. Commands
 * change the visible and collapsed settings or the maximized flag, then applyToolPanelState pushes
 * all three to the panel and centre pane, making the panel the first time it is visible. The
 * Record pane works through callbacks: it asks for a target built from the active view, and its
 * clicks return as caret moves stored in that view's tail state. Peers have to be taken before the
 * panel is made, since its views and callbacks come from them.
 */
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/docexport/IDocumentExports.h"
#include "app/eventtab/ISelectedEvent.h"
#include "app/fieldactions/IFieldMenus.h"
#include "app/formats/IDocumentFormats.h"
#include "app/framehost/components/FrameServices.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>

#include "app/commands/CommandIds.h"
#include "app/copy/IViewerCopy.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/IInspectorRefresh.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/jobsview/IJobsPanelView.h"
#include "app/metrics/IMetricsPanels.h"
#include "app/output/IOutputViews.h"
#include "app/problems/IProblemsList.h"
#include "app/searches/ISearchPanelViews.h"
#include "app/tabfacts/FileTabFacts.h"
#include "app/toolpanel/CCenterPane.h"
#include "app/toolpanel/IMonitoredFiles.h"
#include "app/toolpanel/IPanelTerminals.h"
#include "app/toolpanel/IToolPanelHost.h"
#include "app/toolpanel/IToolViewMaker.h"
#include "app/views/recordpane/CLineView.h"
#include "app/views/state/FieldMark.h"
#include "app/views/system/CSystemView.h"
#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "documents/session/DocumentSession.h"
#include "formats/custom/CustomFormatStore.h"
#include "sources/gate/AsyncReadGate.h"
#include "ui/base/QtText.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/theme/Theme.h"
#include "ui/toolpanel/CToolPanel.h"
#include "ui/toolview/IToolView.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// dispatchPanelCommand hands these keys to showToolView, so each must equal the key of the view it
// is meant to bring up.
constexpr std::u16string_view kRecordViewKey = u"line";
constexpr std::u16string_view kSystemViewKey = u"system";
constexpr std::u16string_view kOutputViewKey = u"output";
constexpr std::u16string_view kProblemsViewKey = u"problems";
constexpr std::u16string_view kJobsViewKey = u"jobs";
constexpr std::u16string_view kIncidentsViewKey = u"incidents";
constexpr std::int64_t kRecordPaneSpacingMs = 250;
// Floor for the wait that stepRecordPane works out, so a refresh nearly due does not start the
// timer with a delay of 1 or 2 ms.
constexpr std::int64_t kMinRecordPaneDelayMs = 10;

}  // namespace

// The ids here are the same ones dispatchPanelCommand has a case for; a command added to one
// switch belongs in the other too. The id is taken as 32 bits and compared whole, so a larger
// value is not cut down to a matching 16-bit command.
bool ToolPanelComponent::isPanelCommand(std::uint32_t id) {
  switch (id) {
    case cmd::kBottomPanel:
    case cmd::kMaximizeBottomPanel:
    case cmd::kCollapseBottomPanel:
    case cmd::kRecordView:
    case cmd::kShowFullLine:
    case cmd::kInspectRecord:
    case cmd::kSystemView:
    case cmd::kOutputView:
    case cmd::kShowProblems:
    case cmd::kJobsView:
    case cmd::kIncidentsView:
    case cmd::kFocusViewer:
      return true;
    default:
      return false;
  }
}

ToolPanelComponent::ToolPanelComponent(const FrameServices& services, IToolPanelHost& host,
                                       IProblemsList& problems)
    : host_(host),
      problems_(problems),
      strip_(services.strip),
      active_(services.activeView),
      settings_(services.settings) {}

// The table keeps closures over this component, so it must not run them or ask for states after
// the component is gone. States are read from the live settings at each query, which means a
// toggle needs no separate notice here.
void ToolPanelComponent::registerCommands(CommandTable& table) {
  const auto run = [this](std::uint16_t id) { dispatchPanelCommand(id); };
  const auto plain = [](std::uint16_t) { return CommandItemState{}; };
  for (const std::uint16_t id : {cmd::kInspectRecord, cmd::kRecordView, cmd::kOutputView, cmd::kShowProblems,
                                 cmd::kJobsView, cmd::kShowFullLine, cmd::kSystemView, cmd::kIncidentsView})
    table.add(id, run, plain);
  // The panel's own states: shown, maximized and folded; a hidden panel is neither of the others.
  table.add(cmd::kBottomPanel, run, [this](std::uint16_t) {
    return CommandItemState{true, settings_.settings().bottomPanel.visible};
  });
  table.add(cmd::kMaximizeBottomPanel, run, [this](std::uint16_t) {
    return CommandItemState{true, settings_.settings().bottomPanel.visible && toolPanelMaximized_};
  });
  table.add(cmd::kCollapseBottomPanel, run, [this](std::uint16_t) {
    const Settings::BottomPanel& panel = settings_.settings().bottomPanel;
    return CommandItemState{true, panel.visible && panel.collapsed};
  });
}

void ToolPanelComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IToolViews>(*this);
  peers.offer<IRecordPaneStep>(*this);
  peers.offer<IPanelCommands>(*this);
  peers.offer<IRecordPaneView>(*this);
  peers.offer<IHelpToolPanel>(*this);
}

// Does nothing until both the centre pane and the render context exist, and a later call then
// tries again. takePeers has to come first, because wiring the Record pane and adding the views go
// through peers_.
void ToolPanelComponent::ensureToolPanel() {
  CCenterPane* centerPane = host_.centerPane();
  RenderContext* renderContext = host_.renderContext();
  if (toolPanel_ != nullptr || centerPane == nullptr || renderContext == nullptr) return;
  // The member is set before any view is added: features adding their views through addToolView
  // need it, and a nested call to this method returns at once instead of making a second panel.
  toolPanel_ = new CToolPanel(centerPane);
  toolPanel_->hide();

  auto line = std::make_unique<CLineView>(*renderContext, settings_.settings());
  // The bare pointer is taken before ownership moves into the panel; refreshes use it from here
  // on, and it stays valid only while the panel keeps the view.
  lineView_ = line.get();
  wireLineView(*line);
  toolPanel_->addView(std::move(line));
  // The tabs in the panel's order: Record, Search Results, Advanced Search, Output, Problems, Jobs, Alert
  // Events, Incidents, System.
  if (offered_ != nullptr) {
    offered_->take<ISearchPanelViews>().addSearchViews();
    offered_->take<IOutputViews>().addOutputView();
  }
  problems_.addProblemsView();
  peers_->metrics.addMetricsPanel();
  if (offered_ != nullptr) offered_->take<IJobsPanelView>().addJobsView();
  // The offered views in the order their features were made: Alert Events, Incidents, Evidence.
  if (offered_ != nullptr)
    for (IToolViewMaker* maker : offered_->all<IToolViewMaker>()) toolPanel_->addView(maker->makeToolView());
  peers_->terminals.addTerminalView();

  auto system = std::make_unique<CSystemView>();
  system->copyText = [](const std::u16string& text, const std::u16string& what) {
    ui::copyTextToClipboard(text, what, false, false);
  };
  // Its header's Metrics... is View > Metrics...: the counter picker.
  system->metricsCallback = [this] { host_.runCommand(cmd::kAddCounters); };
  // Runs at each request, so the two counts are read fresh and laid over what the host reports
  // about the window.
  system->internalsCallback = [this] {
    SystemInternals internals = host_.systemInternals();
    internals.monitoredFiles = peers_->monitoring.backgroundMonitoredCount();
    internals.runningTerminals = peers_->terminals.runningTerminalCount();
    return internals;
  };
  toolPanel_->addView(std::move(system));

  // Installed only after all views are in, so a tab chosen while they were being added cannot
  // reach viewSelected and overwrite the stored tab, which selectView reads at the end.
  CToolPanel::Callbacks callbacks;
  callbacks.hidePanel = [this] { dispatchPanelCommand(cmd::kBottomPanel); };
  callbacks.toggleMaximize = [this] { dispatchPanelCommand(cmd::kMaximizeBottomPanel); };
  callbacks.viewSelected = [this](std::u16string_view key) {
    settings_.settings().bottomPanel.tab = std::u16string(key);
    settings_.scheduleSettingsSave();
  };
  callbacks.toggleCollapse = [this] { dispatchPanelCommand(cmd::kCollapseBottomPanel); };
  toolPanel_->setCallbacks(std::move(callbacks));
  centerPane->setPanel(toolPanel_);
  toolPanel_->selectView(settings_.settings().bottomPanel.tab);
}

void ToolPanelComponent::startupContinued() {
  // The one-shot timer calls applyToolPanelState, so the panel and its views are made from the
  // event loop and not inside this startup step. With the panel hidden in the settings nothing is
  // made until a command shows it.
  if (settings_.settings().bottomPanel.visible) restoreTimer_.start(1);
}

// The one place where settings and the maximized flag reach the widgets; call it after each change
// to either. It is harmless to repeat, and works without a panel or a centre pane by skipping that
// part.
void ToolPanelComponent::applyToolPanelState() {
  const Settings::BottomPanel& panel = settings_.settings().bottomPanel;
  if (panel.visible) {
    ensureToolPanel();
  } else {
    // Hiding drops the maximized state, so a panel shown again starts at its normal height.
    toolPanelMaximized_ = false;
  }
  if (toolPanel_ != nullptr) {
    toolPanel_->setMaximized(toolPanelMaximized_);
    toolPanel_->setCollapsed(panel.collapsed);
  }
  if (CCenterPane* centerPane = host_.centerPane()) {
    centerPane->setPanelState({panel.visible, panel.height, toolPanelMaximized_, panel.collapsed});
    centerPane->layoutChildren();
  }
  // Comes after the layout. A folded panel still counts as visible to the centre pane, yet its
  // views are told they are not shown: visible and collapsed gives setShown(false).
  if (toolPanel_ != nullptr) toolPanel_->setShown(panel.visible && !panel.collapsed);
}

void ToolPanelComponent::makeRoomFor(int pixels) {
  Settings::BottomPanel& panel = settings_.settings().bottomPanel;
  // Only an open panel at its normal size can grow; in the other states the stored height is not
  // what is on screen, so it is left alone.
  if (pixels <= 0 || !panel.visible || panel.collapsed || toolPanelMaximized_) return;
  // The height is kept at 96 dpi, as the splitter's drag stores it; the centre pane limits it.
  const ui::Theme& theme = ui::currentTheme();
  // Scaling 100 gives the current percentage, and at least 1 keeps the division valid. The
  // quotient is rounded up so the room is never short: at 150 percent, 40 pixels give (4000 + 149)
  // / 150 = 27 stored units, where plain division would give 26.
  const int unit = std::max(1, theme.scale(100));
  panel.height += (pixels * 100 + unit - 1) / unit;
  settings_.scheduleSettingsSave();
  applyToolPanelState();
}

void ToolPanelComponent::showToolView(std::u16string_view key, bool focus) {
  Settings::BottomPanel& panel = settings_.settings().bottomPanel;
  // Asking for a view also unfolds the panel. Settings are saved only if this changed them, while
  // the state is applied in either case so that a panel not yet made gets made.
  if (!panel.visible || panel.collapsed) {
    panel.visible = true;
    panel.collapsed = false;
    settings_.scheduleSettingsSave();
  }
  applyToolPanelState();
  // Still null when the centre pane or render context is not there yet; the panel then stays
  // marked visible in the settings, but the requested key is not remembered.
  if (toolPanel_ == nullptr) return;
  toolPanel_->selectView(key);
  if (focus) toolPanel_->focusCurrentView();
}

// Needs the panel to exist already, as it does for features called from within ensureToolPanel.
// The panel takes over the view.
void ToolPanelComponent::addToolView(std::unique_ptr<IToolView> view) {
  toolPanel_->addView(std::move(view));
}

bool ToolPanelComponent::dispatchPanelCommand(std::uint16_t id) {
  // A reference into the live settings, so tests of panel.visible after a toggle see the new
  // value.
  Settings::BottomPanel& panel = settings_.settings().bottomPanel;
  switch (id) {
    case cmd::kBottomPanel:
      panel.visible = !panel.visible;
      applyToolPanelState();
      settings_.scheduleSettingsSave();
      // Focus follows the toggle: into the panel when it came up, otherwise back to the active
      // view so that the keyboard is not left in a hidden panel.
      if (panel.visible && toolPanel_ != nullptr) {
        toolPanel_->focusCurrentView();
      } else {
        host_.focusActiveView();
      }
      return true;
    case cmd::kMaximizeBottomPanel:
      // From hidden, the command only shows the panel, at normal size because the flag was cleared
      // on hiding; a second use maximizes it. Either way it ends unfolded.
      if (panel.visible) {
        toolPanelMaximized_ = !toolPanelMaximized_;
      } else {
        panel.visible = true;
      }
      panel.collapsed = false;
      applyToolPanelState();
      settings_.scheduleSettingsSave();
      return true;
    case cmd::kCollapseBottomPanel:
      // Folding toggles only a visible panel. From hidden the command opens it unfolded, whatever
      // the stored collapsed value was.
      if (panel.visible) {
        panel.collapsed = !panel.collapsed;
        // A folded panel is never maximized at the same time.
        if (panel.collapsed) toolPanelMaximized_ = false;
      } else {
        panel.visible = true;
        panel.collapsed = false;
      }
      applyToolPanelState();
      settings_.scheduleSettingsSave();
      if (panel.collapsed) host_.focusActiveView();
      return true;
    case cmd::kRecordView:
    case cmd::kShowFullLine:
      showToolView(kRecordViewKey, false);
      return true;
    case cmd::kInspectRecord:
      showToolView(kRecordViewKey, false);
      // Read again explicitly, so the command shows the current record even if the pane was
      // already open.
      refreshRecordPane();
      offered_->take<IInspectorRefresh>().refreshActiveViewState();
      return true;
    case cmd::kSystemView:
      showToolView(kSystemViewKey, true);
      return true;
    case cmd::kOutputView:
      showToolView(kOutputViewKey, true);
      return true;
    case cmd::kShowProblems:
      showToolView(kProblemsViewKey, true);
      return true;
    case cmd::kJobsView:
      showToolView(kJobsViewKey, true);
      return true;
    case cmd::kIncidentsView:
      showToolView(kIncidentsViewKey, true);
      return true;
    case cmd::kFocusViewer:
      host_.focusActiveView();
      return true;
    default:
      return false;
  }
}

// Chooses between two sources: if the workspace has an entry for the active view's document, the
// pane shows the selected event's details; otherwise, also with no active view, it reads through
// its own target callback.
void ToolPanelComponent::refreshRecordPane() {
  if (lineView_ == nullptr) return;
  // Held until the method returns, so it covers the description, the event details and the pane's
  // own read alike.
  const NonBlockingReadScope noWaiting;  // a slow share answers later, never holding the window
  peers_->formats.describeRecordSource();
  const ViewState* active = active_.activeView();
  if (active != nullptr && host_.workspace()->findEntry(active->documentId) != nullptr) {
    lineView_->showEventRecord(peers_->events.selectedEventDetails());
    return;
  }
  lineView_->refresh();
}

// The Record pane's step of the status strip refresh: a live view moves its caret with every new
// line, so the pane follows it at most every 250 ms; anything else is shown at once.
void ToolPanelComponent::stepRecordPane() {
  // A pane that is not in front is not read at all; its activated callback refreshes it when it
  // comes up.
  if (lineView_ == nullptr || !lineView_->isActive()) return;
  const ViewState* active = active_.activeView();
  const TabView* tail = active != nullptr ? host_.knownTailState(active->viewId) : nullptr;
  // The window's tail state decides once it is known; before that, the view's own follow state
  // does. No active view counts as not live and is shown at once.
  const bool live =
      active != nullptr && (tail != nullptr ? !tail->paused : active->paused != FollowState::Paused);
  const std::int64_t now = recordPaneTimer_.nowMs();
  if (!live || !recordPaneLastRefreshMs_ || now - *recordPaneLastRefreshMs_ >= kRecordPaneSpacingMs) {
    recordPaneLastRefreshMs_ = now;
    refreshRecordPane();
    return;
  }
  if (recordPanePending_) return;
  recordPanePending_ = true;
  // Runs the rest of the interval: last refresh at 1000 and now 1100 leaves 150 ms, while now 1245
  // leaves 5, raised to 10. Steps arriving meanwhile return at the pending flag, so a steady
  // stream of lines cannot postpone the refresh.
  const std::int64_t restMs = kRecordPaneSpacingMs - (now - *recordPaneLastRefreshMs_);
  recordPaneTimer_.start(std::max(restMs, kMinRecordPaneDelayMs));
}

void ToolPanelComponent::onRecordPaneTimer() {
  // The timer is of the repeating kind, so it is stopped here to fire once per start. The time is
  // noted before the refresh so that the next interval counts from this one.
  recordPaneTimer_.stop();
  recordPanePending_ = false;
  recordPaneLastRefreshMs_ = recordPaneTimer_.nowMs();
  refreshRecordPane();
}

RecordPaneTarget ToolPanelComponent::recordPaneTarget() {
  RecordPaneTarget target;
  const ViewState* active = active_.activeView();
  DocumentSession* session = active_.activeDocument();
  // Without an open document the default target goes back, with no read function and no view set
  // here.
  if (active == nullptr || session == nullptr || !session->isOpen()) return target;
  target.documentId = session->id();
  target.generation = session->generation();
  target.dataEnd = session->size();
  target.tabWidth = settings_.settings().viewer.tabWidth;
  target.format = session->format();
  target.formatDisplayName = formatDisplayName(*session, host_.workspace()->customFormats().get());
  // The closure holds the bare session pointer, so a target is for immediate use and must not
  // outlive the session.
  target.readWholeLine = [session](std::uint64_t caret, const WholeLineLimits& limits, WholeLine& result,
                                   const WholeLineHint* hint) {
    return session->readWholeLine(caret, limits, result, hint);
  };
  target.view = &host_.tailStateOf(active->viewId);
  return target;
}

// Sets the selection and caret of the active view. The anchor may lie after the caret, as when
// extending backwards, so the reveal range is sorted separately. Both ends are held to the
// document's size: with size 500, (450, 600) becomes anchor 450 and caret 500.
void ToolPanelComponent::goToRange(std::uint64_t anchor, std::uint64_t caret) {
  const ViewState* active = active_.activeView();
  DocumentSession* session = active_.activeDocument();
  if (active == nullptr || session == nullptr) return;
  TabView& tail = host_.tailStateOf(active->viewId);
  const std::uint64_t end = session->size();
  tail.anchor = std::min(anchor, end);
  tail.caret = std::min(caret, end);
  // Put here on purpose: a live view no longer takes the caret along to its end.
  tail.caretAtEnd = false;
  tail.revealStart = std::min(tail.caret, tail.anchor);
  tail.revealEnd = std::max(tail.caret, tail.anchor);
  tail.revealRequested = true;
  // Stored before the views are refreshed, so that they are redrawn from the finished state.
  host_.storeTailState(active->viewId);
  host_.refreshViewsOfDocument(active->documentId);
  // After the pane's own handler has returned: the refresh reaches the pane again.
  QTimer::singleShot(0, host_.window(), [this] { strip_.updateStatusStrip(); });
}

void ToolPanelComponent::wireLineView(CLineView& view) {
  CLineView::Callbacks c;
  c.currentTarget = [this] { return recordPaneTarget(); };
  c.setCaret = [this](std::uint64_t position) { goToRange(position, position); };
  // The mark is set first because goToRange stores the state and refreshes the views; mark and
  // selection then appear together.
  c.selectRange = [this](ByteRange range) {
    if (const ViewState* active = active_.activeView();
        active != nullptr && active_.activeDocument() != nullptr)
      markFieldRange(host_.tailStateOf(active->viewId), range.begin, range.end,
                     active_.activeDocument()->size());
    goToRange(range.begin, range.end);
  };
  c.showInViewer = [this] {
    if (const ViewState* active = active_.activeView()) host_.refreshViewsOfDocument(active->documentId);
    host_.focusActiveView();
  };
  c.activated = [this] { refreshRecordPane(); };
  c.copyText = [](const std::u16string& text, const std::u16string& what) {
    ui::copyTextToClipboard(text, what, false, false);
  };
  c.settingsChanged = [this] {
    if (toolPanel_ != nullptr) toolPanel_->refreshActiveView();
    settings_.scheduleSettingsSave();
  };
  c.selectBetween = [this](std::uint64_t from, std::uint64_t to) { goToRange(from, to); };
  // Only the caret moves: with the anchor at 100, position 40 selects 40 to 100 and leaves the
  // anchor at 100 for the next extension.
  c.extendSelection = [this](std::uint64_t position) {
    if (const ViewState* active = active_.activeView())
      goToRange(host_.tailStateOf(active->viewId).anchor, position);
  };
  c.selectWordAt = [this](std::uint64_t position) {
    DocumentSession* session = active_.activeDocument();
    if (session == nullptr) return;
    const auto word = session->wordAt(position);
    // Between words (on a space or a line end) nothing is selected, as in the log view.
    if (!word || word->end <= word->begin) return;
    goToRange(word->begin, word->end);
  };
  // The pane shows the file view's selection: copying it takes the view's bytes, not the pane's text.
  // Not the Copy command itself: that offers the copy to the focused pane first, which would call back here.
  c.copyInViewer = [this] { offered_->take<IViewerCopy>().copyViewSelection(false); };
  c.currentPosition = [this] { return host_.currentPosition(); };
  c.currentRecord = [this] { return host_.currentRecord(); };
  c.showFormatMenu = [this](QPoint screen) { peers_->formats.showFormatMenu(screen); };
  c.exportScope = [this](bool record) { peers_->exports.showExport(record ? 2 : 1, nullptr); };
  view.setCallbacks(std::move(c));
  peers_->fieldMenus.wireRecordPaneActions(view);
}

void ToolPanelComponent::releasePeers() {
  // From here on ensureToolPanel would skip the offered views; the directory itself is not owned
  // and may go away after this.
  offered_ = nullptr;
  peers_.release();
}

// Keeps the directory as well as the peers, because the offered views are looked up only when the
// panel is made. It must stay alive until releasePeers.
void ToolPanelComponent::takePeers(const PeerDirectory& peers) {
  offered_ = &peers;
  peers_.take({.fieldMenus = peers.take<IFieldMenus>(),
               .exports = peers.take<IDocumentExports>(),
               .formats = peers.take<IDocumentFormats>(),
               .terminals = peers.take<IPanelTerminals>(),
               .monitoring = peers.take<IMonitoredFiles>(),
               .events = peers.take<ISelectedEvent>(),
               .metrics = peers.take<IMetricsPanels>()});
}

}  // namespace qv::app
