/*
 * Exercises helpers that read a process id out of a file name, ask whether that process runs,
 * match a path to its folder and delete a file. Two name forms carry the id: eight leading hex
 * digits, or a decimal number before "-7.tmp". The tests use real processes and files, so they
 * need fork, process 1 and symbolic links.
 */
#include "ipc/leftovers/ProcessLeftovers.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "core/base/Format.h"
#include "core/system/ProcessIds.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// The id of a process that has ended and been reaped, so that no process uses it now.
std::uint32_t endedProcessId() {
  const pid_t child = ::fork();
  // _exit skips exit handlers and the flush of stdio buffers copied by fork, so the child cannot
  // repeat the test's output.
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return static_cast<std::uint32_t>(child);
}

TEST(ProcessLeftovers, RunningProcesses) {
  EXPECT_TRUE(isProcessRunning(static_cast<std::uint32_t>(sys::currentProcessId())));
  EXPECT_TRUE(isProcessRunning(1));  // another user's process: it exists
  EXPECT_FALSE(isProcessRunning(endedProcessId()));
  EXPECT_FALSE(isProcessRunning(0));
}

TEST(ProcessLeftovers, TheProcessIdAtTheStartOfAName) {
  const auto own = static_cast<std::uint32_t>(sys::currentProcessId());
  // The test's own process runs, yet its name gives false; the next line gets true for "00000001",
  // process 1.
  EXPECT_FALSE(isProcessOfNameRunning(format(u"{:08x}00000001", own)));
  EXPECT_TRUE(isProcessOfNameRunning(u"0000000100000002"));
  EXPECT_FALSE(isProcessOfNameRunning(format(u"{:08x}00000001", endedProcessId())));
}

TEST(ProcessLeftovers, TheProcessIdOfATemporary) {
  // Zero stands for no id. Prefix and ending are matched with case, and 99999999999 does not fit
  // 32 bits.
  const std::pair<std::u16string_view, std::uint32_t> cases[] = {
      {u"settings.ini.4242-7.tmp", 4242},     {u"settings.ini.4242-7.TMP", 0},
      {u"settings.ini.4242-.tmp", 0},         {u"settings.ini.-7.tmp", 0},
      {u"settings.ini.42a2-7.tmp", 0},        {u"SETTINGS.INI.4242-7.tmp", 0},
      {u"settings.ini.99999999999-1.tmp", 0}, {u"settings.ini.tmp", 0},
  };
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(processIdOfTemporaryName(name, u"settings.ini"), expected)
        << std::string(name.begin(), name.end());
}

TEST(ProcessLeftovers, FolderOfAPath) {
  // Just direct children count, compared with case; an empty folder matches a bare name.
  EXPECT_TRUE(isChildOfFolder(u"/tmp/Varnek/Archive/0001", u"/tmp/Varnek/Archive/0001/a.log"));
  EXPECT_FALSE(isChildOfFolder(u"/tmp/Varnek/Archive/0001", u"/tmp/Varnek/Archive/0001/sub/a.log"));
  EXPECT_FALSE(isChildOfFolder(u"/tmp/varnek/archive/0001", u"/tmp/Varnek/Archive/0001/a.log"));
  EXPECT_TRUE(isChildOfFolder(u"", u"a.log"));
}

TEST(ProcessLeftovers, DeletingRemovesTheLinkNotItsTarget) {
  test::TempFolder folder;
  const std::string target = folder.write("target.log", "keep");
  // The link goes first, while its target still exists to be checked.
  ASSERT_EQ(::symlink(target.c_str(), folder.path("link").c_str()), 0);
  EXPECT_TRUE(deleteFileByHandle(folder.wide("link")));
  EXPECT_FALSE(std::filesystem::is_symlink(folder.path("link")));
  EXPECT_TRUE(std::filesystem::exists(target));
  EXPECT_TRUE(deleteFileByHandle(folder.wide("target.log")));
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_FALSE(deleteFileByHandle(folder.wide("target.log")));
  std::filesystem::create_directory(folder.path("dir"));
  EXPECT_FALSE(deleteFileByHandle(folder.wide("dir")));
}

}  // namespace
}  // namespace qv
