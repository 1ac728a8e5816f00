// The window's message map: the numbered messages posted by background work and other windows, and
// the window's own changes (size, activation, the desktop's colours, the display scale, dropped files)
// as Qt reports them.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLayout>
#include <QMimeData>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "alerts/engine/AlertEngine.h"
#include "app/alerts/AlertsComponent.h"
#include "app/alertsnotify/TrayNotifier.h"
#include "app/commands/CommandIds.h"
#include "app/dragout/MainFrameAt.h"
#include "app/entry/ForcedDpi.h"
#include "app/formatstudio/CFormatStudio.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/events/FrameFonts.h"
#include "app/framehost/peers/IDropTarget.h"
#include "app/shell/CShellLayout.h"
#include "app/status/CStatusStrip.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/views/render/RenderContext.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/text/utf/Utf.h"
#include "sources/archive/ArchiveMemberJobs.h"
#include "ui/base/CommandEvent.h"
#include "ui/base/QtText.h"
#include "ui/fonts/SystemFonts.h"
#include "ui/menus/MenuBarStyle.h"
#include "ui/tabgroup/CTabGroupView.h"
#include "ui/theme/SystemTheme.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ViewPalette.h"
#include "ui/toolpanel/CToolPanel.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// The first drop target whose kind the drag carries answers it (a dragged tab before dragged sources,
// the order they were made in); false when none takes drags of its kind.
bool answerDrag(const PeerDirectory& peers, QDropEvent& event, bool drop) {
  for (IDropTarget* target : peers.all<IDropTarget>()) {
    if (target->takesDrag(event.mimeData())) {
      target->answerDrag(event, drop);
      return true;
    }
  }
  return false;
}

}  // namespace

bool CMainFrame::event(QEvent* event) {
  if (const int number = frameMessageNumber(event->type()); number != 0) {
    const auto* message = static_cast<FrameMessageEvent*>(event);
    OnFrameMessage(message->message(), message->value());
    return true;
  }
  // A command another window of the program sends or posts, as a button of a dialog does (Help).
  if (event->type() == ui::CommandEvent::eventType()) {
    const int id = static_cast<ui::CommandEvent*>(event)->command();
    if (id > 0 && isDispatchedCommand(static_cast<std::uint32_t>(id)) &&
        commandAvailable(static_cast<std::uint32_t>(id)))
      dispatchCommand(static_cast<std::uint16_t>(id));
    return true;
  }
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      const bool ours = answerDrag(components_->peers(), *drag, false);
      // Qt sends a drag's moves only to the widget that took its enter: a drag that comes in where
      // nothing can be dropped (the menu bar, a side panel) is taken with no action, so that its moves
      // still reach the panes while the pointer shows that it cannot be dropped here.
      if (event->type() == QEvent::DragEnter && ours && !drag->isAccepted()) {
        drag->setDropAction(Qt::IgnoreAction);
        drag->accept();
      }
      return true;
    }
    case QEvent::DragLeave:
      for (IDropTarget* target : components_->peers().all<IDropTarget>()) target->dragLeft();
      return true;
    case QEvent::Drop:
      answerDrag(components_->peers(), *static_cast<QDropEvent*>(event), true);
      return true;
    default:
      break;
  }
  // The window's own changes are noted and then take their usual course.
  const bool handled = QMainWindow::event(event);
  // Other processes of the program tell this window from the desktop by its mark (tab drags).
  if (event->type() == QEvent::Show) markAsMainFrame(*this);
  switch (event->type()) {
    case QEvent::WindowStateChange:
    case QEvent::Show:
    case QEvent::Hide:
      OnSize(isMinimized() ? 1 : isMaximized() ? 2 : 0);
      break;
    case QEvent::ActivationChange:
      OnActivate(isActiveWindow());
      break;
    case QEvent::ThemeChange:
      OnSettingChange(u"ImmersiveColorSet");
      break;
    case QEvent::ScreenChangeInternal:
      if (const QScreen* shown = screen())
        OnDpiChanged(static_cast<std::uint32_t>(std::lround(shown->logicalDotsPerInch())));
      break;
    default:
      break;
  }
  return handled;
}

void CMainFrame::OnFrameMessage(FrameMessage message, std::uint64_t value) {
  // The components follow the messages of their own work (FrameEvents::messages); the window handles
  // its own after them.
  switch (message) {
    // The messages of a component's own work go to the components that follow them.
    case FrameMessage::AlertHistoryLoaded:
    case FrameMessage::AppLogLines:
    case FrameMessage::CleanNowDone:
    case FrameMessage::EventFindStep:
    case FrameMessage::EventLogChanged:
    case FrameMessage::JobsChanged:
    case FrameMessage::LinkedDoorbell:
    case FrameMessage::LocalConfigChecked:
    case FrameMessage::McpHttpActivity:
    case FrameMessage::MonitorResults:
    case FrameMessage::PathProbeResults:
    case FrameMessage::PollToolCalls:
    case FrameMessage::RotationSwitch:
    case FrameMessage::SeriesResults:
    case FrameMessage::ServicesReady:
    case FrameMessage::TabDrag:
    case FrameMessage::TabState:
    case FrameMessage::TabTransfer:
      state_->events_.messages.notify(message, value);
      break;
    case FrameMessage::DocumentChanged:
      OnDocumentChanged(static_cast<std::uint32_t>(value));
      break;
    case FrameMessage::IpcRequests:
      OnIpcRequests();
      break;
    case FrameMessage::StartupContinue:
      OnStartupContinue();
      break;
    case FrameMessage::Metrics:
      OnMetricsUpdate();
      break;
    case FrameMessage::ArchiveMemberRead:
      if (state_->archiveJobs_) state_->archiveJobs_->OnArchiveMemberRead();
      break;
    default:
      break;
  }
}

void CMainFrame::OnSize(int sizeType) {
  // Another window maximised or restored: nothing changes here.
  if (sizeType < 0 || sizeType > 2) return;
  // A minimised or hidden window shows no tool view: the one in front stops its work until it returns.
  if (components_->bottomPanel_->toolPanel() != nullptr) {
    const Settings::BottomPanel& panel = state_->settings_.bottomPanel;
    components_->bottomPanel_->toolPanel()->setShown(sizeType != 1 && isVisible() && panel.visible &&
                                                     !panel.collapsed);
  }
  if (sizeType == 1 && isVisible() && state_->settings_.general.minimizeToTray && !state_->exiting_ &&
      components_->alerts_->trayNotifier() && components_->alerts_->keepsTrayIcon() &&
      TrayNotifier::available()) {
    hideToNotificationArea();
    return;
  }
  // A minimised window shows no file, so its watches are polled at the hidden interval. Without a
  // notification-area icon a minimised window stays on the taskbar.
  state_->events_.windowStateChanged.notify();
}

void CMainFrame::OnActivate(bool active) {
  state_->windowActive_ = active;
  if (!active) return;
  if (state_->workspace_) reloadCustomFormats(true);
  state_->events_.windowActivated.notify();
}

void CMainFrame::OnSettingChange(const std::u16string& name) {
  if (name == u"ImmersiveColorSet") state_->events_.desktopThemeChanged.notify();
}

void CMainFrame::recreateFrameFonts() {
  state_->frameFont_ = ui::createMessageFont(state_->dpi_, 1.0);
  state_->frameMonoFont_ = ui::createMonoFont(state_->dpi_);
  state_->events_.fontsChanged.notify(FrameFonts{state_->frameFont_, state_->frameMonoFont_});
}

void CMainFrame::OnDpiChanged(std::uint32_t dpi) {
  // A forced scale stays whatever screen the window moves to.
  const std::uint32_t forced = readDpiOverride();
  const std::uint32_t wanted = forced != 0 ? forced : dpi;
  if (wanted == 0 || wanted == state_->dpi_) return;
  state_->dpi_ = wanted;
  ui::currentTheme().apply(ui::currentTheme().dark, state_->dpi_);
  if (state_->workspaceView_ != nullptr) state_->workspaceView_->onDpiChanged(state_->dpi_);
  recreateFrameFonts();
  if (state_->menuBar_ != nullptr) ui::themeMenuBarFont(*state_->menuBar_);
  state_->events_.dpiChanged.notify(state_->dpi_);
  if (QLayout* frameLayout = layout()) frameLayout->invalidate();
}

}  // namespace qv::app
