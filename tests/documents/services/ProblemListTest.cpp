/*
 * Fills a problem list with made-up entries and checks how adding and dismissing act on each
 * other. The key decides whether an added problem is new, a repeat or one to keep away, while
 * dismissal goes by the entry's id. The entries and the remembered dismissed keys are held to the
 * same capacity.
 */
#include "documents/services/ProblemList.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::app {
namespace {

ProblemEntry problem(const std::u16string& key) {
  ProblemEntry entry;
  entry.key = key;
  entry.title = u"Problem " + key;
  return entry;
}

TEST(ProblemListTest, DismissRemovesTheEntryAndKeepsItsProblemAway) {
  ProblemList list;
  list.add(problem(u"a"), 1);
  list.add(problem(u"b"), 2);
  list.add(problem(u"c"), 3);
  const std::uint64_t changes = list.changes();
  // An unknown id leaves the change counter alone; a real dismissal raises it by one.
  EXPECT_FALSE(list.dismiss(99));
  EXPECT_EQ(list.changes(), changes);

  ASSERT_TRUE(list.dismiss(list.entries()[1].id));
  EXPECT_EQ(list.changes(), changes + 1);
  ASSERT_EQ(list.entries().size(), 2u);
  EXPECT_EQ(list.entries()[0].key, u"a");
  EXPECT_EQ(list.entries()[1].key, u"c");
  list.add(problem(u"b"), 4);
  EXPECT_EQ(list.entries().size(), 2u);

  // Dismissing all of them: the first entry again and again.
  while (!list.entries().empty()) ASSERT_TRUE(list.dismiss(list.entries().front().id));
  EXPECT_EQ(list.dismissedKeys().size(), 3u);
}

TEST(ProblemListTest, OnlyTheFirstFiveHundredDismissedKeysAreRemembered) {
  ProblemList list;
  for (int i = 0; i < 501; ++i) {
    // The character 0x100 + i makes all 501 keys distinct; the digit alone repeats every ten
    // rounds.
    list.add(problem(u"k" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)) +
                     std::u16string(1, static_cast<char16_t>(0x100 + i))),
             i);
    ASSERT_TRUE(list.dismiss(list.entries().back().id));
  }
  EXPECT_EQ(list.dismissedKeys().size(), ProblemList::kCapacity);
  EXPECT_TRUE(list.entries().empty());
  // This rebuilds the key of the last round, i = 500, whose digit is 500 % 10 = 0.
  const std::u16string last = u"k0" + std::u16string(1, static_cast<char16_t>(0x100 + 500));
  list.add(problem(last), 600);
  EXPECT_EQ(list.entries().size(), 1u);  // its key was not remembered: it comes back
}

TEST(ProblemListTest, AddCountsRepeatsAndDropsTheOldestBeyondTheCapacity) {
  ProblemList list;
  list.add(problem(u"same"), 1);
  list.add(problem(u"same"), 5);
  ASSERT_EQ(list.entries().size(), 1u);
  EXPECT_EQ(list.entries()[0].occurrences, 2u);
  EXPECT_EQ(list.entries()[0].firstSeen, 1);
  EXPECT_EQ(list.entries()[0].lastSeen, 5);
  for (int i = 0; i < 500; ++i)
    list.add(problem(u"p" + std::u16string(1, static_cast<char16_t>(0x100 + i))), i);
  // "same" and 500 new keys make 501 entries, one above the capacity, so the oldest goes and
  // dropped becomes 1.
  EXPECT_EQ(list.entries().size(), ProblemList::kCapacity);
  EXPECT_EQ(list.dropped(), 1u);
  EXPECT_NE(list.entries()[0].key, u"same");
}

}  // namespace
}  // namespace qv::app
