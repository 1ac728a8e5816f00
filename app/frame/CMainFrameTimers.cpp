// The window's own timers: the second's tick, the deferred saves and the steps that wait until the
// window is up. Each feature keeps its timers itself; the window stops them all when it closes.

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/framehost/timers/FeatureTimer.h"
#include "app/session/SessionComponent.h"
#include "core/diagnostics/PerfClock.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

void CMainFrame::makeFrameTimers() {
  using Kind = FeatureTimer::Kind;
  state_->tickTimer_ = std::make_unique<FeatureTimer>(Kind::Repeating, [this] { onTick(); });
  state_->settingsSaveTimer_ = std::make_unique<FeatureTimer>(Kind::OneShot, [this] { saveSettings(false); });
  state_->trayRefreshTimer_ = std::make_unique<FeatureTimer>(Kind::OneShot, [this] { updateTrayIcon(); });
  state_->sessionRestoreTimer_ =
      std::make_unique<FeatureTimer>(Kind::OneShot, [this] { restoreSessionAtStart(); });
}

void CMainFrame::stopTimers() {
  for (FeatureTimer* timer : {state_->tickTimer_.get(), state_->settingsSaveTimer_.get(),
                              state_->trayRefreshTimer_.get(), state_->sessionRestoreTimer_.get()})
    timer->stop();
  components_->forEach([](IFrameComponent& component) { component.shutdown(); });
}

void CMainFrame::scheduleSettingsSave(std::int64_t delayMs) {
  state_->settingsSaveTimer_->start(delayMs);
}

void CMainFrame::scheduleTrayRefresh(std::int64_t delayMs) {
  state_->trayRefreshTimer_->start(delayMs);
}

void CMainFrame::restoreSessionAtStart() {
  // The previous session first, so that the start requests open into it.
  components_->session_->restoreSession();
  removeTemporaryFilesAtStart();
  components_->session_->setSessionRestorePending(false);
  runStartRequests();
  runHeldRequests();
}

void CMainFrame::onTick() {
  if (state_->workspace_) {
    const std::int64_t now = preciseNow();
    for (const std::uint32_t documentId : state_->workspace_->fileDocumentIds())
      if (DocumentSession* session = state_->workspace_->findEntryById(documentId))
        session->checkReadStall(now);
  }
  // The order that matters: every window's work of the second (rotation retries, event finds, the
  // folders' configuration check, the jobs' health and progress) comes before what only a shown
  // window does (growth meter and status strip, watch intervals, inspector), so that the strip shows
  // the second's state. A hidden or minimised window has nothing to show; its documents still follow
  // their files through the monitor's messages.
  state_->events_.secondTicked.notify();
  if (isVisible() && !isMinimized()) state_->events_.shownSecondTicked.notify();
}

}  // namespace qv::app
