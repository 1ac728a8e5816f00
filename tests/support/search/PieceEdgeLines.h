#pragma once
// Lines longer than the pieces a line scanner with a 16 KiB limit cuts them in, with matches at, before
// and after each piece's edge, for anchors, \b and look-arounds; and where a matcher finds them on each
// whole line, which every search of the data must agree with.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text/utf/Utf.h"
#include "search/matchers/TextMatcher.h"

namespace qv::test {

// The scanner cuts at multiples of the limit in the file; the long line follows `kPieceEdgeHead`.
inline constexpr std::uint64_t kPieceEdgeLimit = 16'384;
inline constexpr std::string_view kPieceEdgeHead = "head\n";

struct PieceEdgeCase {
  std::u16string_view pattern;
  std::string data;  // "head\n", the long line, "\ntail\n"
};

inline std::vector<PieceEdgeCase> pieceEdgeCases() {
  constexpr std::size_t kPiece = kPieceEdgeLimit;
  // `puts` are placed at file offsets.
  const auto lineWith = [](std::size_t length, char fill,
                           std::initializer_list<std::pair<std::size_t, std::string_view>> puts) {
    std::string line(length, fill);
    for (const auto& [at, text] : puts) line.replace(at - kPieceEdgeHead.size(), text.size(), text);
    return line;
  };
  const std::pair<std::u16string_view, std::string> lines[] = {
      {u"a$", std::string(50'000, 'a') + "b"},
      {u"a$", std::string(2 * kPiece + 1, 'a')},
      {u"^a", "b" + std::string(2 * kPiece, 'a')},
      // At, before and after an edge: "foo" joined to a word across it, and one that spans it.
      {u"\\bfoo\\b", lineWith(3 * kPiece + 9, '.',
                              {{kPiece - 1, "zfoo"}, {2 * kPiece - 3, "fooz"}, {3 * kPiece - 1, "foo"}})},
      {u"(?<=x)a",
       lineWith(3 * kPiece, '.', {{kPiece - 1, "xa"}, {2 * kPiece, "a"}, {2 * kPiece + 5, "xa"}})},
      {u"a(?=b)",
       lineWith(3 * kPiece, '.', {{kPiece - 1, "ab"}, {2 * kPiece - 1, "a"}, {2 * kPiece + 5, "ab"}})},
      {u"\\z", std::string(2 * kPiece + 10, '.')},
  };
  std::vector<PieceEdgeCase> cases;
  for (const auto& [pattern, line] : lines) {
    cases.push_back({pattern, std::string(kPieceEdgeHead) + line + "\ntail\n"});
  }
  return cases;
}

// The begins of every match of `pattern` (a regular expression with case) in ASCII `data`, line by line,
// as a matcher finds them on each whole line.
inline std::vector<std::uint64_t> wholeLineMatches(const std::string& data, std::u16string_view pattern) {
  SearchQuery query;
  query.text = pattern;
  query.regex = true;
  query.matchCase = true;
  auto matcher = makeTextMatcher(query);
  EXPECT_TRUE(matcher);
  std::vector<std::uint64_t> begins;
  if (!matcher) return begins;
  for (std::size_t start = 0; start < data.size();) {
    const std::size_t end = std::min(data.find('\n', start), data.size());
    const std::u16string line = asciiToUtf16(std::string_view(data).substr(start, end - start));
    for (std::uint64_t from = 0; from <= line.size();) {
      auto match = (*matcher)->find(line, from);
      if (!match || !match->found) break;
      begins.push_back(start + match->begin);
      from = std::max(match->end, match->begin + 1);
    }
    start = end + 1;
  }
  return begins;
}

}  // namespace qv::test
