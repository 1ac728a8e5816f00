#include "formats/detection/HeadMarkers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/FindText.h"

namespace qv {
namespace {

// The one pass must agree with a search for each marker on its own, wherever the markers fall: in the
// wide steps, across their edges, in the units left after them, or nowhere.
TEST(HeadMarkersTest, AgreesWithSeparateSearches) {
  const std::u16string filler = u"2024-03-11T08:00:00.080Z INFO  [main] o.e.App - Ta Tb ACME ";
  const std::u16string nearMiss = u"Time                 Id Command    Argumen";
  const std::u16string header(kMySqlGeneralHeader);
  for (std::size_t size : {0u, 10u, 42u, 43u, 60u, 100u, 300u, 1000u}) {
    std::u16string base;
    while (base.size() < size) base += filler;
    base.resize(size);
    std::vector<std::u16string> texts{base};
    for (std::size_t at = 0; at <= size; at += (size > 100 ? 37 : 1)) {
      std::u16string hashed = base;
      hashed.insert(at, 1, u'#');
      texts.push_back(hashed);
      std::u16string headed = base;
      headed.insert(at, header);
      texts.push_back(headed);
      headed.insert(headed.size() - at, 1, u'#');
      texts.push_back(headed);
      std::u16string missed = base;
      missed.insert(at, nearMiss);
      texts.push_back(missed);
    }
    for (const std::u16string& text : texts) {
      const HeadMarkers marks = findHeadMarkers(text);
      EXPECT_EQ(marks.hash, containsUnit(text, u'#')) << text.size();
      EXPECT_EQ(marks.mySqlGeneralHeader, containsText(text, kMySqlGeneralHeader)) << text.size();
    }
  }
}

TEST(HeadMarkersTest, FindsBothMarkersOfAHead) {
  const std::u16string head = std::u16string(400, u'x') + u"\n" + std::u16string(kMySqlGeneralHeader) +
                              u"\n# a comment\n" + std::u16string(400, u'y');
  const HeadMarkers marks = findHeadMarkers(head);
  EXPECT_TRUE(marks.hash);
  EXPECT_TRUE(marks.mySqlGeneralHeader);
  const HeadMarkers none = findHeadMarkers(std::u16string(400, u'T'));
  EXPECT_FALSE(none.hash);
  EXPECT_FALSE(none.mySqlGeneralHeader);
}

}  // namespace
}  // namespace qv
