#pragma once
// Sort keys for natural name order (the user's locale, case ignored, digit runs as numbers), so that a
// listing of 100,000 names is sorted by comparing bytes rather than by collating each pair again. Names
// of printable ASCII get keys made without the collator (AsciiNaturalKeys); the others are collated.

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The key of one name; keys compare with `<` exactly as qv::naturalLess compares the names.
std::string naturalNameKey(std::u16string_view name);

// Sorts `items` by the natural order of `nameOf(item)`, ties keeping their order.
template <typename T, typename NameOf>
void sortByNaturalName(std::vector<T>& items, NameOf nameOf);

// The indexes 0..names.size()-1 in natural order of the names (stable).
std::vector<std::size_t> naturalOrderOf(const std::vector<std::u16string_view>& names);
// The same for names as the system gives them, each ordered as its UTF-16 form (utf8ToUtf16).
std::vector<std::size_t> naturalOrderOf(const std::vector<std::string_view>& utf8Names);

template <typename T, typename NameOf>
void sortByNaturalName(std::vector<T>& items, NameOf nameOf) {
  std::vector<std::u16string_view> names;
  names.reserve(items.size());
  for (const T& item : items) names.push_back(nameOf(item));
  const std::vector<std::size_t> order = naturalOrderOf(names);
  std::vector<T> sorted;
  sorted.reserve(items.size());
  for (const std::size_t index : order) sorted.push_back(std::move(items[index]));
  items = std::move(sorted);
}

}  // namespace qv
