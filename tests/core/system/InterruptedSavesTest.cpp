#include "core/system/InterruptedSaves.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <string>

#include "core/time/TimeValue.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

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
  for (const Case& c : kCases) EXPECT_EQ(interruptedSaveProcess(c.name, "settings.ini"), c.pid) << c.name;
}

void ageBy(const std::string& path, int seconds) {
  timeval now{};
  ::gettimeofday(&now, nullptr);
  now.tv_sec -= seconds;
  const timeval times[2] = {now, now};
  ::utimes(path.c_str(), times);
}

TEST(InterruptedSavesTest, OnlyOldFilesOfEndedProcessesGo) {
  test::TempFolder folder;
  const std::string ended = folder.write("settings.ini.2147483600-1.tmp", "left over");
  const std::string young = folder.write("settings.ini.2147483601-1.tmp", "x");
  const std::string own = folder.write("settings.ini." + std::to_string(::getpid()) + "-1.tmp", "x");
  const std::string living = folder.write("settings.ini.1-1.tmp", "x");
  const std::string other = folder.write("notes.txt.2147483600-1.tmp", "x");
  for (const std::string& path : {ended, own, living, other}) ageBy(path, 120);

  const TemporaryItemsOutcome outcome = removeInterruptedSaves(folder.wide(), "settings.ini", preciseNow());
  EXPECT_EQ(outcome.removed, 1u);
  EXPECT_EQ(outcome.bytes, 9u);
  EXPECT_EQ(outcome.kept, 3u);
  EXPECT_NE(::access(ended.c_str(), F_OK), 0);
  for (const std::string& path : {young, own, living, other})
    EXPECT_EQ(::access(path.c_str(), F_OK), 0) << path;
}

}  // namespace
}  // namespace qv
