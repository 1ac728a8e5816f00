#pragma once
// Tabs that move between the windows of a group: Move to Window and Move Tab to New Window hand a tab
// over on a worker and close it here only once the other window confirmed it took it; a tab sent here
// is checked and opened; and a tab dragged from one window onto another is answered with a drop ticket
// over the dragging window's socket. The window makes it with what it needs of it and routes the
// command, the transfer results (WM_APP + 20) and the requests of the group.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/framehost/peers/ITabMenuItems.h"
#include "app/transfer/ITabDragTransfer.h"
#include "app/transfer/TransferWindow.h"
#include "ipc/dispatch/ITabTransferRequests.h"
#include "workspace/drag/ViewDropTicket.h"
#include "workspace/layout/WorkspaceTarget.h"

class QMenu;
class QPoint;

namespace qv {
struct IpcCommand;
struct ViewTransferDescriptor;
}  // namespace qv

namespace qv::app {

struct FrameServices;

class CommandTable;
class IActiveViewSource;
class ISourceWatches;
class IStatusSink;
class ITabDragFeedback;
class ITabTransferHost;
class ITransferGroup;
class ITransferredViews;
class ITaskExecutors;
struct DragRequest;
struct TabTransferState;

class TabTransferComponent : public IFrameComponent,
                             public ITabDragTransfer,
                             public ITabTransferRequests,
                             public ITabMenuItems {
 public:
  struct Hosts {
    ITabTransferHost& window;
    ITransferGroup& group;
    // Where an arriving tab opens (the session).
    ITransferredViews& views;
  };
  struct TransferOpen {
    std::uint32_t viewId = 0;
    bool alreadyOpen = false;
    std::u16string reason;
  };

  TabTransferComponent(const FrameServices& services, Hosts hosts);
  ~TabTransferComponent();
  // The peers the window makes after it: the live sources, which watch a file tab that arrives, and
  // the window's own tab drag, whose ghost and cursor follow a tab over another window.
  struct Peers {
    ISourceWatches& sources;
    ITabDragFeedback& drags;
  };
  void offerPeers(PeerDirectory& peers) override;
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }
  TabTransferComponent(const TabTransferComponent&) = delete;
  TabTransferComponent& operator=(const TabTransferComponent&) = delete;

  // Move Tab to New Window (cmd::kMoveTabToNewWindow).
  void registerCommands(CommandTable& table) override;

  void transferView(std::uint32_t viewId, const TransferWindow& target, const std::u16string& ticket,
                    bool fromDrag) override;
  void moveTabToNewWindow(std::uint32_t viewId, std::optional<QPoint> point, bool fromDrag) override;
  // Move to New Window and Move to Window, one item per window of the group, on a tab's menu; Open a
  // Copy in New Window chosen there is carried out here too.
  void addTabMenuItems(QMenu& menu, TabMenuPlace place, std::uint32_t viewId) override;
  bool takeTabMenuCommand(int commandId, std::uint32_t viewId) override;
  // The messages posted for its work (FrameEvents::messages).
  void subscribe(FrameEvents& events) override;
  // WM_APP + 20: the finished transfers.
  void OnTransferResults();

  // Tabs sent here and the questions about them.
  void receiveViewTransfer(const IpcCommand& command) override;
  void answerTransferQuestion(const IpcCommand& command) override;
  TransferOpen openTransferredView(const ViewTransferDescriptor& descriptor, WorkspaceTarget target);

  // Tabs dropped between windows.
  // While a tab is dragged: moves the ghost to the pointer with the hint of a release there ("Release: in
  // a new window" where no window takes the tab); true when the hint was given. The drag shows the
  // platform's cursors, except where the hint is given: there, in place of the cursor of a refused drop,
  // its own cursor of a tab that moves.
  bool tabDragFeedback(QPoint screen, bool accepted) override;
  // A tab of another window that may move here: a window of this group that can hear the answer.
  bool takesGroupTab(const DragRequest& request) const override;
  // The drop of such a tab: a ticket for the place, sent to the dragging window, which moves the tab
  // here with it. The drop reply text when the dragging window took it, else nothing.
  std::optional<std::u16string> answerViewDrop(const DragRequest& request) override;
  // Another window answered this window's tab drag with the place it was dropped on.
  void takeViewDrop(const IpcCommand& command) override;
  // The id a tab drag of this window carries (empty in a standalone window), for the tab it drags.
  std::u16string issueTabDragId(std::uint32_t viewId) override;
  // The place another window answered the drag with, taken once.
  std::optional<ViewDropTicket> takeTabDropReply() override;
  // The drag ended: an answer may still come for a moment after a release over another window, else
  // none is taken any more.
  void tabDragEnded(bool answerMayFollow) override;

 private:
  // Move to New Window, Open a Copy in New Window or a Move to Window item, chosen on a tab's menu or
  // by the command: true when it was one of those.
  bool onMoveTabCommand(int commandId, std::uint32_t viewId);
  std::vector<TransferWindow> transferTargets() const;
  // The Move to Window item of a target: its label and, when known, its title.
  std::u16string transferTargetTitle(const TransferWindow& target) const;
  std::u16string viewDropPipe(const std::u16string& instance) const;

  const WindowStartRequest& start_;
  ITabTransferHost& host_;
  ITransferGroup& group_;
  ITransferredViews& views_;
  IStatusSink& status_;
  IActiveViewSource& active_;
  ITaskExecutors& executors_;
  std::unique_ptr<TabTransferState> state_;
  LaterPeers<Peers> peers_;
};

}  // namespace qv::app
