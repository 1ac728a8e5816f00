#pragma once
// Provider names as small numbers: index 0 is the empty name, every other name is added once, up to
// 16,384 names; beyond that a new name maps to 0.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qv {

inline constexpr std::size_t kMaxEventProviderNames = 16'384;

class EventProviderTable {
 public:
  EventProviderTable();

  std::uint32_t intern(std::u16string_view name);
  // The empty name for an index the table does not hold.
  std::u16string_view name(std::uint32_t index) const;
  std::size_t size() const { return names_.size(); }
  // Keeps only the empty name.
  void clear();
  // The names' array and texts, for the session's memory estimate.
  std::uint64_t memoryEstimate() const;

 private:
  std::vector<std::u16string> names_;
  // FNV-1a of the name's bytes to the indices of names with that hash.
  std::unordered_multimap<std::uint64_t, std::uint32_t> byHash_;
};

}  // namespace qv
