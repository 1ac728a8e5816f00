#pragma once
// The window as the live sources see it: the workspace and the tail monitor, the views that show a
// document, the Problems entries of a source, and the job entries of an open document. The dated
// series it takes directly (ILiveSeries); background monitoring, the alerts and the status strip's
// growth meters as peers.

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

  // The window's line-index jobs let go of a document whose last tab closed (the series, the status
  // strip and the alerts are told directly).
  virtual void releaseDocument(std::uint32_t documentId) = 0;
};

}  // namespace qv::app
