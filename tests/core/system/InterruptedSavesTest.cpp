/*
 * Tests the clean-up of temporary files that saves left behind when their process ended early.
 * `interruptedSaveProcess` takes the writer's pid out of a name such as `settings.ini.1234-5.tmp`,
 * and `removeInterruptedSaves` walks a folder tree and removes such files when the writer is gone
 * and the file is old enough. The removal tests use pids known to be running or impossible, and
 * `ageBy` sets file times back so that nothing has to wait.
 */
#include "core/system/InterruptedSaves.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/time/TimeValue.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// A result of 0 means "not such a name", so a name that carries pid 0 is refused as well.
TEST(InterruptedSavesTest, TemporaryNamesOfASave) {
  struct Case {
    std::string_view name;
    std::uint64_t pid;
  };
  constexpr Case kCases[] = {
      {"settings.ini.1234-5.tmp", 1234},     {"settings.ini.7-12.tmp", 7},
      {"settings.ini.abc-5.tmp", 0},         {"settings.ini.0-5.tmp", 0},
      {"settings.ini.1234-.tmp", 0},         {"settings.ini.1234-5.tm", 0},
      {"settings.ini.1234.tmp", 0},          {"settings.ini", 0},
      {"recent.txt.1234-5.tmp", 0},          {"settings.ini.4000000001-1.tmp", 4000000001},
      {"settings.ini.40000000010-1.tmp", 0},
  };
  // Ten digits are still read, as in 4000000001, while the eleven of 40000000010 are refused; that
  // number exceeds the 32-bit maximum of 4294967295.
  for (const Case& c : kCases) EXPECT_EQ(interruptedSaveProcess(c.name, "settings.ini"), c.pid) << c.name;

  // Whatever the target: the last dot before "<pid>-<n>.tmp" ends its name.
  constexpr Case kAnyTarget[] = {
      {"manifest.json.1234-5.tmp", 1234}, {"a.b-c.d.77-1.tmp", 77}, {".1234-5.tmp", 0},
      {"manifest.json.tmp", 0},           {"1234-5.tmp", 0},        {"x.1234-5.tmp.tmp", 0},
  };
  // Without a target, `a.b-c.d.77-1.tmp` splits into `a.b-c.d` and pid 77. `.1234-5.tmp` gives 0
  // because nothing is left for the target's name.
  for (const Case& c : kAnyTarget) EXPECT_EQ(interruptedSaveProcess(c.name), c.pid) << c.name;
}

// Sets access and modification time alike. Call it after the last write, which would make the file
// new again.
void ageBy(const std::string& path, int seconds) {
  timeval now{};
  ::gettimeofday(&now, nullptr);
  now.tv_sec -= seconds;
  const timeval times[2] = {now, now};
  ::utimes(path.c_str(), times);
}

TEST(InterruptedSavesTest, OnlyOldFilesOfEndedProcessesGoAnywhereBelow) {
  test::TempFolder folder;
  // Linux hands out no pid this high, so the writer counts as ended.
  const std::string ended = folder.write("settings.ini.2147483600-1.tmp", "left over");
  const std::string young = folder.write("settings.ini.2147483601-1.tmp", "x");
  const std::string own = folder.write("settings.ini." + std::to_string(::getpid()) + "-1.tmp", "x");
  // Pid 1 runs as long as the system does.
  const std::string living = folder.write("settings.ini.1-1.tmp", "x");
  std::filesystem::create_directories(folder.path("Incidents/inc-1"));
  const std::string deep = folder.write("Incidents/inc-1/manifest.json.2147483600-3.tmp", "cut");
  const std::string notOurs = folder.write("Incidents/inc-1/notes.tmp", "x");
  // `young` is left out, so only its age protects it.
  for (const std::string& path : {ended, own, living, deep, notOurs}) ageBy(path, 120);

  // Without a third argument a minimum age applies, which 120 seconds passes and a file just
  // written does not.
  const TemporaryItemsOutcome outcome = removeInterruptedSaves(folder.wide(), preciseNow());
  EXPECT_EQ(outcome.removed, 2u);
  // 9 bytes of "left over" and 3 of "cut". `notes.tmp` is in neither count, as its name is not
  // that of a save.
  EXPECT_EQ(outcome.bytes, 12u);
  EXPECT_EQ(outcome.kept, 3u);
  for (const std::string& path : {ended, deep}) EXPECT_NE(::access(path.c_str(), F_OK), 0) << path;
  for (const std::string& path : {young, own, living, notOurs})
    EXPECT_EQ(::access(path.c_str(), F_OK), 0) << path;

  // At start a dead writer's file goes whatever its age; a running writer's stays.
  const TemporaryItemsOutcome atStart = removeInterruptedSaves(folder.wide(), preciseNow(), 0);
  EXPECT_EQ(atStart.removed, 1u);
  EXPECT_NE(::access(young.c_str(), F_OK), 0);
  for (const std::string& path : {own, living}) EXPECT_EQ(::access(path.c_str(), F_OK), 0) << path;
}

TEST(InterruptedSavesTest, ALinkedFolderIsNotFollowed) {
  test::TempFolder outside;
  const std::string kept = outside.write("a.json.2147483600-1.tmp", "x");
  test::TempFolder folder;
  ASSERT_EQ(::symlink(outside.path().c_str(), folder.path("link").c_str()), 0);
  // The file behind the link would qualify by name, pid and age, so only the refusal to follow
  // links keeps it.
  EXPECT_EQ(removeInterruptedSaves(folder.wide(), preciseNow(), 0).removed, 0u);
  EXPECT_EQ(::access(kept.c_str(), F_OK), 0);
}

}  // namespace
}  // namespace qv
