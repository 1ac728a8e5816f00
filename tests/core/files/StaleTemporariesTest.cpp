/*
 * Tests the cleanup of temporaries that an interrupted atomic write left behind: first the rule
 * for their names alone, then the removal in a real folder. The removal is not called directly;
 * writeFileAtomic on settings.ini sets it off, and the test looks at what is left afterwards. Each
 * temporary that must survive misses one condition for removal (age, dead writer, target or kind),
 * so a failing name points to the condition that broke.
 */
#include "core/files/StaleTemporaries.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include <fmt/format.h>
#include "core/files/AtomicFile.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

using test::TempFolder;
namespace fs = std::filesystem;

// Above the largest process id Linux hands out, so never a live writer.
constexpr std::uint64_t kDeadPid = 4194304 + 7;

// last_write_time follows symbolic links, so this cannot age a link itself; the link below gets
// its time from utimensat.
void makeOld(const std::string& path) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(5));
}

TEST(StaleTemporaries, NamesOfATargetsTemporaries) {
  struct Case {
    std::string_view name;
    bool matches;
    std::uint64_t pid;
  };
  // A match needs the target's name, a dot, digits, a dash, digits and exactly ".tmp" at the end,
  // and the pid is the first number: "settings.ini.4711-3.tmp" gives 4711.
  constexpr Case kCases[] = {
      {"settings.ini.4711-3.tmp", true, 4711},
      {"settings.ini.1-0.tmp", true, 1},
      {"settings.ini.4711-3.tmp2", false, 0},
      {"settings.ini.4711-.tmp", false, 0},
      {"settings.ini.-3.tmp", false, 0},
      {"settings.ini.47a1-3.tmp", false, 0},
      {"settings.ini4711-3.tmp", false, 0},
      {"other.ini.4711-3.tmp", false, 0},
      {"settings.ini", false, 0},
      {"xsettings.ini.4711-3.tmp", false, 0},
  };
  for (const auto& c : kCases) {
    std::uint64_t pid = 0;
    EXPECT_EQ(isTemporaryNameOf(c.name, "settings.ini", pid), c.matches) << c.name;
    // The pid is compared only after a match; what a refused name leaves in it is not promised.
    if (c.matches) {
      EXPECT_EQ(pid, c.pid) << c.name;
    }
  }
}

TEST(StaleTemporaries, RemovesOnlyOldRegularTemporariesOfDeadWriters) {
  TempFolder temp;
  const std::string stale = fmt::format("settings.ini.{}-1.tmp", kDeadPid);
  const std::string fresh = fmt::format("settings.ini.{}-2.tmp", kDeadPid);
  const std::string live = fmt::format("settings.ini.{}-3.tmp", ::getpid());  // a write of ours in progress
  const std::string otherTarget = fmt::format("other.ini.{}-1.tmp", kDeadPid);
  const std::string linkName = fmt::format("settings.ini.{}-4.tmp", kDeadPid);
  const std::string folderName = fmt::format("settings.ini.{}-5.tmp", kDeadPid);
  for (const std::string& name : {stale, fresh, live, otherTarget}) temp.write(name, "partial");
  temp.write("victim", "keep me");
  fs::create_symlink(temp.path("victim"), temp.path(linkName));
  fs::create_directory(temp.path(folderName));
  // fresh is missing here so that it keeps the time of its writing. victim is aged because the
  // link leads to it: a check that followed the link would find an old regular file and take the
  // link for a leftover.
  for (const std::string& name : {stale, live, otherTarget, std::string("victim"), folderName}) {
    makeOld(temp.path(name));
  }

  // The link itself is old too, so only its kind keeps it.
  const timespec fiveMinutesAgo[2] = {{::time(nullptr) - 300, 0}, {::time(nullptr) - 300, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, temp.path(linkName).c_str(), fiveMinutesAgo, AT_SYMLINK_NOFOLLOW), 0);

  ASSERT_TRUE(writeFileAtomic(temp.wide("settings.ini"), "content"));

  EXPECT_FALSE(fs::exists(temp.path(stale)));
  // symlink_status looks at the entry itself, so the link is found without asking for its target.
  for (const std::string& name : {fresh, live, otherTarget, linkName, folderName}) {
    EXPECT_TRUE(fs::exists(fs::symlink_status(temp.path(name)))) << name;
  }
  EXPECT_EQ(temp.read("victim"), "keep me");
  EXPECT_EQ(temp.read("settings.ini"), "content");
}

}  // namespace
}  // namespace qv
