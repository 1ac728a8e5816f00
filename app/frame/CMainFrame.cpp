#include "app/frame/CMainFrame.h"

#include <QCloseEvent>

#include "app/frame/CStatusStrip.h"
#include "app/frame/FrameSettingsSaveHost.h"
#include "app/views/render/RenderContext.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/ids/Identifier.h"
#include "core/tasks/TaskExecutor.h"
#include "formats/custom/CustomFormatStore.h"
#include "formats/folderconfig/LocalConfigStore.h"
#include "search/saved/SavedSearchStore.h"
#include "sources/watch/TailMonitor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

CMainFrame::CMainFrame(WindowStartRequest& start)
    : start_(&start),
      settings_(start.settings),
      alive_(std::make_shared<std::atomic<bool>>(true)),
      metricsPosted_(std::make_shared<std::atomic<bool>>(false)),
      netProbeResults_(std::make_shared<NetProbeResults>()),
      timers_(*this, [this](int number) { OnTimer(number); }) {
  setObjectName(QString::fromLatin1(kWindowClass));
  // A window id the linked windows of the group know this window by; without random bytes the
  // window still works, it only cannot be told apart by peers.
  if (auto id = newRandomId()) windowId_ = *id;
  groupId_ = windowId_;
}

CMainFrame::~CMainFrame() {
  // Views and panes refer to the workspace through the host: they go first.
  delete workspaceView_;
  workspaceView_ = nullptr;
  shutdownServices();
}

bool CMainFrame::event(QEvent* event) {
  if (const int number = frameMessageNumber(event->type()); number != 0) {
    const auto* message = static_cast<FrameMessageEvent*>(event);
    OnFrameMessage(message->message(), message->value());
    return true;
  }
  return QMainWindow::event(event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (exiting_) {
    // The exit decided already: the window goes.
    OnDestroy();
    event->accept();
    return;
  }
  event->ignore();
  confirmClose(false);
}

void CMainFrame::OnFrameMessage(FrameMessage message, std::uint64_t value) {
  switch (message) {
    case FrameMessage::DocumentChanged:
      OnDocumentChanged(static_cast<std::uint32_t>(value));
      break;
    case FrameMessage::IpcRequests:
      OnIpcRequests();
      break;
    case FrameMessage::PathProbeResults:
      OnPathProbeResults();
      break;
    case FrameMessage::StartupContinue:
      OnStartupContinue();
      break;
    default:
      // Messages of subsystems this window does not have yet: nobody posts them.
      break;
  }
}

}  // namespace qv::app
