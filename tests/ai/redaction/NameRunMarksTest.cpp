#include "ai/redaction/NameRunMarks.h"

#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>

#include "ai/redaction/SecretNames.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

bool mayOpenSeparator(char16_t c) {
  return c >= 0x80 || c == u'=' || c == u':' || c == u'"' || c == u'\'' || c == u'\\' || c == u'\t';
}

// The marks unit by unit: each run of name units, and whether what follows it may separate a pair.
NameRunMarks plainMarks(std::u16string_view text) {
  NameRunMarks marks;
  marks.nameUnits.assign((text.size() + 63) / 64, 0);
  marks.pairEnds.assign(marks.nameUnits.size(), 0);
  for (std::size_t i = 0; i < text.size();) {
    if (!isNameUnit(text[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && isNameUnit(text[j])) {
      marks.nameUnits[j / 64] |= std::uint64_t{1} << (j % 64);
      ++j;
    }
    const bool blankThenMore =
        j + 1 < text.size() && text[j] == u' ' && (text[j + 1] == u' ' || mayOpenSeparator(text[j + 1]));
    if (j < text.size() && (mayOpenSeparator(text[j]) || blankThenMore || text[i] == u'-'))
      marks.pairEnds[j / 64] |= std::uint64_t{1} << (j % 64);
    i = j;
  }
  return marks;
}

// The word-at-a-time marks (eight units a step, runs and their dashes carried across words, the units
// past the last whole step) equal the unit-by-unit ones over random texts of the units that matter:
// name units, dashes, blanks, separators, quotes, line ends and units outside ASCII.
TEST(NameRunMarksTest, MarksEqualTheUnitByUnitReading) {
  const std::u16string alphabet = u"aZ9_.-- -  =:\"'\\\t\n\r,/<\u00A0\u3000\uFF1A\uFF1D\u00E9\u200B\u4E2D";
  std::mt19937 random(93);
  NameRunMarks marks;
  for (int round = 0; round < 4000; ++round) {
    std::u16string text(random() % 300, u'a');
    // Long name runs too, so that runs and their dashes cross the 64-unit words.
    const unsigned nameShare = random() % 4;
    for (char16_t& c : text)
      if (random() % 4 >= nameShare) c = alphabet[random() % alphabet.size()];
    markNameRuns(text, marks);
    const NameRunMarks plain = plainMarks(text);
    ASSERT_EQ(marks.nameUnits, plain.nameUnits) << toUtf8(text);
    ASSERT_EQ(marks.pairEnds, plain.pairEnds) << toUtf8(text);
    for (std::size_t word = 0; word < marks.pairEnds.size(); ++word) {
      for (std::uint64_t ends = marks.pairEnds[word]; ends != 0; ends &= ends - 1) {
        const std::size_t end = word * 64 + static_cast<std::size_t>(std::countr_zero(ends));
        std::size_t start = end;
        while (start > 0 && isNameUnit(text[start - 1])) --start;
        ASSERT_EQ(nameRunStart(marks, end), start) << toUtf8(text) << " end " << end;
      }
    }
  }
}

}  // namespace
}  // namespace qv
