#include "search/prefilter/NeedleLookahead.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "formats/profile/FormatContext.h"
#include "search/predicates/CompiledPredicate.h"

namespace qv {
namespace {

std::span<const std::uint8_t> lookaheadBytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Over random buffers of short lines, the answer for each line in turn is the one a line-by-line search
// gives: the filter's own test for the needles, then the prefix.
TEST(NeedleLookaheadTest, AgreesWithTheFilterLineByLine) {
  const FormatContext text = makeFormatContext(kFormatText, {}, {});
  auto predicate = CompiledPredicate::compile(PredicateNode::group(
      {PredicateNode::textNode(u"ab", false), PredicateNode::regexNode(u"baBa*", true)}));
  ASSERT_TRUE(predicate);
  auto filter = predicate->byteFilter(text);
  ASSERT_TRUE(filter && filter->needles.size() == 1 && filter->regexPrefixes.size() == 1);
  std::mt19937 random(3);
  const std::string alphabet = "abAB\n";
  NeedleLookahead lookahead(*filter);
  for (int round = 0; round < 300; ++round) {
    std::string buffer(random() % 200, ' ');
    for (char& c : buffer) c = alphabet[random() % alphabet.size()];
    lookahead.reset(lookaheadBytesOf(buffer));
    for (std::size_t begin = 0; begin <= buffer.size();) {
      std::size_t end = buffer.find('\n', begin);
      if (end == std::string::npos) end = buffer.size();
      const std::string_view line = std::string_view(buffer).substr(begin, end - begin);
      using Occurrence = NeedleLookahead::Occurrence;
      const Occurrence expected = filter->rejects(lookaheadBytesOf(line)) ? Occurrence::needleMissing
                                  : !filter->regexPrefixes[0].find(lookaheadBytesOf(line))
                                      ? Occurrence::prefixMissing
                                      : Occurrence::all;
      // Lines that end before the reach lack something; a line that holds everything ends at or after it.
      const std::size_t reach = lookahead.reach(begin);
      if (end < reach) {
        EXPECT_NE(expected, Occurrence::all) << "line at " << begin << " of '" << buffer << "'";
      }
      EXPECT_EQ(lookahead.check(begin, end), expected) << "line at " << begin << " of '" << buffer << "'";
      begin = end + 1;
    }
  }
}

}  // namespace
}  // namespace qv
