/*
 * Gives each provider name a small index by looking up the hash of its text and comparing the
 * names behind it. The names sit in a vector whose position is the index, so names_ and byHash_
 * must change together.
 */
#include "eventlog/rows/EventProviderTable.h"

namespace qv {
namespace {

std::uint64_t providerNameHash(std::u16string_view name) {
  std::uint64_t hash = 14'695'981'039'346'656'037ull;
  for (char16_t unit : name) {
    for (const unsigned byte : {static_cast<unsigned>(unit & 0xFF), static_cast<unsigned>(unit >> 8)}) {
      hash ^= byte;
      hash *= 1'099'511'628'211ull;
    }
  }
  return hash;
}

}  // namespace

EventProviderTable::EventProviderTable() : names_(1) {}

std::uint32_t EventProviderTable::intern(std::u16string_view name) {
  if (name.empty()) return 0;
  const std::uint64_t hash = providerNameHash(name);
  const auto [first, last] = byHash_.equal_range(hash);
  // Different names may share a hash, so only an equal text counts as found.
  for (auto it = first; it != last; ++it)
    if (names_[it->second] == name) return it->second;
  if (names_.size() >= kMaxEventProviderNames) return 0;
  const auto index = static_cast<std::uint32_t>(names_.size());
  names_.emplace_back(name);
  byHash_.emplace(hash, index);
  return index;
}

// The view points into names_, so a later intern or clear may leave it dangling.
std::u16string_view EventProviderTable::name(std::uint32_t index) const {
  return index < names_.size() ? std::u16string_view(names_[index]) : std::u16string_view();
}

void EventProviderTable::clear() {
  names_.resize(1);
  byHash_.clear();
}

std::uint64_t EventProviderTable::memoryEstimate() const {
  std::uint64_t bytes = names_.capacity() * 32;
  for (const std::u16string& name : names_) bytes += name.capacity() * 4 + 64;
  return bytes;
}

}  // namespace qv
