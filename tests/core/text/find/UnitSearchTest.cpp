#include "core/text/find/UnitSearch.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

// Either search, eight units at a time or unit by unit at the tail, finds what the standard search
// finds: at the start, across a block of eight, in the tail, a word cut by the text's end, past the end.
TEST(UnitSearchTest, TheFirstUnitsAndWordsAreThoseTheStandardSearchFinds) {
  const std::u16string text = u"0123456BEGIN x BEGI" + std::u16string(20, u'.') + u"BEGIN END BEG";
  struct Case {
    std::size_t from;
    std::u16string_view word;
  };
  const Case cases[] = {{0, u"BEGIN "},      {8, u"BEGIN "},         {13, u"BEGIN "},
                        {0, u"END "},        {0, u"0123"},           {1, u"0123"},
                        {0, u"BEG"},         {41, u"BEG"},           {0, u"BEGX"},
                        {text.size(), u"B"}, {text.size() + 3, u"B"}};
  for (const Case& c : cases) {
    EXPECT_EQ(firstOfText(text, c.from, c.word), std::u16string_view(text).find(c.word, c.from))
        << c.from << " " << std::string(c.word.begin(), c.word.end());
    const std::array<char16_t, 2> units = {c.word[0], u'x'};
    const std::size_t expected =
        std::u16string_view(text).find_first_of(u"x" + std::u16string(1, c.word[0]), c.from);
    EXPECT_EQ(firstOfUnits(text, c.from, units),
              expected == std::u16string_view::npos ? text.size() : expected);
  }
}

}  // namespace
}  // namespace qv
