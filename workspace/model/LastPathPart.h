#pragma once
// The text after the last "/" or "\" of a path, or the whole path when it has neither. Entry names
// inside archives may use either separator, so both end a part here.

#include <string_view>

namespace qv {

inline std::u16string_view lastPathPart(std::u16string_view path) {
  const auto slash = path.find_last_of(u"/\\");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace qv
