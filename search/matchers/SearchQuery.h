#pragma once
// The query of a find and of a simple search request: a text and how to read it; and the direction of a find.

#include <cstdint>
#include <string>

namespace qv {

enum class SearchDirection : std::uint8_t { next = 0, previous = 1 };

struct SearchQuery {
  std::u16string text;
  bool regex = false;
  bool matchCase = false;
  bool wrap = true;             // a find goes on from the other end of the data
  bool fieldCondition = false;  // the text is a field condition ("level = ERROR"); wins over `regex`
};

}  // namespace qv
