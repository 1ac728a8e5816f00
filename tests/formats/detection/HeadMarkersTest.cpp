#include "formats/detection/HeadMarkers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/find/FindText.h"

namespace qv {
namespace {

void expectSeparateSearchAnswers(const std::u16string& text) {
  const HeadMarkers marks = findHeadMarkers(text);
  EXPECT_EQ(marks.mySqlGeneralHeader, containsText(text, kMySqlGeneralHeader)) << text.size();
  EXPECT_EQ(marks.mySqlQueryTimeHeader, containsText(text, kMySqlQueryTimeHeader)) << text.size();
  EXPECT_EQ(marks.mySqlTimeHeader, containsText(text, kMySqlTimeHeader)) << text.size();
}

// The one pass must agree with a search for each marker on its own, wherever the markers fall: in the
// wide steps, across their edges, in the units left after them, or nowhere; near misses and stray "#"
// around them.
TEST(HeadMarkersTest, AgreesWithSeparateSearches) {
  const std::u16string filler = u"2024-03-11T08:00:00.080Z INFO  [main] o.e.App - Ta #1 Tb ACME # Tim ";
  const std::vector<std::u16string> inserts{std::u16string(kMySqlGeneralHeader),
                                            u"Time                 Id Command    Argumen",
                                            std::u16string(kMySqlQueryTimeHeader),
                                            u"# Query_time",
                                            std::u16string(kMySqlTimeHeader),
                                            u"#",
                                            u"# Time:# Query_time:"};
  for (std::size_t size : {0u, 10u, 42u, 43u, 60u, 100u, 300u, 1000u}) {
    std::u16string base;
    while (base.size() < size) base += filler;
    base.resize(size);
    expectSeparateSearchAnswers(base);
    for (std::size_t at = 0; at <= size; at += (size > 100 ? 37 : 1)) {
      for (const std::u16string& insert : inserts) {
        std::u16string one = base;
        one.insert(at, insert);
        expectSeparateSearchAnswers(one);
        // A second marker near the end, after the first was found.
        one.insert(one.size() - at, kMySqlQueryTimeHeader);
        expectSeparateSearchAnswers(one);
      }
    }
  }
}

TEST(HeadMarkersTest, FindsEveryMarkerOfAHead) {
  const std::u16string head = std::u16string(400, u'x') + u"\n" + std::u16string(kMySqlGeneralHeader) +
                              u"\n# Time: 2024-03-11\n# Query_time: 1.5\n" + std::u16string(400, u'y');
  const HeadMarkers marks = findHeadMarkers(head);
  EXPECT_TRUE(marks.all());
  // The slow-log headers first: the general one must still be found after the "#" tests have ended.
  const std::u16string slowFirst = u"# Time: 2024-03-11\n# Query_time: 1.5\n" + std::u16string(400, u'y') +
                                   std::u16string(kMySqlGeneralHeader) + std::u16string(400, u'z');
  EXPECT_TRUE(findHeadMarkers(slowFirst).all());
  const HeadMarkers none = findHeadMarkers(std::u16string(400, u'T') + u"#" + std::u16string(400, u'A'));
  EXPECT_FALSE(none.mySqlGeneralHeader || none.mySqlQueryTimeHeader || none.mySqlTimeHeader);
}

}  // namespace
}  // namespace qv
