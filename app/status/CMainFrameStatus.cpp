// The status strip and the window title.

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <algorithm>
#include <memory>

#include "app/alerts/AlertsComponent.h"
#include "app/eventtab/EventTabsComponent.h"
#include "app/findbar/FindBarComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/incidents/IncidentsComponent.h"
#include "app/linked/LinkedWindowsComponent.h"
#include "app/menus/MainMenu.h"
#include "app/series/SeriesComponent.h"
#include "app/status/CStatusStrip.h"
#include "app/status/StatusComposition.h"
#include "app/status/StatusFieldClicks.h"
#include "app/tabfacts/FileTabFacts.h"
#include "app/topchrome/TopChromeComponent.h"
#include "app/views/state/TailViewState.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/base/Format.h"
#include "core/diagnostics/PerfClock.h"
#include "core/forensic/ForensicBanner.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "eventlog/session/EventLogSession.h"
#include "formats/custom/CustomFormatStore.h"
#include "formats/resolution/CustomProfiles.h"
#include "sources/file/PathHelpers.h"
#include "sources/gate/AsyncReadGate.h"
#include "sources/text/TextEncoding.h"
#include "sources/watch/TailMonitor.h"
#include "ui/base/QtText.h"
#include "ui/menus/PopupMenu.h"
#include "ui/theme/ReadableColour.h"
#include "ui/theme/Theme.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// The spacing, 100 ms, holds only for requestStatusStripRefresh; a direct call of
// updateStatusStrip is not held back.
constexpr std::uint64_t kStatusRefreshSpacingMicros = 100'000;
constexpr std::int64_t kMinStatusRefreshDelayMs = 10;
// The status strip samples the growth meter itself when the tick has not for 1.5 s.
constexpr std::int64_t kGrowthSampleStaleTicks = 15'000'000;
constexpr std::u16string_view kTitleSeparator = u" \u2014 ";

// The alpha of the colour is dropped.
ColourRef colourRefOf(const QColor& colour) {
  return rgb(static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
             static_cast<std::uint8_t>(colour.blue()));
}

// The status colours of the theme in force (the dark theme has its own), darkened or lightened where
// they would be too faint to read as small text on the strip.
StatusColours statusColoursOf(const ui::Theme& theme) {
  return StatusColours{colourRefOf(ui::readableOn(theme.success, theme.panel)),
                       colourRefOf(ui::readableOn(theme.warning, theme.panel)),
                       colourRefOf(ui::readableOn(theme.error, theme.panel))};
}

}  // namespace

// The message is tied to the view that is active now, so that dropStatusOfTab can remove it when
// the user leaves that tab. With no active view the owner is 0, and the message then outlives tab
// changes until another one replaces it.
void CMainFrame::setStatus(const std::u16string& text, bool problem) {
  statusMessage_ = text;
  statusIsProblem_ = problem;
  const ViewState* active = workspace_ ? workspace_->activeView() : nullptr;
  statusView_ = active != nullptr ? active->viewId : 0;
  updateStatusStrip();
}

void CMainFrame::dropStatusOfTab(std::uint32_t previous, std::uint32_t next) {
  // The test for 0 matters: a message set without an active view also has owner 0 and would
  // otherwise match. Nothing is redrawn here, so the old text stays on the strip until the next
  // updateStatusStrip.
  if (previous == next || previous == 0 || statusView_ != previous) return;
  statusMessage_.clear();
  statusIsProblem_ = false;
  statusView_ = 0;
}

// Limits how often the strip is rebuilt when requests come in quick succession. The first request
// after a quiet spell is served at once; one that comes too early starts timer 12, and further
// requests are dropped while that timer runs, since the waiting refresh will gather the state
// afresh.
void CMainFrame::requestStatusStripRefresh() {
  if (timers_.isActive(12)) return;
  // A stamp of 0 means the strip has not been refreshed yet, which counts as a full spacing gone
  // by.
  const std::uint64_t since =
      lastStatusRefresh_ == 0 ? kStatusRefreshSpacingMicros : qpcMicrosSince(lastStatusRefresh_);
  if (since >= kStatusRefreshSpacingMicros) {
    updateStatusStrip();
    return;
  }
  // Rounded up to whole milliseconds, so the timer does not fire before the spacing is over:
  // 30,500 microseconds after the last refresh, 69,500 are left and the timer gets 70 ms. After
  // 95,000 the rest would be 5 ms, which is raised to 10.
  const auto restMs = static_cast<std::int64_t>((kStatusRefreshSpacingMicros - since + 999) / 1000);
  timers_.start(12, std::max(restMs, kMinStatusRefreshDelayMs));
}

// Feeds the session's meter with its size and the number of lines gained since a fixed start, and
// returns the latest reading. When a sample can't be taken yet, the earlier reading is returned
// unchanged.
RateReading CMainFrame::updateGrowthMeter(DocumentSession& session, std::int64_t now) {
  RateMeter& meter = session.rateMeter();
  // The lookup adds an empty entry for a session seen for the first time.
  GrowthMeterStart& start = growthMeters_[session.id()];
  if (!session.isOpen() || session.liveStatus() == LiveStatus::Offline) {
    // Meter and start are cleared together, so a file that comes back is measured from a new start
    // and what it gained while away does not show as a burst.
    meter.reset();
    start = {};
    return meter.last();
  }
  // A new generation makes the old start position meaningless, so the count begins again at the
  // current end of the data.
  if (!start.started || start.generation != session.generation()) {
    const LineIndexState index = session.lineIndexState();
    // The start is taken only once the tail has been scanned to the end of the data. Until then it
    // is left as it was, so the next call tries again.
    if (index.tailScannedTo < index.dataEnd) return meter.last();
    start = GrowthMeterStart{true, session.generation(), index.dataEnd};
    meter.reset();
  }
  // Without a line count (the head index has not reached the tail yet) the meter waits.
  const std::optional<std::uint64_t> lines = session.newLinesSince(start.base);
  if (!lines) return meter.last();
  return meter.update(now, session.size(), *lines);
}

namespace {

// A field's menu opens upward from the strip, its bottom at the field's top, and within the field's
// screen. Themed first: the dark theme's items are wider than the desktop's, and the size measured before
// would leave the menu running past the screen's edge.
QPoint aboveField(QMenu& menu, QRect field) {
  ui::prepareMenuForTheme(&menu);
  const QSize size = menu.sizeHint();
  QPoint at(field.left(), field.top() - size.height());
  // No screen is found when the field's centre lies outside all of them; the place is then left as
  // computed.
  if (const QScreen* screen = QGuiApplication::screenAt(field.center())) {
    const QRect work = screen->availableGeometry();
    // QRect::right() is the last pixel inside, hence the + 1. On a screen from 0 to 1919, a menu
    // 300 wide for a field at 1800 moves to 1620. The max is applied last, so a menu wider than
    // the screen keeps its left edge visible.
    at.setX(std::max(work.left(), std::min(at.x(), work.right() + 1 - size.width())));
    at.setY(std::max(work.top(), at.y()));
  }
  return at;
}

}  // namespace

// Collects what the strip shows into plain data, for drawing and also for deciding what a click
// does. It is not a pure read: it can take a growth sample for the active file.
StatusStripState CMainFrame::gatherStatusStripState() {
  StatusStripState state;
  state.message = statusMessage_;
  state.messageIsProblem = statusIsProblem_;
  state.problemErrors = problems_.errorCount();
  state.problemWarnings = problems_.warningCount();
  state.monitoringPaused = tailMonitor_ && tailMonitor_->paused();
  if (const ForensicSession& forensic = forensicSession(); forensic.active) {
    state.forensic =
        ForensicStatus{forensicBanner(forensic), forensicIndicatorTip(forensic, forensicWriteSnapshot()),
                       forensic.mode == PersistenceMode::RestrictedOutput};
  }
  state.activeRules = static_cast<std::uint64_t>(
      std::count_if(alerts().alertDefinitions().begin(), alerts().alertDefinitions().end(),
                    [](const AlertDefinition& rule) { return rule.enabled; }));
  state.unreadAlerts = alerts().unreadAlertCount();
  state.incidents = incidents_->incidentCounts();

  const ViewState* active = workspace_ ? workspace_->activeView() : nullptr;
  // Null when the active tab has no document session. Such a tab, and one whose session is closed,
  // is described by gatherOtherTabStatus instead; with no active view the tab part keeps its
  // defaults.
  DocumentSession* session = active != nullptr ? workspace_->findEntryById(active->documentId) : nullptr;
  if (session != nullptr && session->isOpen()) {
    state.tab = StatusTabKind::File;
    FileTabStatus& file = state.file;
    const TailViewState& view = tailStateOf(active->viewId);
    file.paused = view.paused;
    file.caret = view.caret;
    file.anchor = view.anchor;
    const CurrentPosition place = currentPosition();
    // Line and column become known independently, so each is filled in only when its own flag is
    // set.
    if (place.lineKnown) file.line = place.line;
    if (place.columnKnown) file.column = place.column;
    readFileTabFacts(file, *session, workspace_->customFormats().get());
    if (file.paused) file.linesSincePause = session->newLinesSince(view.pausedAt);
    file.shareUnreachable = session->liveStatus() == LiveStatus::Offline;
    file.monitor = monitorStateOf(*session);
    if (const std::optional<NamePattern> pattern = series_->seriesPatternOf(session->id()))
      file.datedSeriesPattern = pattern->text();
    const std::int64_t now = preciseNow();
    // The sample comes before growth is read, so a stale meter shows its new reading in this same
    // pass.
    if (now - session->rateMeter().last().time > kGrowthSampleStaleTicks) updateGrowthMeter(*session, now);
    const RateReading& growth = session->rateMeter().last();
    file.growthMeasured = growth.valid;
    file.bytesPerSecond = growth.firstPerSecond;
    file.linesPerSecond = growth.secondPerSecond;
  } else if (active != nullptr) {
    gatherOtherTabStatus(*active, state);
  }
  return state;
}

// Follows the session id to its watch and the watch to its status. If the monitor, the watch or
// the status is absent, the result is returned with valid unset, and the other members say
// nothing.
MonitorWatchState CMainFrame::monitorStateOf(const DocumentSession& session) const {
  MonitorWatchState watch;
  const auto key = documentWatches_.find(session.id());
  if (!tailMonitor_ || key == documentWatches_.end()) return watch;
  const std::optional<TailWatchStatus> status = tailMonitor_->status(key->second);
  if (!status) return watch;
  watch.valid = true;
  switch (status->refresh.kind) {
    case RefreshKind::Event:
      watch.mode = MonitorRefresh::Event;
      break;
    case RefreshKind::Poll:
      watch.mode = MonitorRefresh::Poll;
      break;
    case RefreshKind::Auto:
      watch.mode = MonitorRefresh::Auto;
      break;
  }
  // A failed folder watch cancels the expectation, so notifications count as used only while they
  // can arrive.
  watch.usesNotifications = status->notificationsExpected && !status->folderWatchFailed;
  watch.networkLocation = status->location == PathLocation::Network;
  // An offline share counts as reconnecting when a retry interval exists at all. An interval of 0
  // therefore gives Reconnecting, but no nextRetryMs below.
  if (session.liveStatus() == LiveStatus::Offline)
    watch.shareState = status->availabilityIntervalMs ? ShareState::Reconnecting : ShareState::Offline;
  watch.failedChecks = status->errorLevel;
  watch.notificationsFailing = status->folderWatchFailed;
  if (status->polled && status->pollIntervalMs > 0)
    watch.checkIntervalMs = static_cast<std::uint64_t>(status->pollIntervalMs);
  if (status->availabilityIntervalMs && *status->availabilityIntervalMs > 0)
    watch.nextRetryMs = static_cast<std::uint64_t>(*status->availabilityIntervalMs);
  return watch;
}

// The central refresh: it gathers the state, steps the record pane and the inspector, and then
// hands the composed fields to the strip. The chrome is updated first, even when there is no strip
// or the window is exiting.
void CMainFrame::updateStatusStrip() {
  chrome_->updateChromeState();
  if (statusStrip_ == nullptr || exiting_) return;
  const NonBlockingReadScope noWaiting;  // a slow share answers later, never holding the window
  lastStatusRefresh_ = perfCounterNow();
  // This refresh does the work of a waiting one, so the timer is stopped. Left running, it would
  // also make requestStatusStripRefresh drop new requests.
  timers_.kill(12);
  const StatusStripState state = gatherStatusStripState();
  stepRecordPane();
  stepInspector();
  std::vector<StatusField> fields = composeStatusFields(state, statusColoursOf(ui::currentTheme()));
  std::u16string timeRangeText;
  // The fields must be searched before they are moved into the strip below. The inspector is
  // refreshed only when the time range text differs from the last one, not on each refresh.
  for (const StatusField& field : fields)
    if (field.id == kFieldTimeRange) timeRangeText = field.text;
  if (timeRangeText != lastTimeRangeText_) {
    lastTimeRangeText_ = std::move(timeRangeText);
    scheduleInspectorRefresh();
  }
  statusStrip_->setFields(std::move(fields));
  if (workspaceView_ != nullptr) workspaceView_->refreshTabStrips();
}

void CMainFrame::onStatusFieldClick(std::int32_t fieldId, bool rightButton, QRect screen) {
  // Gathered again at the click, so the menus are enabled by the present state and not by what the
  // strip last drew.
  const StatusStripState state = gatherStatusStripState();
  const bool hasDocument = state.tab == StatusTabKind::File;
  const StatusClick click = statusFieldClick(fieldId, rightButton, state);
  switch (click.kind) {
    case StatusClickKind::Command:
      return dispatchCommand(static_cast<std::uint16_t>(click.command));
    case StatusClickKind::FormatMenu:
      return showFormatMenu(screen.topLeft());
    case StatusClickKind::EncodingMenu: {
      // The menu is destroyed when this case returns, so trackCommandMenu must be finished with it
      // by then; the same holds for the menus below.
      const std::unique_ptr<QMenu> menu(buildEncodingMenu(this));
      return trackCommandMenu(*menu, aboveField(*menu, screen));
    }
    case StatusClickKind::PositionMenu: {
      const std::unique_ptr<QMenu> menu(
          buildPositionMenu(hasDocument && currentPosition().lineKnown, hasDocument, this));
      return trackCommandMenu(*menu, aboveField(*menu, screen));
    }
    case StatusClickKind::AlertsMenu: {
      const std::unique_ptr<QMenu> menu(
          buildAlertsMenu(hasDocument, state.unreadAlerts > 0, state.monitoringPaused, this));
      return trackCommandMenu(*menu, aboveField(*menu, screen));
    }
    case StatusClickKind::ShowInspector:
      return focusInspector();
    case StatusClickKind::EventFilter: {
      const ViewState* active = activeView();
      // When the lookup finds no event log for the active tab, the click does nothing.
      if (const EventLogSession* events =
              active != nullptr ? workspace_->findEntry(active->documentId) : nullptr)
        eventTabs_->editEventFilter(events->source());
      return;
    }
    case StatusClickKind::ForensicMenu:
      // This menu opens at the click point itself, not above the field.
      return forensicMenu(QRect(statusStrip_->lastClickPoint(), QSize(1, 1)));
    case StatusClickKind::ForensicReport:
      return showForensicReport();
    default:
      return;
  }
}

// Brings the window in line with the workspace after its panes, tabs or active view have changed.
// Without a view or a workspace nothing runs, the save included. The active pane is passed on
// before the views are laid out.
void CMainFrame::refreshWorkspaceView() {
  if (workspaceView_ == nullptr || !workspace_) return;
  workspaceView_->setActivePane(workspace_->activePaneId());
  workspaceView_->layoutViews();
  findBar_->syncFindBar();
  updateWindowTitle();
  updateStatusStrip();
  scheduleWorkspaceSave();
}

// Builds the title from the active tab outwards: name, folder and Varnek for a file, name and
// Varnek for another tab that has a name, and Varnek alone otherwise. The forensic banner goes in
// front in brackets and the window number at the end, as in "[banner] name — folder — Varnek
// [Window 2]".
void CMainFrame::updateWindowTitle() {
  std::u16string title = u"Varnek";
  if (const ViewState* active = workspace_ ? workspace_->activeView() : nullptr) {
    const std::u16string name = workspace_->displayNameOf(active->viewId);
    if (const DocumentSession* session = workspace_->findEntryById(active->documentId)) {
      title = name + std::u16string(kTitleSeparator) + parentPath(session->path()) +
              std::u16string(kTitleSeparator) + u"Varnek";
    } else if (!name.empty()) {
      title = name + std::u16string(kTitleSeparator) + u"Varnek";
    }
  }
  if (const ForensicSession& forensic = forensicSession(); forensic.active)
    title = u"[" + forensicBanner(forensic) + u"] " + title;
  // A linked window keeps its number when it becomes the main window.
  if (role_ == WindowRole::Linked || start_->linked)
    title += format(u" [Window {}]", linkedWindows().windowNumber());
  setWindowTitle(ui::toQString(title));
  linkedWindows().scheduleLinkedRefresh();
}

}  // namespace qv::app
