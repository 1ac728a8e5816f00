#pragma once
// Lists typed by people in one text: pieces between separators, each trimmed, the empty ones dropped.
// Each list has its own separators and its own blanks, so both are the caller's.

#include <string>
#include <string_view>
#include <vector>

#include "core/text/find/CharClass.h"

namespace qv {

template <typename Predicate>
std::vector<std::u16string> splitTrimmedList(std::u16string_view list, std::u16string_view separators,
                                             Predicate blank) {
  std::vector<std::u16string> pieces;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find_first_of(separators, start);
    if (end == std::u16string_view::npos) end = list.size();
    const std::u16string_view piece = trimIf(list.substr(start, end - start), blank);
    if (!piece.empty()) pieces.emplace_back(piece);
    start = end + 1;
  }
  return pieces;
}

}  // namespace qv
