#pragma once
// Names of an enumeration read from a table: a value past the table's end reads as its first name.

#include <cstddef>
#include <span>
#include <string_view>

namespace qv {

// The text at `index`, or the first text when `index` is past the end; `texts` must not be empty.
inline std::u16string_view textAtOrFirst(std::span<const std::u16string_view> texts, std::size_t index) {
  return index < texts.size() ? texts[index] : texts.front();
}

}  // namespace qv
