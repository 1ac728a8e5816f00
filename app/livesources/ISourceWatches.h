#pragma once
// The live sources' watches as the window's other parts use them: an open document's watch attached,
// and the watch a document's source has in the tail monitor.

#include <cstdint>
#include <optional>

namespace qv::app {

class ISourceWatches {
 public:
  virtual ~ISourceWatches() = default;

  // Attaches the tail monitor's watch of an open document, once.
  virtual void refreshSource(std::uint32_t documentId) = 0;
  // The document's watch in the tail monitor; none while the document is not watched.
  virtual std::optional<std::uint64_t> watchKeyOf(std::uint32_t documentId) const = 0;
};

}  // namespace qv::app
