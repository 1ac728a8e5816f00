#pragma once
// State a document's background jobs read without touching the session: written on the window thread,
// read by the jobs, so every word is atomic.

#include <atomic>
#include <cstdint>
#include <memory>

namespace qv {

struct DocumentLiveState {
  std::atomic<std::uint64_t> closed{0};
  std::atomic<std::uint64_t> generation{1};
  std::atomic<std::uint64_t> formatRevision{1};
  std::atomic<std::uint64_t> replacements{0};

  bool isClosed() const { return closed.load(std::memory_order_acquire) != 0; }
  // A job computed for (generation, formatRevision) may commit only while both still hold.
  bool stillCurrent(std::uint64_t jobGeneration, std::uint64_t jobFormatRevision) const {
    return !isClosed() && generation.load(std::memory_order_acquire) == jobGeneration &&
           formatRevision.load(std::memory_order_acquire) == jobFormatRevision;
  }
};

using SharedDocumentLiveState = std::shared_ptr<DocumentLiveState>;

}  // namespace qv
