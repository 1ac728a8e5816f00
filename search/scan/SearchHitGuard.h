#pragma once
// What an AI client's search may not count: a match that stands, in whole or in part, where the client
// sees the record masked. Counting it would tell the masked bytes one search at a time (a search for
// "password=<known><c>" that counts 1 or 0). The tools that answer AI clients set one; the window's own
// searches do not.

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

class SearchHitGuard {
 public:
  using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;  // [begin, end) in UTF-16 units

  virtual ~SearchHitGuard() = default;
  // The parts of `text` the client sees masked; several scans ask at once.
  virtual void maskedRanges(std::u16string_view text, Ranges& ranges) const = 0;

  // The line may open a secret that the lines after it in its record hold (a secret's name whose value
  // follows, a key block's opening): those lines are then masked with it as one text. False is certain.
  virtual bool mayOpenLaterSecret(std::u16string_view /*line*/) const { return true; }

  // [begin, end) touches one of `ranges` (an empty match inside one too).
  static bool touches(const Ranges& ranges, std::size_t begin, std::size_t end) {
    for (const auto& [from, to] : ranges) {
      if (begin < to && (end > from || (begin == end && begin >= from))) return true;
    }
    return false;
  }
};

}  // namespace qv
