/*
 * Builds small lists by hand and checks their order, their limit and the merge of three versions
 * of one list. The helper list fills through assign, and paths reduces a list to its paths in
 * order, which lets one comparison cover both content and order. The merge takes the base that
 * both sides started from, then our list, then the list on disk.
 */
#include "core/settings/RecentLists.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

RecentItem item(std::u16string_view path, std::int64_t time, std::uint32_t count = 1) {
  return RecentItem{std::u16string(path), time, count, std::nullopt};
}

RecentList list(std::uint64_t limit, std::vector<RecentItem> items) {
  RecentList result(limit);
  result.assign(items);
  return result;
}

std::vector<std::u16string> paths(const RecentList& l) {
  std::vector<std::u16string> out;
  for (const auto& i : l.items()) out.push_back(i.path);
  return out;
}

using Paths = std::vector<std::u16string>;

TEST(RecentListsTest, AssignSkipsEmptyAndRepeatedPathsAndKeepsTheLimit) {
  // The empty path and the second "/a" use up no place, so with a limit of 3 "/A" still fits and
  // "/c" is the one cut.
  RecentList l =
      list(3, {item(u"/a", 5), item(u"", 4), item(u"/b", 3), item(u"/a", 2), item(u"/A", 2), item(u"/c", 1)});
  // Linux names are case-sensitive: "/A" is another file than "/a".
  EXPECT_EQ(paths(l), (Paths{u"/a", u"/b", u"/A"}));
  EXPECT_EQ(l.find(u"/a")->time, 5);
  EXPECT_EQ(l.find(u"/c"), nullptr);
}

TEST(RecentListsTest, NoteMovesToFrontCountsAndKeepsIdentity) {
  FileIdentity id{7, {1}};
  RecentList l(2);
  EXPECT_TRUE(l.add(u"/a", 10, id));
  EXPECT_TRUE(l.add(u"/b", 20));
  // Adding "/a" again without an identity must not erase the one stored by the first call.
  EXPECT_TRUE(l.add(u"/a", 30));
  EXPECT_FALSE(l.add(u"", 40));
  ASSERT_EQ(paths(l), (Paths{u"/a", u"/b"}));
  EXPECT_EQ(l.items()[0].count, 2u);
  EXPECT_EQ(l.items()[0].time, 30);
  EXPECT_EQ(l.items()[0].fileId, id);
  // "/b" is last by now, so it is the one that the limit of 2 pushes out.
  EXPECT_TRUE(l.add(u"/c", 50));
  EXPECT_EQ(paths(l), (Paths{u"/c", u"/a"}));
}

TEST(RecentListsTest, MergeWithWhatAnotherProcessWrote) {
  const FileIdentity ourId{1, {9}};
  const FileIdentity diskId{2, {8}};
  RecentList base = list(10, {item(u"/kept", 50, 4), item(u"/removed-here", 40), item(u"/removed-there", 30),
                              item(u"/opened", 20, 2)});
  RecentItem opened = item(u"/opened", 90, 3);
  opened.fileId = ourId;
  RecentList ours = list(10, {opened, item(u"/kept", 50, 4), item(u"/removed-there", 30)});
  RecentItem openedThere = item(u"/opened", 95, 7);
  openedThere.fileId = diskId;
  RecentList disk =
      list(10, {openedThere, item(u"/added-there", 60), item(u"/kept", 55, 5), item(u"/removed-here", 40)});

  // A path that is in the base but missing from one side counts as removed by that side, so both
  // removed paths go although the other side still lists them. "/added-there" is not in the base
  // and therefore stays.
  RecentList merged = mergeRecentList(base, ours, disk);
  EXPECT_EQ(paths(merged), (Paths{u"/opened", u"/added-there", u"/kept"}));
  const RecentItem* top = merged.find(u"/opened");
  EXPECT_EQ(top->time, 95);  // the later time and larger count of the two, our identity
  // The counts are not added up: the increases over the base would give 2 + 1 + 5 = 8.
  EXPECT_EQ(top->count, 7u);
  EXPECT_EQ(top->fileId, ourId);
  EXPECT_EQ(merged.find(u"/kept")->count, 5u);  // unchanged here: the disk's version
  EXPECT_EQ(merged.limit(), 10u);
}

TEST(RecentListsTest, MergeOrdersStablyByTimeAndCutsToOursLimit) {
  RecentList base(5);
  RecentList ours = list(5, {item(u"/x", 10), item(u"/y", 10)});
  RecentList disk = list(5, {item(u"/z", 10), item(u"/new", 30)});
  // Three entries tie at time 10; ours come first in their own order, then the one from disk.
  EXPECT_EQ(paths(mergeRecentList(base, ours, disk)), (Paths{u"/new", u"/x", u"/y", u"/z"}));

  RecentList zeroLimit(0);
  RecentList one = mergeRecentList(base, zeroLimit, disk);
  // A limit of 0 is raised to 1, so the newest entry survives.
  EXPECT_EQ(one.limit(), 1u);
  EXPECT_EQ(paths(one), (Paths{u"/new"}));
}

TEST(RecentListsTest, ParseIdText) {
  auto id = parseIdText(u"00000000000012aB-000102030405060708090A0b0c0d0e0f");
  ASSERT_TRUE(id);
  EXPECT_EQ(id->volumeSerial, 0x12ABu);
  for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(id->fileId[i], i);
  EXPECT_EQ(parseIdText(u"ffffffffffffffff-ffffffffffffffffffffffffffffffff")->volumeSerial, ~0ull);

  // The accepted form is 16 hex digits, a hyphen and 32 hex digits, 49 characters in all.
  constexpr std::u16string_view kBad[] = {
      u"000000000000000-000102030405060708090a0b0c0d0e0f",    // 48 characters
      u"0000000000000001-000102030405060708090a0b0c0d0e0f0",  // 50
      u"0000000000000001+000102030405060708090a0b0c0d0e0f",
      u"000000000000000g-000102030405060708090a0b0c0d0e0f",
      u"0000000000000001-000102030405060708090a0b0c0d0e0g",
      u"0000000000000001-0001020304050607-8090a0b0c0d0e0f",
      u"",
  };
  for (auto text : kBad) EXPECT_FALSE(parseIdText(text)) << toUtf8(text);
}

}  // namespace
}  // namespace qv
