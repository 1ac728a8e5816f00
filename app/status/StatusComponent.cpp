/*
 * Keeps the status strip and the window title in step with the active tab. A refresh gathers a
 * StatusStripState from the workspace, the host and the peers, has it composed into fields and
 * hands those to the strip; a click gathers the state again and opens what the field stands for.
 * Refreshes can be held, which merges them into one at the last release, or requested, which
 * spaces them by a one-shot timer. The message, the growth meters and the last time-range text
 * live here between refreshes. Refreshes and title updates reach through peers_, so takePeers has
 * to come before them.
 */
#include "app/status/StatusComponent.h"
#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/PeerDirectory.h"

#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <optional>

#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/IInspectorRefresh.h"
#include "app/framehost/reports/IAlertCounts.h"
#include "app/framehost/reports/IIncidentCounts.h"
#include "app/livesources/ISourceWatches.h"
#include "app/menus/MainMenu.h"
#include "app/problems/IProblemEntries.h"
#include "app/status/CStatusStrip.h"
#include "app/status/IChromeState.h"
#include "app/status/IEventFilterEdit.h"
#include "app/status/IForensicField.h"
#include "app/status/IFormatMenu.h"
#include "app/status/ILinkedTitle.h"
#include "app/status/IRecordPaneStep.h"
#include "app/status/IStatusHost.h"
#include "app/status/IStatusInspector.h"
#include "app/status/IStatusSeries.h"
#include "app/status/StatusComposition.h"
#include "app/status/StatusFieldClicks.h"
#include "app/tabfacts/FileTabFacts.h"
#include "app/tabfacts/OtherTabStatus.h"
#include "app/views/state/TabView.h"
#include "core/base/Format.h"
#include "core/diagnostics/PerfClock.h"
#include "core/forensic/ForensicBanner.h"
#include "core/problems/ProblemList.h"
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

// In microseconds, the unit of nowMicros_: 100 ms between requested refreshes.
constexpr std::uint64_t kStatusRefreshSpacingMicros = 100'000;
constexpr std::int64_t kMinStatusRefreshDelayMs = 10;
// The status strip samples the growth meter itself when the tick has not for 1.5 s.
constexpr std::int64_t kGrowthSampleStaleTicks = 15'000'000;
constexpr std::u16string_view kTitleSeparator = u" \u2014 ";

// Alpha is dropped; only the three colour channels carry over.
ColourRef colourRefOf(const QColor& colour) {
  return rgb(static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
             static_cast<std::uint8_t>(colour.blue()));
}

// The status colours of the theme in force (the dark theme has its own), darkened or lightened where
// they would be too faint to read as small text on the strip.
StatusColours statusColoursOf(const ui::Theme& theme) {
  // Worked out again only when the theme's colours change: each is a search of dozens of contrast ratios,
  // and the strip is refreshed several times for one key.
  static std::array<QColor, 4> madeFor;
  // Static, so one result serves the calls from every window of the process. It is empty until the
  // first call, which is why `made` is tested before the colours are compared.
  static std::optional<StatusColours> made;
  // The panel colour belongs to the key because the contrast is measured against it: a new
  // background alone calls for new text colours.
  const std::array<QColor, 4> now{theme.success, theme.warning, theme.error, theme.panel};
  if (!made || now != madeFor) {
    made = StatusColours{colourRefOf(ui::readableOn(theme.success, theme.panel)),
                         colourRefOf(ui::readableOn(theme.warning, theme.panel)),
                         colourRefOf(ui::readableOn(theme.error, theme.panel))};
    madeFor = now;
  }
  return *made;
}

}  // namespace

StatusComponent::StatusComponent(const FrameServices& services, IStatusHost& host, MicrosClock nowMicros)
    : host_(host), active_(services.activeView), nowMicros_(std::move(nowMicros)) {
  // An empty clock is replaced here, so the refresh code can call nowMicros_ without testing it.
  // The check reads the member because the parameter has been moved from.
  if (!nowMicros_) {
    nowMicros_ = [] {
      return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                            std::chrono::steady_clock::now().time_since_epoch())
                                            .count());
    };
  }
}

// Replaces the message and ties it to the tab active now. Any caret tie of the former message is
// cleared, so keepStatusAtCaret has to be called after this, not before.
void StatusComponent::setStatus(const std::u16string& text, bool problem) {
  statusMessage_ = text;
  statusIsProblem_ = problem;
  statusCaret_.reset();
  Workspace* workspace = host_.workspace();
  const ViewState* active = workspace != nullptr ? workspace->activeView() : nullptr;
  // 0 stands for no tab. A message set without an active tab is therefore not dropped by a later
  // tab switch, since dropStatusOfTab needs a nonzero previous tab that matches.
  statusView_ = active != nullptr ? active->viewId : 0;
  updateStatusStrip();
}

// Clears the message only if it was set in the tab being left. It does not refresh the strip; the
// activeViewChanged handler does that next.
void StatusComponent::dropStatusOfTab(std::uint32_t previous, std::uint32_t next) {
  if (previous == next || previous == 0 || statusView_ != previous) return;
  statusMessage_.clear();
  statusIsProblem_ = false;
  statusView_ = 0;
  statusCaret_.reset();
}

void StatusComponent::requestStatusStripRefresh() {
  // A waiting timer already covers this request. It is not restarted, so a steady stream of
  // requests cannot keep putting the refresh off.
  if (statusStripRefreshWaiting()) return;
  // Before the first refresh the full spacing counts as elapsed, so the first request runs at
  // once.
  const std::uint64_t since =
      lastStatusRefresh_ ? nowMicros_() - *lastStatusRefresh_ : kStatusRefreshSpacingMicros;
  if (since >= kStatusRefreshSpacingMicros) {
    updateStatusStrip();
    return;
  }
  // Rounded up to whole milliseconds so the timer does not fire before the spacing is over. With
  // 40,000 µs elapsed the rest is 60 ms; with 99,500 µs it is 1 ms, which the minimum raises to 10
  // ms.
  const auto restMs = static_cast<std::int64_t>((kStatusRefreshSpacingMicros - since + 999) / 1000);
  refreshTimer_.start(std::max(restMs, kMinStatusRefreshDelayMs));
}

RateReading StatusComponent::updateGrowthMeter(DocumentSession& session, std::int64_t now) {
  RateMeter& meter = session.rateMeter();
  // Creates an unstarted entry for a document seen for the first time; forgetGrowthMeter removes
  // it again.
  GrowthMeterStart& start = growthMeters_[session.id()];
  // Clearing `start` as well as the meter makes the document take a new base once it is open and
  // reachable again, so what arrived meanwhile does not show up as a burst of growth.
  if (!session.isOpen() || session.liveStatus() == LiveStatus::Offline) {
    meter.reset();
    start = {};
    return meter.last();
  }
  if (!start.started || start.generation != session.generation()) {
    const LineIndexState index = session.lineIndexState();
    // The tail is not fully scanned yet, so no base can be taken. The meter's last reading stands
    // until then, even when the generation has changed.
    if (index.tailScannedTo < index.dataEnd) return meter.last();
    // The base is the data end at this moment: with an end of 5,000 bytes, only lines after offset
    // 5,000 count. The generation is stored so that a later change of it leads back here.
    start = GrowthMeterStart{true, session.generation(), index.dataEnd};
    meter.reset();
  }
  // Without a line count (the head index has not reached the tail yet) the meter waits.
  const std::optional<std::uint64_t> lines = session.linesAfter(start.base);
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
  // The field's top minus the menu's height puts the menu's bottom edge at the field. Where no
  // screen contains the field's centre, this position is used unclamped.
  QPoint at(field.left(), field.top() - size.height());
  if (const QScreen* screen = QGuiApplication::screenAt(field.center())) {
    const QRect work = screen->availableGeometry();
    // QRect::right() is the last column inside, hence the + 1. On a work area from 0 to 1919, a
    // 300 pixel wide menu wanted at 1700 moves to 1620. The outer max keeps the left edge visible
    // when the menu is wider than the screen.
    at.setX(std::max(work.left(), std::min(at.x(), work.right() + 1 - size.width())));
    at.setY(std::max(work.top(), at.y()));
  }
  return at;
}

}  // namespace

// Not a pure read: it can drop a message tied to a caret and can feed the growth meter. Both the
// refresh and the click handler call it.
StatusStripState StatusComponent::gatherStatusStripState() {
  // A message tied to a caret lasts while its tab is active and the caret has not moved. This runs
  // before the message is copied into the state, so an outdated one is not shown once more.
  if (statusCaret_) {
    Workspace* workspace = host_.workspace();
    const ViewState* active = workspace != nullptr ? workspace->activeView() : nullptr;
    if (active == nullptr || active->viewId != statusView_ ||
        host_.tailStateOf(active->viewId).caret != *statusCaret_) {
      statusMessage_.clear();
      statusIsProblem_ = false;
      statusCaret_.reset();
    }
  }
  StatusStripState state;
  state.message = statusMessage_;
  state.messageIsProblem = statusIsProblem_;
  state.problemErrors = peers_->problems.problems().errorCount();
  state.problemWarnings = peers_->problems.problems().warningCount();
  const TailMonitor* monitor = host_.tailMonitor();
  state.monitoringPaused = monitor != nullptr && monitor->isPaused();
  if (const ForensicSession& forensic = forensicSession(); forensic.active) {
    state.forensic =
        ForensicStatus{forensicBanner(forensic), forensicIndicatorTip(forensic, forensicWriteSnapshot()),
                       forensic.mode == PersistenceMode::RestrictedOutput};
  }
  state.activeRules = peers_->alerts.enabledAlertCount();
  state.unreadAlerts = peers_->alerts.unreadAlertCount();
  state.incidents = peers_->incidents.incidentCounts();

  Workspace* workspace = host_.workspace();
  const ViewState* active = workspace != nullptr ? workspace->activeView() : nullptr;
  DocumentSession* session = active != nullptr ? workspace->findEntryById(active->documentId) : nullptr;
  // A document that exists but is not open does not count as a file tab; it goes to
  // gatherOtherTabStatus below, like views without a document session.
  if (session != nullptr && session->isOpen()) {
    state.tab = StatusTabKind::File;
    FileTabStatus& file = state.file;
    const TabView& view = host_.tailStateOf(active->viewId);
    file.paused = view.paused;
    file.followed = !session->options().archiveMember;
    file.caret = view.caret;
    file.anchor = view.anchor;
    const CurrentPosition place = host_.currentPosition();
    // Line and column are filled in separately, since either can be unknown while the other is
    // known.
    if (place.lineKnown) file.line = place.line;
    if (place.columnKnown) file.column = place.column;
    readFileTabFacts(file, *session, workspace->customFormats().get());
    if (file.paused) file.linesSincePause = session->linesAfter(view.pausedAt);
    file.shareUnreachable = session->liveStatus() == LiveStatus::Offline;
    file.monitor = monitorStateOf(*session);
    if (const std::optional<NamePattern> pattern = peers_->series.seriesPatternOf(session->id()))
      file.datedSeriesPattern = pattern->text();
    const std::int64_t now = preciseNow();
    // Covers the time when the tick does not sample. A reading 2 s old is renewed here, one 1 s
    // old is left alone. The rates are read from the meter afterwards, so they include the new
    // sample.
    if (now - session->rateMeter().last().time > kGrowthSampleStaleTicks) updateGrowthMeter(*session, now);
    const RateReading& growth = session->rateMeter().last();
    file.growthMeasured = growth.valid;
    file.bytesPerSecond = growth.firstPerSecond;
    file.linesPerSecond = growth.secondPerSecond;
  } else if (active != nullptr) {
    gatherOtherTabStatus(*workspace, *active, state);
  }
  return state;
}

// Translates the monitor's watch status into the form the live field uses. Without a monitor, a
// watch key or a status for that key, the result is returned before `valid` is set.
MonitorWatchState StatusComponent::monitorStateOf(const DocumentSession& session) const {
  MonitorWatchState watch;
  TailMonitor* monitor = host_.tailMonitor();
  const std::optional<std::uint64_t> key = peers_->watches.watchKeyOf(session.id());
  if (monitor == nullptr || !key) return watch;
  const std::optional<TailWatchStatus> status = monitor->status(*key);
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
  // Notifications count as used only while the folder watch works; a failed one is also reported
  // on its own in notificationsFailing.
  watch.usesNotifications = status->notificationsExpected && !status->folderWatchFailed;
  watch.networkLocation = status->location == PathLocation::Network;
  // Having a retry interval is what separates reconnecting from offline. An interval of 0 still
  // means reconnecting, though no nextRetryMs is given for it below.
  if (session.liveStatus() == LiveStatus::Offline)
    watch.shareState = status->availabilityIntervalMs ? ShareState::Reconnecting : ShareState::Offline;
  watch.failedChecks = status->errorLevel;
  watch.notificationsFailing = status->folderWatchFailed;
  // The intervals are converted to unsigned, so the test for a positive value keeps a negative one
  // from becoming a huge wait.
  if (status->polled && status->pollIntervalMs > 0)
    watch.checkIntervalMs = static_cast<std::uint64_t>(status->pollIntervalMs);
  if (status->availabilityIntervalMs && *status->availabilityIntervalMs > 0)
    watch.nextRetryMs = static_cast<std::uint64_t>(*status->availabilityIntervalMs);
  return watch;
}

// Only the release that brings the count to 0 refreshes, and only if a refresh was asked for in
// between: after two holds the first release does nothing. A release without a hold leaves the
// count at 0.
void StatusComponent::releaseStripUpdates() {
  if (stripHolds_ > 0) --stripHolds_;
  if (stripHolds_ > 0 || !stripUpdateHeld_) return;
  stripUpdateHeld_ = false;
  updateStatusStrip();
}

void StatusComponent::updateStatusStrip() {
  // While held, nothing at all is done, not even for the toolbar; the request is remembered for
  // releaseStripUpdates.
  if (stripHolds_ > 0) {
    stripUpdateHeld_ = true;
    return;
  }
  // Comes before the strip is tested, so the toolbar is updated even while there is no strip.
  peers_->chrome.updateChromeState();
  CStatusStrip* strip = host_.statusStrip();
  if (strip == nullptr || host_.exiting()) return;
  const NonBlockingReadScope noWaiting;  // a slow share answers later, never holding the window
  // Each refresh that gets this far restarts the spacing, whether it was requested or called
  // directly. Stopping the timer drops a waiting refresh that this one makes needless.
  lastStatusRefresh_ = nowMicros_();
  refreshTimer_.stop();
  const StatusStripState state = gatherStatusStripState();
  peers_->recordPane.stepRecordPane();
  peers_->inspector.stepInspector();
  std::vector<StatusField> fields = composeStatusFields(state, statusColoursOf(ui::currentTheme()));
  // Stays empty without a time-range field, so a range that disappears counts as a change too. The
  // text is taken before the fields are moved into the strip.
  std::u16string timeRangeText;
  for (const StatusField& field : fields)
    if (field.id == kFieldTimeRange) timeRangeText = field.text;
  if (timeRangeText != lastTimeRangeText_) {
    lastTimeRangeText_ = std::move(timeRangeText);
    peers_->inspectorRefresh.scheduleInspectorRefresh();
  }
  strip->setFields(std::move(fields));
  host_.redrawTabStrips();
}

void StatusComponent::onStatusFieldClick(std::int32_t fieldId, bool rightButton, QRect screen) {
  // The click is judged by the state as it is now, which may differ from what the strip last drew.
  const StatusStripState state = gatherStatusStripState();
  const bool hasDocument = state.tab == StatusTabKind::File;
  const StatusClick click = statusFieldClick(fieldId, rightButton, state);
  switch (click.kind) {
    case StatusClickKind::Command:
      return host_.runCommand(static_cast<std::uint16_t>(click.command));
    case StatusClickKind::FormatMenu:
      return peers_->formatMenu.showFormatMenu(screen.topLeft());
    case StatusClickKind::EncodingMenu: {
      // The menu is deleted when this case ends, so tracking has to be finished with it by the
      // time showFieldMenu returns. The other menus built here follow the same rule.
      const std::unique_ptr<QMenu> menu(buildEncodingMenu(host_.menuParent()));
      return showFieldMenu(*menu, screen);
    }
    case StatusClickKind::PositionMenu: {
      const std::unique_ptr<QMenu> menu(buildPositionMenu(hasDocument && host_.currentPosition().lineKnown,
                                                          hasDocument, host_.menuParent()));
      return showFieldMenu(*menu, screen);
    }
    case StatusClickKind::AlertsMenu: {
      const std::unique_ptr<QMenu> menu(
          buildAlertsMenu(hasDocument, state.unreadAlerts > 0, state.monitoringPaused, host_.menuParent()));
      return showFieldMenu(*menu, screen);
    }
    case StatusClickKind::ShowInspector:
      return peers_->inspector.focusInspector();
    case StatusClickKind::EventFilter: {
      const ViewState* active = active_.activeView();
      // The workspace is used without a null test because it is reached only when there is an
      // active view. A tab that has no event log session opens nothing.
      if (const EventLogSession* events =
              active != nullptr ? host_.workspace()->findEntry(active->documentId) : nullptr)
        peers_->eventFilters.editEventFilter(events->source());
      return;
    }
    case StatusClickKind::ForensicMenu:
      // This menu opens at the click point itself, not above the field.
      return peers_->forensic.forensicMenu(QRect(host_.statusStrip()->lastClickPoint(), QSize(1, 1)));
    case StatusClickKind::ForensicReport:
      return peers_->forensic.showForensicReport();
    default:
      return;
  }
}

void StatusComponent::showFieldMenu(QMenu& menu, QRect field) {
  // aboveField themes and measures the menu first, so the menu must have all its entries by now.
  host_.trackCommandMenu(menu, aboveField(menu, field));
}

// Builds the title from the inside out. A file in a linked window under Forensic Mode reads
// "[banner] app.log — /var/log — program [Window 2]". A view without a document session has no
// folder part, and without a name just the program's name remains.
void StatusComponent::updateWindowTitle() {
  std::u16string title = u"Varnek";
  Workspace* workspace = host_.workspace();
  if (const ViewState* active = workspace != nullptr ? workspace->activeView() : nullptr) {
    const std::u16string name = workspace->displayNameOf(active->viewId);
    if (const DocumentSession* session = workspace->findEntryById(active->documentId)) {
      title = name + std::u16string(kTitleSeparator) + parentPath(session->path()) +
              std::u16string(kTitleSeparator) + u"Varnek";
    } else if (!name.empty()) {
      title = name + std::u16string(kTitleSeparator) + u"Varnek";
    }
  }
  if (const ForensicSession& forensic = forensicSession(); forensic.active)
    title = u"[" + forensicBanner(forensic) + u"] " + title;
  // A linked window keeps its number when it becomes the main window.
  if (host_.showsWindowNumber()) title += format(u" [Window {}]", peers_->linked.windowNumber());
  host_.setWindowTitle(title);
  // Comes after the new title is set, so the group is told of a title already in place.
  peers_->linked.scheduleLinkedRefresh();
}

void StatusComponent::subscribe(FrameEvents& events) {
  // The order matters: the strip would otherwise be drawn once more with the message of the tab
  // just left.
  events.activeViewChanged.subscribe([this](std::uint32_t previous, std::uint32_t next) {
    dropStatusOfTab(previous, next);
    updateWindowTitle();
    updateStatusStrip();
  });
  events.layoutChanged.subscribe([this] {
    updateWindowTitle();
    updateStatusStrip();
  });
  events.dpiChanged.subscribe([this](std::uint32_t) {
    // The fields are refitted before the refresh hands the strip new ones. The strip can still be
    // null here.
    if (CStatusStrip* strip = host_.statusStrip()) strip->refitFields();
    updateStatusStrip();
  });
  events.shownSecondTicked.subscribe([this] {
    // Sampled before the refresh so that the strip shows the rates of this tick.
    if (DocumentSession* active = active_.activeDocument()) updateGrowthMeter(*active, preciseNow());
    updateStatusStrip();
  });
}

void StatusComponent::takePeers(const PeerDirectory& peers) {
  // Designated initialisers have to follow the declaration order of Peers, so a new peer goes in
  // the same place in both lists.
  peers_.take({.watches = peers.take<ISourceWatches>(),
               .problems = peers.take<IProblemEntries>(),
               .alerts = peers.take<IAlertCounts>(),
               .incidents = peers.take<IIncidentCounts>(),
               .forensic = peers.take<IForensicField>(),
               .series = peers.take<IStatusSeries>(),
               .chrome = peers.take<IChromeState>(),
               .recordPane = peers.take<IRecordPaneStep>(),
               .inspector = peers.take<IStatusInspector>(),
               .inspectorRefresh = peers.take<IInspectorRefresh>(),
               .formatMenu = peers.take<IFormatMenu>(),
               .eventFilters = peers.take<IEventFilterEdit>(),
               .linked = peers.take<ILinkedTitle>()});
}

void StatusComponent::offerPeers(PeerDirectory& peers) {
  // Each interface is offered on this same object, so the other parts see only the narrow side
  // they ask for.
  peers.offer<IGrowthMeters>(*this);
  peers.offer<IStatusText>(*this);
  peers.offer<IWindowTitle>(*this);
}

}  // namespace qv::app
