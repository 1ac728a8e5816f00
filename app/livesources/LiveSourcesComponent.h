#pragma once
// The open documents kept live: each document's watch in the tail monitor (both ways, and the path it
// looks at), the monitor's news applied to the document and its views, the reads that wait for a
// retry (timer 3), and which watches are polled at the visible interval. It follows the monitor's
// message, the tabs closed and the window minimised or shown as window events.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/framehost/timers/FeatureTimer.h"
#include "app/livesources/ISourceWatches.h"
#include "sources/file/FileIdentity.h"

namespace qv {
class DocumentSession;
}

namespace qv::app {

struct FrameServices;

class IGrowthMeters;
class ILiveAlerts;
class ILiveMonitoring;
class ILiveSeries;
class ILiveSourcesHost;
class IProblemsList;
class ISettingsSource;
class IStatusStrip;

class LiveSourcesComponent : public IFrameComponent, public ISourceWatches {
 public:
  LiveSourcesComponent(const FrameServices& services, ILiveSourcesHost& host, IProblemsList& problems);
  LiveSourcesComponent(const LiveSourcesComponent&) = delete;
  LiveSourcesComponent& operator=(const LiveSourcesComponent&) = delete;

  // The peers the window makes after it or releases before it: background monitoring, the alerts that
  // read a watched document and the status strip's growth meters.
  struct Peers {
    ILiveMonitoring& monitoring;
    ILiveAlerts& alerts;
    IGrowthMeters& growth;
    ILiveSeries& series;
  };
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override { peers_.release(); }

  void offerPeers(PeerDirectory& peers) override;
  // The messages posted for its work (FrameEvents::messages), the documents closed and the window's
  // state.
  void subscribe(FrameEvents& events) override;
  // WM_APP + 1: a watched file changed, appeared or vanished.
  void OnBackgroundMonitorResults(std::uint64_t watchKey);
  // The document follows what its file became; views, problems and the status strip follow it.
  void applyDocumentChange(std::uint32_t documentId, const std::optional<PathObservation>& observation);
  // A moment after a read could not finish: documents whose read could not finish look at their file again.
  void retryPendingReads();
  void shutdown() override { retryTimer_.stop(); }
  // Attaches the tail monitor's watch of an open document, once.
  void refreshSource(std::uint32_t documentId) override;
  // Takes the document's watch and problems down once its last tab is closed.
  void sourceClosed(std::uint32_t documentId) override;
  // The watch looks where the document's followed file is (it moves with a renamed original).
  void followWatchPath(std::uint32_t documentId) override;
  std::optional<std::uint64_t> watchKeyOf(std::uint32_t documentId) const override;
  void forgetPendingRead(std::uint32_t documentId) override { pendingReads_.erase(documentId); }

 private:
  // The watches of the live tabs shown are polled at the visible interval; none while minimised.
  void updateWatchVisibility();
  // Every watched document's source taken down, as before the workspace closes all its documents.
  void closeEverySource();
  // Tells the job that opened the document of its stop, once; true when it did now.
  bool tellStopOnce(std::uint32_t documentId, const DocumentSession& session);
  ILiveSourcesHost& host_;
  LaterPeers<Peers> peers_;
  IStatusStrip& strip_;
  IProblemsList& problems_;
  ISettingsSource& settings_;
  // Each open document's watch both ways, the path it was attached for and, when it moved, where it
  // looks; the documents whose read waits for timer 3; the watches marked visible.
  std::map<std::uint32_t, std::uint64_t> documentWatches_;
  std::map<std::uint64_t, std::uint32_t> watchDocuments_;
  std::map<std::uint32_t, std::u16string> watchedPaths_;
  std::map<std::uint32_t, std::u16string> watchTargets_;
  std::set<std::uint32_t> pendingReads_;
  // The documents whose stop (decoding ended for good before the end) the Problems list was told of.
  std::set<std::uint32_t> stopsTold_;
  std::set<std::uint64_t> visibleWatches_;
  FeatureTimer retryTimer_{FeatureTimer::Kind::OneShot, [this] { retryPendingReads(); }};
};

}  // namespace qv::app
