#pragma once
// The linked windows of a group: starting one with the tabs it is to show, taking the linked role in
// the new process, the reports and lists the windows of the group exchange, the File > Linked Windows
// menu, the settings the main window announces, the exit while linked windows are open, and a linked
// window taking the place of a main window that is gone. The window makes it with what it needs of it
// and routes the commands, the doorbell, its own timers and the requests of the group.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/framehost/peers/IOwnMenus.h"
#include "app/framehost/timers/FeatureTimer.h"
#include "app/linkedwindows/ILinkedPeers.h"
#include "app/linkedwindows/ILinkedSettings.h"
#include "app/linkedwindows/IPrimaryWindow.h"
#include "app/status/ILinkedTitle.h"
#include "app/transfer/ITransferGroup.h"
#include "ipc/dispatch/ILinkedWindowRequests.h"
#include "ipc/handover/LinkedGroupRequest.h"

class QMenu;
class QPoint;

namespace qv {
class InstanceCoordinator;
struct IpcCommand;
struct LinkedPeer;
struct LinkedWindowInfo;
}  // namespace qv

namespace qv::app {

struct FrameServices;

class CommandTable;
class IActiveViewSource;
class ILinkedWindowsHost;
class IAlertServices;
class IAppLogFile;
class IMcpHttpListener;
class IMetricsCollection;
class ILinkedSettingsSaves;
class INodeIdentity;
class ISettingsSource;
class ISourceWatches;
class IStatusStrip;
class IStatusSink;
class ITaskExecutors;
class IStatusText;
class ITransferredViews;
class IWindowTitle;
struct LinkedWindowState;

class LinkedWindowsComponent : public IFrameComponent,
                               public ILinkedTitle,
                               public ITransferGroup,
                               public IPrimaryWindow,
                               public ILinkedPeers,
                               public ILinkedSettings,
                               public ILinkedWindowRequests,
                               public IOwnMenus {
 public:
  struct Hosts {
    ILinkedWindowsHost& window;
    // Where the tabs a linked window is asked to open go (the session).
    ITransferredViews& views;
  };
  // A linked window started for a tab that moves there.
  struct SpawnedWindow {
    std::u16string instanceId;
    std::uint32_t processId = 0;
  };

  LinkedWindowsComponent(const FrameServices& services, Hosts hosts);
  ~LinkedWindowsComponent();
  // The peers the window makes after it: the live sources, which watch a file tab taken from another
  // window, the services only the main window runs, which start when this window takes its place, the
  // settings save, whose base and saver follow, and the node the window's job list is kept under.
  struct Peers {
    ISourceWatches& sources;
    IAlertServices& alerts;
    IMetricsCollection& metrics;
    IAppLogFile& appLog;
    IMcpHttpListener& mcpHttp;
    IWindowTitle& title;
    IStatusText& statusText;
    ILinkedSettingsSaves& saves;
    INodeIdentity& node;
  };
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }
  LinkedWindowsComponent(const LinkedWindowsComponent&) = delete;
  LinkedWindowsComponent& operator=(const LinkedWindowsComponent&) = delete;
  // The peers' interfaces it implements: ILinkedTitle, ITransferGroup, IPrimaryWindow, ILinkedPeers,
  // ILinkedSettings, ILinkedWindowRequests and IOwnMenus.
  void offerPeers(PeerDirectory& peers) override;

  // New Linked Window (cmd::kNewLinkedWindow), Open a Copy in New Window (cmd::kOpenCopyInNewWindow) and the
  // Linked Windows menu's entries.
  void registerCommands(CommandTable& table) override;
  bool dispatchLinkedCommand(std::uint16_t id);
  std::optional<bool> linkedCommandAvailable(std::uint32_t id) const;

  // 1 in a main or standalone window.
  std::uint32_t windowNumber() const override;
  // A linked window's own socket; null in any other.
  InstanceCoordinator* ownCoordinator() override;
  // The group as the main window last sent it (a linked window), and the main window's linked windows.
  const std::vector<LinkedWindowInfo>& linkedGroupList() const override;
  const std::vector<LinkedPeer>& linkedPeers() const override;
  std::vector<std::u16string> linkedPeerNames() const;
  // A linked window that lost its main window and has not found another.
  bool noMainWindow() const override;

  std::optional<SpawnedWindow> spawnLinked(const std::vector<LinkedSource>& sources, std::uint64_t active,
                                           bool copyViewState, std::optional<QPoint> placement);
  // Another process's request for a new window: no view state and no placement.
  void spawnLinkedWindow(const std::vector<LinkedSource>& sources, std::uint64_t active) override;
  // A linked window of no sources for a tab that moves there.
  std::optional<TransferWindow> startWindowForMove(std::optional<QPoint> placement) override;
  void startLinkedRole();
  // A linked window starts its part in the group once its panes exist.
  void windowCreated() override;
  // A linked window opens the sources it was started with beside the start requests, and tells the
  // main window what it shows.
  void startRequestsRun() override;
  std::optional<LinkedSource> linkedSourceOfView(std::uint32_t viewId, bool copyViewState);
  void openCopyInNewWindow(std::uint32_t viewId) override;
  void newLinkedWindow();

  // File > Linked Windows, filled with the group's windows as it opens.
  bool fillOwnMenu(QMenu& popup) override;
  void activateLinkedWindow(std::uint64_t index);

  // The group's talk: a linked window's report, the main window's list, the
  // doorbell (WM_APP + 17: the low byte says what happened, the rest carries its value).
  void scheduleLinkedRefresh() override;
  void OnLinkedDoorbell(std::uint64_t value);
  // The doorbell's message (FrameEvents::messages); a new layout is reported to the main window.
  void subscribe(FrameEvents& events) override;
  void linkedCommand(const IpcCommand& command) override;
  void schedulePeersPush();
  void pushPeers();
  void adoptLinkedWindowList(const IpcCommand& command) override;
  void sendLinkedClosing();
  void windowClosing() override { sendLinkedClosing(); }
  bool forwardToPrimary(const IpcCommand& command) override;

  // The main window tells its linked windows that its settings changed, after each save; kind 23 in a
  // linked window: the settings the main window saved are read and applied here.
  void pushSettingsChanged() override;
  void adoptMainWindowSettings(const IpcCommand& command) override;
  // The linked windows as the exit dialogs describe them: one that does not answer a ping in time is
  // marked as not responding.
  std::vector<LinkedPeer> linkedWindowsSnapshot();

  // Exiting the main window with linked windows open (a timer polls their closing).
  void sweepEndedLinkedWindows();
  // The main window's exit with linked windows open closes them, leaves them running or asks, as the
  // settings say; false when the question was cancelled or the windows are closing first.
  bool exitMayBegin(bool interactive) override { return decideExitWithLinkedWindows(interactive); }
  void closeLinkedWindows();
  void exitWithLinkedWindows();

  // Succession: the main window is gone, an attempt to take its place, its result (doorbell
  // 4), and taking the place.
  void primaryGone();
  void trySuccession();
  void onSuccessionResult();
  void promoteToPrimary();
  void startPrimaryServices();

  void shutdown() override;

 private:
  bool decideExitWithLinkedWindows(bool interactive);
  void keepPositionsAfterChange();
  void reportToPrimary();
  void fillLinkedWindowsMenu(QMenu& menu);
  LinkedWindowState& linkedState();
  const LinkedWindowState* linkedStateIfAny() const { return linkedState_.get(); }
  bool newLinkedWindowEnabled() const;
  bool copyInNewWindowEnabled() const;

  const WindowStartRequest& start_;
  ILinkedWindowsHost& host_;
  IStatusStrip& strip_;
  ITransferredViews& views_;
  IStatusSink& status_;
  IActiveViewSource& active_;
  ISettingsSource& settings_;
  ITaskExecutors& executors_;
  // Made on first use.
  std::unique_ptr<LinkedWindowState> linkedState_;
  FeatureTimer reportTimer_{FeatureTimer::Kind::Repeating, [this] { reportToPrimary(); }};
  FeatureTimer successionTimer_{FeatureTimer::Kind::Repeating, [this] { trySuccession(); }};
  FeatureTimer exitPollTimer_{FeatureTimer::Kind::Repeating, [this] { exitWithLinkedWindows(); }};
  FeatureTimer peersPushTimer_{FeatureTimer::Kind::Repeating, [this] { pushPeers(); }};
  LaterPeers<Peers> peers_;
};

}  // namespace qv::app
