/*
 * Keeps a session's pools as vectors that only grow, so an index handed out by an append stays
 * valid as long as the storage lives. Readers get copies made under the mutex, not references,
 * because a later append may move the elements. Texts and keys stay as they were added; source
 * records and the sizes reached can still change. Each call locks by itself, so two calls in a row
 * may see different states.
 */
#include "search/scan/Storage.h"

#include <utility>

namespace qv {
namespace {

// Neither helper locks: the caller must already hold mutex_.
template <typename T>
T storageElementAt(const std::vector<T>& items, std::int32_t index) {
  // The sign is tested before the cast, since -1 would become a huge index. T() is an empty text
  // or list, or 0 for a size.
  return index >= 0 && static_cast<std::size_t>(index) < items.size() ? items[static_cast<std::size_t>(index)]
                                                                      : T();
}

template <typename T>
std::int32_t appendStorageElement(std::vector<T>& items, T item) {
  items.push_back(std::move(item));
  return static_cast<std::int32_t>(items.size() - 1);
}

}  // namespace

std::int32_t Storage::addSource(SourceRecord record) {
  std::lock_guard lock(mutex_);
  return appendStorageElement(sources_, std::move(record));
}

std::optional<SourceRecord> Storage::source(std::int32_t index) const {
  std::lock_guard lock(mutex_);
  if (index < 0 || static_cast<std::size_t>(index) >= sources_.size()) return std::nullopt;
  return sources_[static_cast<std::size_t>(index)];
}

std::vector<SourceRecord> Storage::sources() const {
  std::lock_guard lock(mutex_);
  return sources_;
}

std::size_t Storage::sourceCount() const {
  std::lock_guard lock(mutex_);
  return sources_.size();
}

void Storage::updateSource(std::int32_t index, const SourceRecord& record) {
  std::lock_guard lock(mutex_);
  // The whole record is replaced, its size included; an index out of range is ignored.
  if (index >= 0 && static_cast<std::size_t>(index) < sources_.size())
    sources_[static_cast<std::size_t>(index)] = record;
}

std::int32_t Storage::addText(std::u16string text) {
  std::lock_guard lock(mutex_);
  return appendStorageElement(texts_, std::move(text));
}

std::int32_t Storage::addExtraText(std::u16string text) {
  std::lock_guard lock(mutex_);
  return appendStorageElement(extraTexts_, std::move(text));
}

std::u16string Storage::text(std::int32_t id) const {
  std::lock_guard lock(mutex_);
  return storageElementAt(texts_, id);
}

std::u16string Storage::extraText(std::int32_t id) const {
  std::lock_guard lock(mutex_);
  return storageElementAt(extraTexts_, id);
}

std::size_t Storage::textCount() const {
  std::lock_guard lock(mutex_);
  return texts_.size();
}

std::int32_t Storage::addKeys(std::vector<std::u16string> keys) {
  std::lock_guard lock(mutex_);
  return appendStorageElement(keys_, std::move(keys));
}

std::vector<std::u16string> Storage::keys(std::int32_t index) const {
  std::lock_guard lock(mutex_);
  return storageElementAt(keys_, index);
}

std::size_t Storage::keyCount() const {
  std::lock_guard lock(mutex_);
  return keys_.size();
}

void Storage::setSizeReached(std::int32_t source, std::uint64_t size) {
  if (source < 0) return;
  std::lock_guard lock(mutex_);
  const auto index = static_cast<std::size_t>(source);
  // Rows made in passing hold 0: with two rows, a first report for source 5 grows the table to
  // six, and rows 2 to 4 read 0.
  if (sizeReached_.size() <= index) sizeReached_.resize(index + 1);
  // This value is set as given, even when smaller than before, while the record's size below only
  // grows.
  sizeReached_[index] = size;
  // What was decoded of a stream is what was searched: its hits and their evidence reach that far.
  if (index < sources_.size() && sources_[index].size < size) sources_[index].size = size;
}

std::uint64_t Storage::sizeReached(std::int32_t source) const {
  std::lock_guard lock(mutex_);
  return storageElementAt(sizeReached_, source);
}

}  // namespace qv
