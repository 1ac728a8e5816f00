#include "core/text/find/FindText.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

constexpr auto npos = std::u16string_view::npos;

// Every start and every length of a text with repeats and near-misses, against the standard find: the
// eight-wide steps must meet the one-by-one tail at every alignment.
TEST(FindText, AgreesWithTheStandardFindAtEveryPlace) {
  const std::u16string text = u"ab<< a<<b << x=1 \u00e9\u4e2d << <<<< abcabcabd end==";
  const std::u16string_view parts[] = {u"<< ",    u" << ",  u"<<<<", u"abd", u"abcabd",        u"=",
                                       u"\u4e2d", u"end==", u"zz",   u"",    u"ab<< a<<b << x"};
  for (std::size_t size = 0; size <= text.size(); ++size) {
    const std::u16string_view view(text.data(), size);
    for (std::u16string_view part : parts) {
      for (std::size_t from = 0; from <= size + 1; ++from) {
        ASSERT_EQ(findText(view, part, from), view.find(part, from))
            << toUtf8(part) << " size " << size << " from " << from;
      }
    }
    for (char16_t unit : {u'<', u'=', u'\u4e2d', u'q'}) {
      for (std::size_t from = 0; from <= size + 1; ++from)
        ASSERT_EQ(findUnit(view, unit, from), view.find(unit, from)) << size << " from " << from;
    }
    const std::u16string_view sets[] = {u"x=q", u"\u4e2d\u4e2d ", u"qqq", u"<ab"};
    for (std::u16string_view set : sets) {
      for (std::size_t from = 0; from <= size + 1; ++from)
        ASSERT_EQ(findUnitAmong(view, set[0], set[1], set[2], from), view.find_first_of(set, from))
            << toUtf8(set) << " size " << size << " from " << from;
      const UnitsSeen seen = unitsSeen(view, set[0], set[1]);
      ASSERT_EQ(seen.first, view.find(set[0]) != npos) << toUtf8(set) << " size " << size;
      ASSERT_EQ(seen.second, view.find(set[1]) != npos) << toUtf8(set) << " size " << size;
    }
  }
  EXPECT_TRUE(containsText(text, u" << x"));
  EXPECT_FALSE(containsText(text, u" << y"));
  EXPECT_TRUE(containsUnit(text, u'x'));
  EXPECT_EQ(findUnit(u"", u'a'), npos);
}

// Long texts take sixteen-unit steps where the processor has them: a marker at every place of a text with
// near-misses (same first and last unit) all along, found from several starts.
TEST(FindText, FindsAMarkerAtEveryPlaceOfALongText) {
  const std::u16string part = u"# Query_time:";
  std::u16string filler;
  while (filler.size() < 700) filler += u"#_Query_time: #Query_time:: 12:00:00 ";
  filler.resize(700);
  for (std::size_t place = 0; place + part.size() <= filler.size(); place += 7) {
    std::u16string text = filler;
    text.replace(place, part.size(), part);
    for (std::size_t from : {std::size_t{0}, place > 0 ? place - 1 : 0, place, place + 1, std::size_t{255},
                             std::size_t{300}, text.size() - 300, text.size() - 70, text.size() - 64})
      ASSERT_EQ(findText(text, part, from), text.find(part, from)) << place << " from " << from;
  }
  EXPECT_EQ(findText(filler, part), npos);
  // A unit of a set, likewise, at every place and from starts on either side of the wide steps' reach.
  const std::u16string plain(300, u'a');
  for (std::size_t place = 0; place < plain.size(); place += 5) {
    std::u16string text = plain;
    text[place] = place % 2 == 0 ? u'\n' : u'\r';
    for (std::size_t from :
         {std::size_t{0}, place > 0 ? place - 1 : 0, place, place + 1, std::size_t{236}, std::size_t{237}})
      ASSERT_EQ(findUnitAmong(text, u'\n', u'\r', u'\r', from), text.find_first_of(u"\n\r", from))
          << place << " from " << from;
  }
}

}  // namespace
}  // namespace qv
