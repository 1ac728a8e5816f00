#pragma once
// Opening files: the one road by which the window turns the paths of an open-files request into tabs,
// whoever made the request (the command line, another process, the Open dialog, a recent entry). A path
// on a network share is first probed on a worker; a share that does not answer at once defers its
// open until it does (WM_APP + 21). The window makes it and routes the probes' message to it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "app/fileopening/IFileOpening.h"
#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/framehost/peers/INetworkPathProbes.h"
#include "core/base/Error.h"
#include "ipc/message/IpcCommand.h"
#include "sources/file/FileIdentity.h"
#include "workspace/open/OpenOptions.h"

namespace qv {
class DocumentSession;
}  // namespace qv

namespace qv::app {

struct FrameServices;

class IEventSourceTabs;
class IExplorerReveal;
class IFileOpeningHost;
class IOpenSearches;
class IProblemSink;
class IRecentEntries;
class ISettingsSource;
class ISourceWatches;
class IStatusSink;
class ITaskExecutors;

class FileOpeningComponent : public IFrameComponent, public IFileOpening, public INetworkPathProbes {
 public:
  FileOpeningComponent(const FrameServices& services, IFileOpeningHost& host, IRecentEntries& recent,
                       ISourceWatches& watches);
  FileOpeningComponent(const FileOpeningComponent&) = delete;
  FileOpeningComponent& operator=(const FileOpeningComponent&) = delete;

  // The peers the window makes after it or releases before it: the Explorer an archive is browsed in,
  // the event tabs a saved event log opens in and the find bar that finds an open request's text.
  struct Peers {
    IExplorerReveal& explorer;
    IEventSourceTabs& eventTabs;
    IOpenSearches& searches;
  };
  void offerPeers(PeerDirectory& peers) override;
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }

  void openFiles(const IpcCommand& command) override;
  // Opening a path on a network share first asks, on a worker, whether the share answers; after
  // kNetProbeWaitMs without an answer the open is deferred: true, and `callback` runs on the window
  // thread with the observation once the probe ends (WM_APP + 21).
  bool probeNetworkPath(const std::u16string& absolutePath,
                        std::function<void(const PathObservation&)> callback) override;
  // The messages posted for its work (FrameEvents::messages) and the documents' progress.
  void subscribe(FrameEvents& events) override;
  // WM_APP + 21: the finished probes, each handed to its waiting callback.
  void OnPathProbeResults();
  static constexpr int kNetProbeWaitMs = 150;
  // Runs `retry` (the answer of a probe) without probing again: the share answered already.
  void withoutNetworkProbe(const std::function<void()>& retry) override;
  bool networkProbeRetrying() const override { return probeRetry_; }
  // Places the view at the request's offset (with its length) or line and stops it following there.
  // A line the line index has not reached yet is gone to once it has; only an index that has read the
  // whole file and not found the line says so.
  void goToLine(std::uint32_t viewId, const IpcCommand& command) override;

 private:
  // The document's line index moved on (FrameEvents::documentChanged): the lines its views wait for are
  // tried again.
  void onLineIndexProgress(const DocumentSession& session);
  OpenOptions openOptionsFor(const IpcCommand& command, std::uint32_t splitPane) const;
  void openAfterProbe(const IpcCommand& command, const std::u16string& path, const PathObservation& seen);
  // One Problems row and status text for the files a request could not open at the tab limit.
  void reportTabLimit(const std::u16string& text, std::size_t leftOut);
  void reportOpenFailure(const std::u16string& path, const Error& error);

  IFileOpeningHost& host_;
  LaterPeers<Peers> peers_;
  IRecentEntries& recent_;
  ISourceWatches& watches_;
  IStatusSink& status_;
  IProblemSink& problems_;
  ISettingsSource& settings_;
  ITaskExecutors& executors_;
  // The results the probe tasks leave, and the callbacks still waiting for them.
  struct NetProbeResults {
    std::mutex mutex;
    std::vector<std::pair<std::uint64_t, PathObservation>> finished;
  };
  std::shared_ptr<NetProbeResults> netProbeResults_;
  std::map<std::uint64_t, std::function<void(const PathObservation&)>> pendingProbes_;
  std::uint64_t nextProbeId_ = 1;
  bool probeRetry_ = false;
  // By view: the line request waiting for the line index, and its document.
  std::map<std::uint32_t, std::pair<std::uint32_t, IpcCommand>> pendingLines_;
};

}  // namespace qv::app
