#include "search/prefilter/NeedleLookahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "formats/profile/FormatContext.h"
#include "search/matchers/SearchQuery.h"
#include "search/predicates/CompiledPredicate.h"
#include "search/prefilter/RecordByteFilter.h"

namespace qv {
namespace {

std::span<const std::uint8_t> lookaheadBytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Over random buffers of short lines, the answer for each line in turn is the one a line-by-line search
// gives: the filter's own test for the needles, then the prefixes. Lines that end before the reach lack
// something, with one needle or several, each of which the reach may seek from another's line on.
TEST(NeedleLookaheadTest, AgreesWithTheFilterLineByLine) {
  const FormatContext text = makeFormatContext(kFormatText, {}, {});
  const auto ofPredicate = [&text](const PredicateNode& node) -> std::shared_ptr<const RecordByteFilter> {
    auto predicate = CompiledPredicate::compile(node);
    return predicate ? predicate->byteFilter(text) : nullptr;
  };
  const auto ofRegex = [](std::u16string pattern) {
    SearchQuery query;
    query.text = std::move(pattern);
    query.regex = true;
    query.matchCase = true;
    return makeQueryByteFilter(query);
  };
  struct Case {
    std::shared_ptr<const RecordByteFilter> filter;
    std::size_t needles;
    std::size_t prefixes;
  };
  const Case cases[] = {
      {ofPredicate(PredicateNode::group(
           {PredicateNode::textNode(u"ab", false), PredicateNode::regexNode(u"baBa*", true)})),
       1, 1},
      {ofRegex(u"abA.*BaB"), 0, 2},
      {ofRegex(u"aba.*BAB.*bAb"), 0, 3},
  };
  for (const Case& testCase : cases) {
    const std::shared_ptr<const RecordByteFilter>& filter = testCase.filter;
    ASSERT_TRUE(filter && filter->needles.size() == testCase.needles &&
                filter->regexPrefixes.size() == testCase.prefixes);
    std::mt19937 random(3);
    const std::string alphabet = "abAB\n";
    NeedleLookahead lookahead(*filter);
    for (int round = 0; round < 600; ++round) {
      std::string buffer(random() % 400, ' ');
      for (char& c : buffer) c = alphabet[random() % alphabet.size()];
      lookahead.reset(lookaheadBytesOf(buffer));
      for (std::size_t begin = 0; begin <= buffer.size();) {
        std::size_t end = buffer.find('\n', begin);
        if (end == std::string::npos) end = buffer.size();
        const std::span<const std::uint8_t> line =
            lookaheadBytesOf(std::string_view(buffer).substr(begin, end - begin));
        using Occurrence = NeedleLookahead::Occurrence;
        const bool prefixes =
            std::all_of(filter->regexPrefixes.begin(), filter->regexPrefixes.end(),
                        [&](const Needle& prefix) { return prefix.find(line).has_value(); });
        const Occurrence expected = filter->rejects(line) ? Occurrence::needleMissing
                                    : !prefixes           ? Occurrence::prefixMissing
                                                          : Occurrence::all;
        // A line that holds everything ends at or after the reach.
        const std::size_t reach = lookahead.reach(begin);
        if (end < reach) {
          EXPECT_NE(expected, Occurrence::all) << "line at " << begin << " of '" << buffer << "'";
        }
        EXPECT_EQ(lookahead.check(begin, end), expected) << "line at " << begin << " of '" << buffer << "'";
        begin = end + 1;
      }
    }
  }
}

}  // namespace
}  // namespace qv
