// The status strip and the window title.

#include <QMenu>

#include <algorithm>
#include <memory>

#include "app/frame/CMainFrame.h"
#include "app/menus/MainMenu.h"
#include "app/status/CStatusStrip.h"
#include "app/status/StatusComposition.h"
#include "app/status/StatusFieldClicks.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/diagnostics/PerfClock.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "formats/custom/CustomFormatStore.h"
#include "formats/resolution/CustomProfiles.h"
#include "sources/file/PathHelpers.h"
#include "sources/text/TextEncoding.h"
#include "ui/base/QtText.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Spacing in microseconds, so 100 ms between refreshes that go through requestStatusStripRefresh.
// Direct calls to updateStatusStrip are not held back by it.
constexpr std::uint64_t kStatusRefreshSpacingMicros = 100'000;
constexpr std::int64_t kMinStatusRefreshDelayMs = 10;
// The status strip samples the growth meter itself when the tick has not for 1.5 s.
constexpr std::int64_t kGrowthSampleStaleTicks = 15'000'000;
constexpr std::u16string_view kTitleSeparator = u" \u2014 ";

}  // namespace

// The text and its problem flag are kept in members because updateStatusStrip rebuilds the fields
// from scratch; the message therefore stays through later refreshes until the next call replaces
// it. The strip is redrawn at once, whatever the spacing.
void CMainFrame::setStatus(const std::u16string& text, bool problem) {
  statusMessage_ = text;
  statusIsProblem_ = problem;
  updateStatusStrip();
}

void CMainFrame::requestStatusStripRefresh() {
  // While timer 12 runs, a burst of requests folds into the one pending, and its due time is not
  // pushed back.
  if (timers_.isActive(12)) return;
  // Zero means no refresh has happened yet; it counts as a full spacing elapsed, so the first
  // request draws immediately.
  const std::uint64_t since =
      lastStatusRefresh_ == 0 ? kStatusRefreshSpacingMicros : qpcMicrosSince(lastStatusRefresh_);
  if (since >= kStatusRefreshSpacingMicros) {
    updateStatusStrip();
    return;
  }
  // The subtraction cannot wrap, since the branch above took every larger value. Adding 999 rounds
  // up to whole milliseconds: 35,500 us elapsed leaves 64,500, which gives 65 ms. At 99,500 us the
  // rest is 1 ms, and the minimum raises it to 10.
  const auto restMs = static_cast<std::int64_t>((kStatusRefreshSpacingMicros - since + 999) / 1000);
  timers_.start(12, std::max(restMs, kMinStatusRefreshDelayMs));
}

RateReading CMainFrame::updateGrowthMeter(DocumentSession& session, std::int64_t now) {
  RateMeter& meter = session.rateMeter();
  GrowthMeterStart& start = growthMeters_[session.id()];
  // A closed or offline session loses both its readings and its baseline, so a later sample has to
  // set a new starting point.
  if (!session.isOpen() || session.liveStatus() == LiveStatus::Offline) {
    meter.reset();
    start = {};
    return meter.last();
  }
  // A baseline holds for one generation of the session only. It is set once the tail scan has
  // reached the end of the data; until then the last reading is returned unchanged. The meter is
  // reset with it, so counts from two baselines never form one rate.
  if (!start.started || start.generation != session.generation()) {
    const LineIndexState index = session.lineIndexState();
    if (index.tailScannedTo < index.dataEnd) return meter.last();
    start = GrowthMeterStart{true, session.generation(), index.dataEnd};
    meter.reset();
  }
  // Without a line count (the head index has not reached the tail yet) the meter waits.
  const std::optional<std::uint64_t> lines = session.newLinesSince(start.base);
  if (!lines) return meter.last();
  // Both values are running totals, the size in bytes and the lines since the baseline, not
  // increments.
  return meter.update(now, session.size(), *lines);
}

void CMainFrame::updateStatusStrip() {
  if (statusStrip_ == nullptr) return;
  // Stamped here rather than in requestStatusStripRefresh, so that direct refreshes also restart
  // the spacing.
  lastStatusRefresh_ = perfCounterNow();
  StatusStripState state;
  state.message = statusMessage_;
  state.messageIsProblem = statusIsProblem_;
  state.problemErrors = problems_.errorCount();
  state.problemWarnings = problems_.warningCount();
  const ViewState* active = workspace_ ? workspace_->activeView() : nullptr;
  DocumentSession* session = active != nullptr ? workspace_->findEntryById(active->documentId) : nullptr;
  if (session != nullptr && session->isOpen()) {
    state.tab = StatusTabKind::File;
    FileTabStatus& file = state.file;
    // A view's tail state, when there is one, takes precedence over the view's own caret, anchor
    // and pause flag.
    const auto tail = tailStates_.find(active->viewId);
    const std::uint64_t caret = tail != tailStates_.end() ? tail->second.caret : active->caret;
    file.paused = tail != tailStates_.end() ? tail->second.paused : active->paused == FollowState::Paused;
    file.caret = caret;
    file.anchor = tail != tailStates_.end() ? tail->second.anchor : active->anchor;
    file.line = session->lineNumberAt(caret);
    file.dataStart = session->scanner().dataStart();
    file.fileSize = session->size();
    file.encodingName = encodingDisplayName(session->encoding());
    file.lineEndings = session->lineEndings();
    const FormatReference& format = session->formatReference();
    file.formatShortName = std::u16string(builtinFormatInfo(format.kind).shortName);
    file.formatDisplayName = formatReferenceName(format, workspace_->customFormats().get());
    file.customFormat = format.kind == kFormatCustom;
    file.formatChosen = session->viewAsChoice().has_value();
    if (file.paused && tail != tailStates_.end())
      file.linesSincePause = session->newLinesSince(tail->second.pausedAt);
    const std::int64_t now = preciseNow();
    // The sample may be refused while the line index catches up, so the reading is fetched
    // afterwards and carries its own valid flag.
    if (now - session->rateMeter().last().time > kGrowthSampleStaleTicks) updateGrowthMeter(*session, now);
    const RateReading& growth = session->rateMeter().last();
    file.growthMeasured = growth.valid;
    file.bytesPerSecond = growth.firstPerSecond;
    file.linesPerSecond = growth.secondPerSecond;
  }
  // Reached with or without an open document, so both panes are also stepped when the last tab has
  // gone.
  stepRecordPane();
  stepInspector();
  statusStrip_->setFields(composeStatusFields(state, StatusColours{}));
  if (workspaceView_ != nullptr) workspaceView_->refreshTabStrips();
}

void CMainFrame::onStatusFieldClicked(std::int32_t fieldId, bool rightButton, QRect screen) {
  StatusStripState state;
  const DocumentSession* session = activeDocument();
  const bool hasDocument = session != nullptr && session->isOpen();
  // Only the tab kind is filled in: the click is resolved from that, the field and the button, not
  // from the values the strip displays.
  if (hasDocument) state.tab = StatusTabKind::File;
  const StatusClick click = statusFieldClick(fieldId, rightButton, state);
  switch (click.kind) {
    case StatusClickKind::Command:
      return dispatchCommand(static_cast<std::uint16_t>(click.command));
    case StatusClickKind::FormatMenu:
      return showFormatMenu(screen.topLeft());
    case StatusClickKind::EncodingMenu: {
      // The unique_ptr deletes the menu when this block ends, even though the window may be its
      // parent; nothing may keep the pointer after trackCommandMenu returns.
      const std::unique_ptr<QMenu> menu(buildEncodingMenu(this));
      return trackCommandMenu(*menu, screen.topLeft());
    }
    case StatusClickKind::PositionMenu: {
      // currentPosition is asked only when a document is open, because the && stops first
      // otherwise.
      const std::unique_ptr<QMenu> menu(
          buildPositionMenu(hasDocument && currentPosition().lineKnown, hasDocument, this));
      return trackCommandMenu(*menu, screen.topLeft());
    }
    case StatusClickKind::ShowInspector:
      return focusInspector();
    default:
      // The alerts, the event filter and forensic mode are not part of this window yet.
      return;
  }
}

// Does nothing until both the view and the workspace exist. The active pane is set before the
// layout, and each call also schedules a workspace save.
void CMainFrame::refreshWorkspaceView() {
  if (workspaceView_ == nullptr || !workspace_) return;
  workspaceView_->setActivePane(workspace_->activePaneId());
  workspaceView_->layoutViews();
  syncFindBar();
  updateWindowTitle();
  updateStatusStrip();
  scheduleWorkspaceSave();
}

// The title has three forms: name, parent folder and program for a view with a session; name and
// program when only a name is known; the program alone when no view is active.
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
  setWindowTitle(ui::toQString(title));
}

}  // namespace qv::app
