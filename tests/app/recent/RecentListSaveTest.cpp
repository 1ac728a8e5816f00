/*
 * Drives saveRecentList against a real recent.txt in a temporary folder and checks both the file
 * and the caller's state afterwards. A RecentListState holds the lists twice: current is what the
 * window has now, base is what it last had in common with the file. The tests change current,
 * save, and read the file back through readRecentLists. Two states saved one after the other stand
 * for two open windows.
 */
#include "app/recent/RecentListSave.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/settings/ConfigLock.h"
#include "support/files/TempFolder.h"

namespace qv::app {
namespace {

constexpr std::int64_t kRecentSecond = 10'000'000;
constexpr std::int64_t kT0 = 133'000'000'000'000'000;  // some day in 2022

class RecentSave : public ::testing::Test {
 protected:
  // Both folders exist before a test begins but recent.txt does not, so a test that writes no file
  // first saves onto a missing one.
  RecentSave() {
    ::mkdir(folder.path("lock").c_str(), 0700);
    ::mkdir(folder.path("data").c_str(), 0700);
  }

  RecentSaveRequest request() const {
    return {folder.wide("data"), folder.wide("data/recent.txt"), folder.wide("lock")};
  }
  // A window that has read the file as it is now.
  RecentListState windowFromDisk() const {
    const std::string text = folder.read("data/recent.txt");
    // base and current are parsed from the same text and so start equal: this window has no change
    // of its own to save.
    RecentListState state{readRecentLists(text, 50, 30), readRecentLists(text, 50, 30)};
    return state;
  }
  std::vector<std::u16string> filesOnDisk() const {
    std::vector<std::u16string> paths;
    // The limits 50 and 30 are wider than what the tests store, so a shorter list was cut by the
    // save and not by this read.
    const RecentLists lists = readRecentLists(folder.read("data/recent.txt"), 50, 30);
    for (const RecentItem& item : lists.files.items()) paths.push_back(item.path);
    return paths;
  }

  test::TempFolder folder;
  Settings settings;
};

TEST_F(RecentSave, FileTextStartsWithHeaderEvenWhenEmpty) {
  EXPECT_EQ(writeRecentLists(RecentLists{RecentList(50), RecentList(30)}),
            "{\"v\":1,\"t\":\"varnek-recent\"}\n");
  RecentLists lists{RecentList(50), RecentList(30)};
  lists.files.add(u"/var/log/a.log", kT0);
  lists.folders.add(u"/var/log", kT0);
  const std::string text = writeRecentLists(lists);
  EXPECT_EQ(text.find("{\"v\":1,\"t\":\"varnek-recent\"}\n{\"t\":\"file\",\"path\":\"/var/log/a.log\""), 0u);
  EXPECT_NE(text.find("\n{\"t\":\"folder\",\"path\":\"/var/log\""), std::string::npos);
  // What is written reads back the same.
  const RecentLists back = readRecentLists(text, 50, 30);
  EXPECT_EQ(back.files, lists.files);
  EXPECT_EQ(back.folders, lists.folders);
}

TEST_F(RecentSave, TwoWindowsKeepBothFilesNewestFirst) {
  RecentListState a{{RecentList(50), RecentList(30)}, {RecentList(50), RecentList(30)}};
  // b is copied before a saves, so it knows nothing of /a.log. Its save has to pick that entry up
  // from the file, which is why listsChanged is true; the later time puts /b.log in front.
  RecentListState b = a;
  a.current.files.add(u"/a.log", kT0);
  b.current.files.add(u"/b.log", kT0 + kRecentSecond);
  ASSERT_TRUE(saveRecentList(a, settings, request()).written);
  const RecentSaveOutcome second = saveRecentList(b, settings, request());
  ASSERT_TRUE(second.written);
  EXPECT_TRUE(second.listsChanged);
  EXPECT_EQ(filesOnDisk(), (std::vector<std::u16string>{u"/b.log", u"/a.log"}));
  EXPECT_EQ(b.base.files, b.current.files);
}

TEST_F(RecentSave, RemovalInOtherWindowStaysRemoved) {
  RecentListState seed{{RecentList(50), RecentList(30)}, {RecentList(50), RecentList(30)}};
  seed.current.files.add(u"/a.log", kT0);
  seed.current.files.add(u"/b.log", kT0 + kRecentSecond);
  ASSERT_TRUE(saveRecentList(seed, settings, request()).written);

  RecentListState a = windowFromDisk();
  RecentListState b = windowFromDisk();
  a.current.files.assign({*a.current.files.find(u"/b.log")});
  ASSERT_TRUE(saveRecentList(a, settings, request()).written);
  // b still holds /a.log in both base and current, so it is no change made by b. Missing from the
  // file, it counts as removed elsewhere and must not come back.
  ASSERT_TRUE(saveRecentList(b, settings, request()).written);
  EXPECT_EQ(filesOnDisk(), (std::vector<std::u16string>{u"/b.log"}));
}

TEST_F(RecentSave, LimitsComeFromSettings) {
  settings.privacy.recentFilesLimit = 3;
  RecentListState state{{RecentList(50), RecentList(30)}, {RecentList(50), RecentList(30)}};
  // Five files against a limit of 3: /f4, /f3 and /f2 have the latest times and stay. The save
  // also carries the limit into the state, whose list was made for 50.
  for (int i = 0; i < 5; ++i)
    state.current.files.add(u"/f" + std::u16string(1, u'0' + i), kT0 + i * kRecentSecond);
  ASSERT_TRUE(saveRecentList(state, settings, request()).written);
  EXPECT_EQ(filesOnDisk(), (std::vector<std::u16string>{u"/f4", u"/f3", u"/f2"}));
  EXPECT_EQ(state.current.files.limit(), 3u);
}

TEST_F(RecentSave, UnreadableFileCountsAsNothingOnDisk) {
  // Neither a line that is not JSON nor an entry with an empty path gives an item. The save goes
  // ahead, and listsChanged stays false because nothing came in from the file.
  folder.write("data/recent.txt", "not json\n{\"t\":\"file\",\"path\":\"\"}\n");
  RecentListState state{{RecentList(50), RecentList(30)}, {RecentList(50), RecentList(30)}};
  state.current.files.add(u"/a.log", kT0);
  const RecentSaveOutcome outcome = saveRecentList(state, settings, request());
  EXPECT_TRUE(outcome.written);
  EXPECT_FALSE(outcome.listsChanged);
  EXPECT_EQ(filesOnDisk(), (std::vector<std::u16string>{u"/a.log"}));
}

TEST_F(RecentSave, SafeModeWritesNothingAndForensicModeDoesNotRead) {
  RecentListState state{{RecentList(50), RecentList(30)}, {RecentList(50), RecentList(30)}};
  state.current.files.add(u"/a.log", kT0);
  RecentSaveRequest safe = request();
  safe.safeMode = true;
  EXPECT_FALSE(saveRecentList(state, settings, safe).written);
  EXPECT_TRUE(folder.read("data/recent.txt").empty());

  // A valid entry that an ordinary save would merge in. Forensic mode writes over it, so only
  // /a.log is left.
  folder.write("data/recent.txt", std::string(kRecentHeaderLine) +
                                      "\n{\"t\":\"file\",\"path\":\"/other.log\",\"utc\":"
                                      "\"2024-01-01T00:00:00.000Z\",\"count\":1}\n");
  RecentSaveRequest forensic = request();
  forensic.forensic = true;
  EXPECT_TRUE(saveRecentList(state, settings, forensic).written);
  EXPECT_EQ(filesOnDisk(), (std::vector<std::u16string>{u"/a.log"}));
}

TEST_F(RecentSave, FailedWriteKeepsOldBase) {
  folder.write("data/recent.txt", "");
  RecentSaveRequest blocked = request();
  blocked.recentFile = folder.wide("data/recent.txt/inside");  // a file where a folder should be
  RecentListState state{{RecentList(50), RecentList(30)}, {RecentList(50), RecentList(30)}};
  state.current.files.add(u"/a.log", kT0);
  const RecentSaveOutcome outcome = saveRecentList(state, settings, blocked);
  EXPECT_FALSE(outcome.written);
  EXPECT_FALSE(outcome.writeStatus);
  // With base still empty and current holding /a.log, the entry remains an unsaved change that a
  // later save can write.
  EXPECT_TRUE(state.base.files.items().empty());
}

TEST_F(RecentSave, AHeldLockPostponesTheSaveAndKeepsTheChange) {
  folder.write("data/recent.txt", "");
  HeldMutex other = acquireConfigLockIn(folder.wide("lock"), 0, u"Varnek");
  ASSERT_TRUE(other.owned());
  RecentSaveRequest busy = request();
  // A short wait, because the lock stays held until other.release() below; the save gives up and
  // leaves both the file and current as they were.
  busy.lockTimeoutMs = 20;
  RecentListState state{{RecentList(50), RecentList(30)}, {RecentList(50), RecentList(30)}};
  state.current.files.add(u"/kept.log", kT0);
  const RecentSaveOutcome outcome = saveRecentList(state, settings, busy);
  EXPECT_TRUE(outcome.postponed);
  EXPECT_FALSE(outcome.written);
  EXPECT_EQ(folder.read("data/recent.txt"), "");
  ASSERT_EQ(state.current.files.items().size(), 1u);

  other.release();
  EXPECT_TRUE(saveRecentList(state, settings, busy).written);
  EXPECT_EQ(filesOnDisk(), (std::vector<std::u16string>{u"/kept.log"}));
}

}  // namespace
}  // namespace qv::app
