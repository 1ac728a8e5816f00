#pragma once
// The live sources' watches as the window's other parts use them: an open document's watch attached,
// taken down once its last tab closed or moved to where its followed file is, and the watch a
// document's source has in the tail monitor, and the read retries of a document monitoring took over.

#include <cstdint>
#include <optional>

namespace qv::app {

class ISourceWatches {
 public:
  virtual ~ISourceWatches() = default;

  // Attaches the tail monitor's watch of an open document, once.
  virtual void refreshSource(std::uint32_t documentId) = 0;
  // Takes the document's watch and problems down once its last tab is closed.
  virtual void sourceClosed(std::uint32_t documentId) = 0;
  // The watch looks where the document's followed file is (it moves with a renamed original).
  virtual void followWatchPath(std::uint32_t documentId) = 0;
  // The document's watch in the tail monitor; none while the document is not watched.
  virtual std::optional<std::uint64_t> watchKeyOf(std::uint32_t documentId) const = 0;
  // A document the background monitoring took over waits for no read retry of the window.
  virtual void forgetPendingRead(std::uint32_t documentId) = 0;
};

}  // namespace qv::app
