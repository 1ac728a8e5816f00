// File > Linked Windows: the windows of the group, and bringing one of them to the front.

#include "app/commands/CommandIds.h"
#include "app/linkedwindows/LinkedWindowsComponent.h"

#include <QMenu>

#include "app/framehost/peers/ITaskExecutors.h"
#include "app/linkedwindows/ILinkedWindowsHost.h"
#include "app/linkedwindows/LinkedWindowState.h"
#include "app/menus/MainMenu.h"
#include "app/transfer/TransferTargets.h"
#include "core/base/Format.h"
#include "core/tasks/TaskExecutor.h"
#include "ipc/instance/ObjectNames.h"
#include "ipc/pipe/PipeClient.h"
#include "ui/base/QtText.h"
#include "ui/menus/PopupMenu.h"

namespace qv::app {
namespace {

constexpr std::size_t kMaxLinkedEntries = 32;
constexpr std::uint32_t kActivateTimeoutMs = 2000;

}  // namespace

bool LinkedWindowsComponent::fillOwnMenu(QMenu& popup) {
  // The popup's own item carries the band's first id: the bar builds it with a placeholder.
  if (commandIdOf(popup.menuAction()) != kLinkedWindowBand.first) return false;
  fillLinkedWindowsMenu(popup);
  return true;
}

void LinkedWindowsComponent::fillLinkedWindowsMenu(QMenu& menu) {
  menu.clear();
  const LinkedWindowState* state = linkedStateIfAny();
  if (host_.windowRole() == WindowRole::Linked) {
    const bool noMain = state != nullptr && state->noMainWindow;
    ui::addMenuCommand(menu, cmd::kThisLinkedWindow,
                       noMain ? format(u"This is Window {} (no main window now)", windowNumber())
                              : format(u"This is Window {}", windowNumber()))
        ->setEnabled(false);
    ui::addMenuCommand(menu, cmd::kShowMainWindow, u"Show the &Main Window")->setEnabled(!noMain);
    return;
  }
  std::size_t shown = 0;
  if (state != nullptr) {
    for (const LinkedPeer& peer : state->peers.peers()) {
      if (shown >= kMaxLinkedEntries) break;
      std::u16string text =
          peer.window == 0 ? std::u16string(u"A new window (starting)") : format(u"Window {}", peer.window);
      if (!peer.sources.empty())
        text += u" - " + peer.sources[std::min<std::size_t>(peer.active, peer.sources.size() - 1)];
      ui::addMenuCommand(menu, cmd::kShowMainWindow + static_cast<int>(shown), escapeMenuAmpersands(text));
      ++shown;
    }
  }
  if (shown == 0) ui::addMenuCommand(menu, cmd::kShowMainWindow, u"(none)")->setEnabled(false);
}

void LinkedWindowsComponent::activateLinkedWindow(std::uint64_t index) {
  if (!executors_.backgroundExecutor()) return;
  std::u16string pipe;
  std::uint32_t number = 0;
  if (host_.windowRole() == WindowRole::Linked) {
    pipe = host_.mainPipeName();
  } else {
    const LinkedWindowState* state = linkedStateIfAny();
    if (state == nullptr || index >= state->peers.size()) return;
    // The linked window shows itself when asked on its own socket: the desktop gives no window of
    // another process the focus.
    const LinkedPeer& peer = state->peers.peers()[index];
    pipe = InstanceCoordinator(windowInstanceScope(start_.productName, peer.instance)).pipeName();
    number = peer.window;
  }
  executors_.backgroundExecutor()->post(
      [ring = host_.doorbellPoster(), pipe, number] {
        IpcCommand activate;
        activate.kind = IpcKind::Activate;
        const bool shown = sendIpcCommand(pipe, activate, kActivateTimeoutMs).hasValue();
        // Only the main window says so: a linked window's request goes to the main window, which shows
        // itself or is gone (and then the menu says so).
        if (!shown && number != 0) ring(doorbell(kActivateFailed, number));
        return false;
      },
      "show main window");
}

}  // namespace qv::app
