/*
 * Keeps one atomic count per pool; the constructor raises it only while it is below the capacity,
 * and the destructor lowers it again only if a place was taken.
 */
#include "sources/archive/ArchiveReaderSlot.h"

#include <array>
#include <atomic>

namespace qv {

namespace {

std::array<std::atomic<std::uint32_t>, 2> gPoolCounters{};

std::atomic<std::uint32_t>& counterOf(ArchivePool pool) {
  return gPoolCounters[static_cast<std::size_t>(pool) & 1u];
}

}  // namespace

std::uint32_t ArchiveReaderSlot::capacity(ArchivePool pool) {
  return (static_cast<std::uint32_t>(pool) & 1u) * 4 + 2;
}

std::uint32_t ArchiveReaderSlot::inUse(ArchivePool pool) {
  return counterOf(pool).load();
}

ArchiveReaderSlot::ArchiveReaderSlot(ArchivePool pool) : pool_(pool) {
  auto& counter = counterOf(pool);
  std::uint32_t limit = capacity(pool);
  std::uint32_t current = counter.load();
  while (current < limit) {
    // A failed exchange reloads current, so the loop tests the limit again before the next try.
    if (counter.compare_exchange_weak(current, current + 1)) {
      taken_ = true;
      return;
    }
  }
}

ArchiveReaderSlot::~ArchiveReaderSlot() {
  if (taken_) counterOf(pool_).fetch_sub(1);
}

}  // namespace qv
