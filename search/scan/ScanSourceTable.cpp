/*
 * Keeps two append-only text pools and a size per source. Adding a text returns its position as
 * the id by which it is read back, and entries are never removed or moved to another position, so
 * an id stays good for the table's life.
 */
#include "search/scan/ScanSourceTable.h"

#include <utility>

namespace qv::scan {

std::int32_t ScanSourceTable::addText(std::u16string text) {
  std::lock_guard lock(mutex_);
  texts_.push_back(std::move(text));
  // Taken under the same lock as the append, or another thread's text could come between and shift
  // the id.
  return static_cast<std::int32_t>(texts_.size() - 1);
}

std::int32_t ScanSourceTable::addExtraText(std::u16string text) {
  std::lock_guard lock(mutex_);
  extraTexts_.push_back(std::move(text));
  return static_cast<std::int32_t>(extraTexts_.size() - 1);
}

void ScanSourceTable::setSizeReached(std::int32_t source, std::uint64_t size) {
  if (source < 0) return;
  std::lock_guard lock(mutex_);
  const auto index = static_cast<std::size_t>(source);
  // Source 3 in an empty table makes four rows; rows 0 to 2 read as 0 until set.
  if (sizeReached_.size() <= index) sizeReached_.resize(index + 1);
  sizeReached_[index] = size;
}

std::u16string ScanSourceTable::text(std::int32_t id) const {
  std::lock_guard lock(mutex_);
  // Returned as a copy, since a later append may reallocate the pool once the lock is gone.
  return id >= 0 && static_cast<std::size_t>(id) < texts_.size() ? texts_[static_cast<std::size_t>(id)]
                                                                 : std::u16string();
}

std::u16string ScanSourceTable::extraText(std::int32_t id) const {
  std::lock_guard lock(mutex_);
  return id >= 0 && static_cast<std::size_t>(id) < extraTexts_.size()
             ? extraTexts_[static_cast<std::size_t>(id)]
             : std::u16string();
}

std::uint64_t ScanSourceTable::sizeReached(std::int32_t source) const {
  std::lock_guard lock(mutex_);
  return source >= 0 && static_cast<std::size_t>(source) < sizeReached_.size()
             ? sizeReached_[static_cast<std::size_t>(source)]
             : 0;
}

std::size_t ScanSourceTable::textCount() const {
  std::lock_guard lock(mutex_);
  return texts_.size();
}

}  // namespace qv::scan
