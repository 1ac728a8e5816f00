#pragma once
// A place in one of the two process-wide reader pools: at most 2 archives decoded at once for
// searches, listings, excerpts and Explorer walks, and at most 6 for tabs. Taking a place never
// waits; a reader that finds none fails at once.

#include <cstdint>

namespace qv {

enum class ArchivePool : std::uint8_t { Search = 0, Tab = 1 };

class ArchiveReaderSlot {
 public:
  explicit ArchiveReaderSlot(ArchivePool pool);
  ~ArchiveReaderSlot();
  ArchiveReaderSlot(const ArchiveReaderSlot&) = delete;
  ArchiveReaderSlot& operator=(const ArchiveReaderSlot&) = delete;

  bool taken() const { return taken_; }
  ArchivePool pool() const { return pool_; }

  // pool × 4 + 2: 2 search places, 6 tab places.
  static std::uint32_t capacity(ArchivePool pool);
  // Places held now, for diagnostics and tests.
  static std::uint32_t inUse(ArchivePool pool);

 private:
  ArchivePool pool_;
  bool taken_ = false;
};

}  // namespace qv
