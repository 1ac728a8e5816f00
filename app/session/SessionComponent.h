#pragma once
// The session of the main window: the tabs, splits and positions of the last run read back from
// workspace.json once the window has started, and the workspace saved a moment after each change,
// every minute and at exit. A file that cannot be read or was written by
// a newer version is left as it is and never overwritten in this run; a broken one is kept aside as
// workspace.json.bad. Requests of other processes that arrive while the restore is pending are held
// here and run after it. The window makes it; the save timers are its own.

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/framehost/timers/FeatureTimer.h"
#include "app/session/IWorkspaceSaves.h"

#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/session/RestoreTypes.h"
#include "app/transfer/ITransferredViews.h"
#include "ipc/message/IpcCommand.h"
#include "sources/file/FileIdentity.h"
#include "workspace/transfer/LayoutSnapshotNode.h"

namespace qv {
class DocumentSession;
struct FileViewState;
struct ViewState;
}  // namespace qv

namespace qv::app {

struct FrameServices;

class IFileOpening;
class IProblemSink;
class ISessionHost;
class ISourceWatches;
class IRestoredEvents;
class IRestoredTimes;
class IStatusSink;

class SessionComponent : public IFrameComponent, public ITransferredViews, public IWorkspaceSaves {
 public:
  SessionComponent(const FrameServices& services, ISessionHost& host, IFileOpening& opening,
                   ISourceWatches& watches);
  SessionComponent(const SessionComponent&) = delete;
  SessionComponent& operator=(const SessionComponent&) = delete;

  // The peers the window makes after it or releases before it: the Go To dialog a restored text tab
  // goes to its time with, and the event tabs that select a restored record.
  struct Peers {
    IRestoredTimes& times;
    IRestoredEvents& events;
  };
  void offerPeers(PeerDirectory& peers) override;
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }
  // What it does when the window's tab, layout, dpi, activation or settings change.
  void subscribe(FrameEvents& events) override;

  // Once the window has started: reopens the tabs, splits and positions of workspace.json, once.
  void restoreSession();
  // Rebuilds the layout of `snapshot` and opens its tabs through `open`.
  RestoreResult restoreLayout(const LayoutSnapshotNode& snapshot, const RestoreOpener& open);
  // Opens one saved or transferred tab in the pane.
  RestoreOpened openRestoredMetricsView(std::uint32_t paneId, const MetricsViewState& saved);
  RestoreOpened openRestoredView(std::uint32_t paneId, const ViewTransferDescriptor& descriptor);
  Checked<std::uint32_t> openTransferredSource(std::uint32_t paneId,
                                               const ViewTransferDescriptor& tab) override;
  void reportNotRestored(const NotRestoredTab& tab);
  bool applyTransferredPosition(ViewState& view, const FileViewState& saved) override;
  // A view became active: a restored view still waiting for its saved time goes to it now.
  void onRestoredViewActivated(std::uint32_t viewId);
  const std::map<std::uint32_t, TimePosition>& pendingTimePositions() const { return pendingTimePositions_; }

  // Set while the restore waits: requests that arrive meanwhile are held for after the restore.
  void setSessionRestorePending(bool pending) { sessionRestorePending_ = pending; }
  bool sessionRestorePending() const { return sessionRestorePending_; }
  void holdRequests(std::vector<IpcCommand> arrived);
  bool requestsHeld() const { return requestsHeld_; }
  // The held requests in arrival order; none are held from then on.
  std::vector<IpcCommand> takeHeldRequests();
  // Requests of other processes that arrived while the restore was pending; they run after it.
  const std::vector<IpcCommand>& heldRequests() const { return heldRequests_; }
  // Tabs of the restore whose network share has not answered yet.
  std::uint32_t pendingRestoreProbes() const { return pendingRestoreProbes_; }
  bool sessionRestoreAttempted() const { return previousWorkspaceHandled_; }
  bool workspaceFileWritable() const { return workspaceFileUsable_; }

  void saveWorkspace();
  void scheduleWorkspaceSave() override;
  // The setting to reopen the workspace went on: saves every minute, and one soon unless one is due.
  void startWorkspaceSaves();
  // It went off: no save is due any more.
  void stopWorkspaceSaves();
  bool workspaceSaveScheduled() const { return saveSoon_.isActive(); }
  void shutdown() override;

 private:
  // A document grew or its decoder ended (FrameEvents::documentChanged): a restored tab whose paused
  // place it now holds goes there.
  void onDocumentGrown(const DocumentSession& session);
  // The restore's opening step for one saved tab, and a late answer of the network share of a
  // deferred one.
  RestoreOpened openSavedView(std::uint32_t paneId, const ViewTransferDescriptor& tab);
  void onRestoreProbeAnswered(std::uint32_t paneId, const ViewTransferDescriptor& tab,
                              const PathObservation& seen);
  // A tab opened in the background (an archive entry or a compressed log) lands: its saved place in
  // its pane's strip and its saved position, and the active tab stays the one active until then.
  // `previousActive` and `paneSelected` are the active tab and the pane's selected tab before it came.
  void placeLateTab(const RestoreSlot& slot, const ViewTransferDescriptor& tab, std::uint32_t viewId,
                    std::optional<std::uint32_t> previousActive, std::optional<std::uint32_t> paneSelected);
  // The saved place of a tab that landed, clipped to what a still-decoding log holds.
  void applyLandedFilePosition(ViewState& view, const FileViewState& tab);
  std::optional<std::uint32_t> selectedTabOf(std::uint32_t paneId);
  // A late tab landed or failed: once none is left, the status counts every tab of the restore.
  void lateTabAnswered(std::optional<NotRestoredTab> failed);
  // The application log's line of the whole restore, with the counts the status strip shows.
  void logRestoreCounts() const;
  // The further saved tabs of a compressed log being opened: views of its document once it opened, or
  // not restored for its reason.
  void answerArchiveTabsWaiting(const std::u16string& key, std::uint32_t documentId,
                                const std::u16string* failure);

  struct WaitingTab {
    RestoreSlot slot;
    ViewTransferDescriptor tab;
  };
  // Puts the saved tabs that have not landed yet back into `snapshot`, each in its pane at its place.
  void keepWaitingTabs(LayoutSnapshotNode& snapshot) const;

  const WindowStartRequest& start_;
  ISessionHost& host_;
  LaterPeers<Peers> peers_;
  IFileOpening& opening_;
  ISourceWatches& watches_;
  IStatusSink& status_;
  IProblemSink& problems_;
  bool sessionRestoreRunning_ = false;
  bool workspaceFileUsable_ = true;
  bool previousWorkspaceHandled_ = false;
  bool workspaceSaveErrorReported_ = false;
  bool sessionRestorePending_ = false;
  std::uint32_t pendingRestoreProbes_ = 0;
  std::map<std::uint32_t, TimePosition> pendingTimePositions_;
  // Where each restored view stood in its saved pane, so that a late tab goes back between them.
  std::map<std::uint32_t, std::size_t> restoredOrder_;
  // The slot of the tab being opened by the restore, for the tabs that land later.
  RestoreSlot openingSlot_;
  std::optional<std::uint32_t> restoredActive_;
  // The restore's counts while tabs opened in the background are still to land.
  RestoreTally tally_;
  std::chrono::steady_clock::time_point restoreStarted_;
  std::uint32_t pendingLateTabs_ = 0;
  // By the lower-case path of a compressed log the restore is opening: its other saved tabs.
  std::map<std::u16string, std::vector<WaitingTab>> archiveTabsWaiting_;
  // The restored tabs still opening in the background (a share, an archive), by a number of their own:
  // a save meanwhile keeps them, so that they are tried again at the next start.
  std::map<std::uint64_t, WaitingTab> lateTabs_;
  std::uint64_t lastLateTab_ = 0;
  bool requestsHeld_ = false;
  std::vector<IpcCommand> heldRequests_;
  std::string lastSavedWorkspace_;
  FeatureTimer saveSoon_{FeatureTimer::Kind::OneShot, [this] { saveWorkspace(); }};
  FeatureTimer savePeriodically_{FeatureTimer::Kind::Repeating, [this] { saveWorkspace(); }};
};

}  // namespace qv::app
