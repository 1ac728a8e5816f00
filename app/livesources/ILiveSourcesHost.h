#pragma once
// The window as the live sources see it: the workspace and the tail monitor, the views that show a
// document, the Problems entries of a source, and the services that follow an open document (its
// alerts, background monitoring and job entries). The dated series it takes directly (ILiveSeries).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sources/file/FileIdentity.h"
#include "sources/status/SourceStatus.h"

namespace qv {
class DocumentSession;
class TailMonitor;
class Workspace;
}  // namespace qv

namespace qv::app {

class ILiveSourcesHost {
 public:
  virtual ~ILiveSourcesHost() = default;

  // Null before the window made them and after it released them.
  virtual Workspace* workspace() const = 0;
  virtual TailMonitor* tailMonitor() const = 0;
  virtual bool exiting() const = 0;
  // The window is shown and not minimised: its tabs' files are on screen.
  virtual bool windowShown() const = 0;
  virtual bool tabLive(std::uint32_t viewId) const = 0;

  // The document's views repaint; with `relayout` the panes are laid out again.
  virtual void refreshViewsOfDocument(std::uint32_t documentId, bool relayout) = 0;
  // The bytes shown may be gone: the window's own positions of the document's views start over
  // within `size`.
  virtual void restartTailStates(std::uint32_t documentId, std::uint64_t size) = 0;

  // The document's decoding stopped for good before its end: the job that opened it says so.
  virtual void noteSourceStopped(const DocumentSession& session) = 0;

  // A watch of the background monitoring.
  virtual void onBackgroundWatch(std::uint64_t watchKey,
                                 const std::optional<PathObservation>& observation) = 0;
  virtual void scheduleMonitoringUpdate() = 0;
  // The alert rules start reading a newly watched document.
  virtual void attachLiveAlerts(std::uint32_t documentId) = 0;
  // The files the document followed away from, for the alert history.
  virtual void recordRotations(const std::vector<ReplacedFile>& generations) = 0;
  // The services that kept something of a document whose last tab closed let it go (the series are
  // told directly).
  virtual void releaseDocument(std::uint32_t documentId) = 0;
};

}  // namespace qv::app
