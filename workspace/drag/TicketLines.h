#pragma once
// The line grammar of the drag tickets windows hand each other: a header line, then up to 16 lines of
// a key, one blank and a value, each ended by a line feed.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

struct TicketLines {
  std::vector<std::pair<std::u16string, std::u16string>> pairs;
  std::u16string error;  // empty when the text was read
};

TicketLines parseTicketLines(std::u16string_view header, std::u16string_view text);

}  // namespace qv
