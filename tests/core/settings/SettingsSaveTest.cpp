/*
 * Drives `SettingsSaver` and `saveSettingsFile` against real files in a temporary folder and
 * checks what reaches the disk, which outcome is returned and what the host is told.
 * `RecordingHost` stands in for the program around the saver, and `readBack` parses the file
 * afresh, so the checks see the disk and not the saver's memory. The cases are two processes
 * saving at once, a lock held elsewhere, a data folder that cannot be used, and a file that holds
 * no settings.
 */
#include "core/settings/SettingsSave.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsText.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// The vectors keep callbacks in the order they came and have no lock, so one host serves one
// thread only.
struct RecordingHost : ISettingsSaveHost {
  std::vector<std::pair<SettingsLogLevel, std::u16string>> logs;
  std::vector<std::chrono::milliseconds> retries;
  std::vector<std::u16string> problems;
  std::vector<std::u16string> statuses;

  void logSettingsSave(SettingsLogLevel level, std::u16string_view text, std::u16string_view) override {
    logs.emplace_back(level, text);
  }
  void retrySettingsSave(std::chrono::milliseconds delay) override { retries.push_back(delay); }
  void setSettingsProblem(std::u16string_view key, std::u16string_view text, std::u16string_view) override {
    problems.push_back(std::u16string(key) + u": " + std::u16string(text));
  }
  // Problems are stored as "key: text", so a prefix match finds them again. A key that begins
  // another key would clear both.
  void clearSettingsProblem(std::u16string_view key) override {
    std::erase_if(problems, [&](const std::u16string& p) { return p.starts_with(key); });
  }
  void showSettingsStatus(std::u16string_view text, bool) override { statuses.emplace_back(text); }
};

// The lock lies beside `data`, not in it, so it does not depend on `data`, which a test may leave
// missing or replace by a plain file.
SettingsSaveOptions optionsIn(const test::TempFolder& folder) {
  SettingsSaveOptions options;
  options.dataFolder = folder.wide("data");
  options.lockFolder = folder.wide();
  return options;
}

Settings readBack(const test::TempFolder& folder) {
  return readSettings(folder.read("data/settings.ini"), nullptr);
}

// One process's session: read the file, then save `rounds` times, each time changing only what
// `change` changes.
int saveRepeatedly(const SettingsSaveOptions& options, const test::TempFolder& folder, int rounds,
                   void (*change)(Settings&, int)) {
  RecordingHost host;
  Settings settings = readBack(folder);
  SettingsSaver saver(options, host);
  // The base is set before the first change, so everything this session alters differs from it.
  saver.setBase(migrateInvestigationRoots(settings));
  for (int i = 0; i < rounds; ++i) {
    change(settings, i);
    // The host only records the wish for a retry and nothing acts on it, so the retry is made
    // here.
    while (saver.save(settings, false) == SettingsSaveOutcome::Postponed) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The loop above ends on every outcome but `Postponed`, a failure included. The 1 becomes the
    // child's exit code, distinct from the 3 used for a failed start.
    if (saver.lastSaveFailed()) return 1;
  }
  return 0;
}

TEST(SettingsSaveTest, TwoProcessesSavingAtOnceLoseNeitherChange) {
  test::TempFolder folder;
  SettingsSaveOptions options = optionsIn(folder);
  options.lockTimeoutMs = 50;
  RecordingHost host;
  // Writes the defaults before the fork, so both children read the same file as their starting
  // point.
  ASSERT_EQ(SettingsSaver(options, host).save(Settings(), false), SettingsSaveOutcome::Saved);

  constexpr int kRounds = 60;
  // Each child touches one setting the other leaves alone: one list that grows and one value that
  // is overwritten. Round 0 appends "/aA" and round 59 "/a|", since 65 + 59 = 124.
  void (*const changes[])(Settings&, int) = {
      [](Settings& s, int i) { s.favoriteFolders.push_back(u"/a" + std::u16string(1, char16_t(u'A' + i))); },
      [](Settings& s, int i) { s.appearance.fontFamily = u"font" + std::u16string(1, char16_t(u'A' + i)); },
  };
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = ::fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      char go = 0;
      ::close(start[1]);
      // `read` gives 0 only once no process holds the write end, so each child closes its own copy
      // first and the parent closes the last one after both forks. `_exit` keeps the child from
      // running the destructors and exit handlers it copied from the parent.
      if (::read(start[0], &go, 1) != 0) ::_exit(3);  // both start when the pipe closes
      ::_exit(saveRepeatedly(options, folder, kRounds, changes[c]));
    }
  }
  ::close(start[0]);
  ::close(start[1]);
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  const Settings result = readBack(folder);
  // A lost update would leave fewer than 60 folders and a change merged twice would leave more.
  // The last entry must also be that of the last round.
  EXPECT_EQ(result.favoriteFolders.size(), std::size_t{kRounds});
  EXPECT_EQ(result.favoriteFolders.back(), u"/a" + std::u16string(1, char16_t(u'A' + kRounds - 1)));
  EXPECT_EQ(result.appearance.fontFamily, u"font" + std::u16string(1, char16_t(u'A' + kRounds - 1)));
}

TEST(SettingsSaveTest, BusyLockPostponesUnlessForced) {
  test::TempFolder folder;
  SettingsSaveOptions options = optionsIn(folder);
  options.lockTimeoutMs = 20;
  // This same process holds the lock through a second owner, which keeps the saver out as another
  // process would.
  HeldMutex other = acquireConfigLockIn(options.lockFolder, 0, kProductName);
  ASSERT_TRUE(other.owned());

  RecordingHost host;
  SettingsSaver saver(options, host);
  Settings settings;
  settings.viewer.tabWidth = 9;
  EXPECT_EQ(saver.save(settings, false), SettingsSaveOutcome::Postponed);
  // Exactly one retry is asked for, and the save itself returns without waiting for it.
  EXPECT_EQ(host.retries, std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(1500)});
  EXPECT_EQ(host.logs.back().second, u"Settings save postponed: another Varnek holds the configuration lock");
  EXPECT_TRUE(folder.read("data/settings.ini").empty());

  // The other owner still holds the lock here: forcing writes without it and says so in the log.
  EXPECT_EQ(saver.save(settings, true), SettingsSaveOutcome::Saved);
  EXPECT_EQ(host.logs.back().second,
            u"Settings saved without the configuration lock (another Varnek holds it)");
  EXPECT_EQ(readBack(folder).viewer.tabWidth, 9u);

  // This path reports a busy lock as a `TimedOut` error instead of `Postponed`. The same call
  // succeeds once the lock is released.
  const Status cli = saveSettingsFile(options, writeSettingsText(Settings()), settings);
  ASSERT_FALSE(cli);
  EXPECT_EQ(cli.error().kind, ErrorKind::TimedOut);
  EXPECT_STREQ(cli.error().context, "settings: another Varnek is saving them");
  other.release();
  EXPECT_TRUE(saveSettingsFile(options, writeSettingsText(Settings()), settings));
}

TEST(SettingsSaveTest, FailureIsReportedOnceAndKeepsTheChangesForTheNextSave) {
  test::TempFolder folder;
  // A plain file at `data` means that no settings file can be made below it.
  folder.write("data", "a file where the data folder should be");
  RecordingHost host;
  SettingsSaver saver(optionsIn(folder), host);
  const std::string base = writeSettingsText(Settings());
  saver.setBase(base);
  Settings settings;
  settings.appearance.theme = 1;
  EXPECT_EQ(saver.save(settings, false), SettingsSaveOutcome::Failed);
  EXPECT_EQ(saver.save(settings, false), SettingsSaveOutcome::Failed);
  // The second failure adds no log entry and no problem, but it does show a status again: one log,
  // one problem, two statuses.
  ASSERT_EQ(host.logs.size(), 1u);
  EXPECT_EQ(host.logs[0].first, SettingsLogLevel::Error);
  EXPECT_TRUE(host.logs[0].second.starts_with(u"Settings could not be saved: "));
  EXPECT_EQ(host.problems.size(), 1u);
  EXPECT_EQ(host.statuses.size(), 2u);
  // A failed save must not move the base, or the unsaved theme would look saved and be left out
  // next time.
  EXPECT_EQ(saver.base(), base);

  // With the plain file gone the folder can be made, and the same saver recovers without a new
  // `setBase`.
  std::remove(folder.path("data").c_str());
  EXPECT_EQ(saver.save(settings, false), SettingsSaveOutcome::Saved);
  EXPECT_EQ(host.logs.back(),
            std::make_pair(SettingsLogLevel::Info, std::u16string(u"Settings are saved again")));
  EXPECT_TRUE(host.problems.empty());
  EXPECT_EQ(readBack(folder).appearance.theme, 1);
  // Only a successful save moves the base on to the text just written.
  EXPECT_EQ(saver.base(), writeSettingsText(settings));
}

TEST(SettingsSaveTest, ADiskFileWithoutSettingsIsReplacedWhole) {
  test::TempFolder folder;
  ::mkdir(folder.path("data").c_str(), 0700);
  // Neither a comment nor a key without a value yields a setting, so there is nothing to merge
  // with and the comment goes too.
  folder.write("data/settings.ini", "# only a comment\nstray.key\n");
  RecordingHost host;
  Settings settings;
  settings.viewer.tabWidth = 3;
  SettingsSaver saver(optionsIn(folder), host);
  ASSERT_EQ(saver.save(settings, false), SettingsSaveOutcome::Saved);
  EXPECT_EQ(folder.read("data/settings.ini"), writeSettingsText(settings));
}

}  // namespace
}  // namespace qv
