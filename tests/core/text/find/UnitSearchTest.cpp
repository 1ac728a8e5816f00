#include "core/text/find/UnitSearch.h"

#include <gtest/gtest.h>

#include <string>

#include "support/VectorLevelCap.h"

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

// At every vector level: a unit at each place of texts around the widths of 8, 16 and 32 units, looked
// for from before it, at it and after it, with a second one later and a NUL (which the widest search's
// masked tail reads as a unit past the end would be) among the units looked for.
TEST(UnitSearchTest, EveryVectorLevelFindsTheFirstUnitAtEachPlace) {
  const std::array<char16_t, 2> units = {u'\n', u'\0'};
  for (const VectorLevel level : levelsOfThisProcessor()) {
    const LevelCap cap(level);
    for (const std::size_t size : {15, 16, 17, 31, 32, 33, 48, 63, 64, 65, 100}) {
      for (std::size_t place = 0; place < size; ++place) {
        std::u16string text(size, u'a');
        text[place] = place % 2 == 0 ? u'\n' : u'\0';
        if (place + 20 < size) text[place + 20] = u'\n';
        for (const std::size_t from : {std::size_t{0}, place, place + 1}) {
          const std::size_t expected =
              std::u16string_view(text).find_first_of(std::u16string_view(u"\n\0", 2), from);
          EXPECT_EQ(firstOfUnits(text, from, units), expected == std::u16string_view::npos ? size : expected)
              << "level " << static_cast<int>(level) << ", " << size << " units, at " << place << " from "
              << from;
        }
      }
      EXPECT_EQ(firstOfUnits(std::u16string(size, u'a'), 0, units), size);
    }
  }
}

}  // namespace
}  // namespace qv
