/*
 * Takes the settings lock from several holders and checks who owns it, both within one process and
 * across a fork. Tests about ownership call acquireConfigLockIn on a fresh temporary folder, while
 * those about the choice of folder go through configLockFolder and acquireConfigLock. That choice
 * depends on process-wide state, $XDG_RUNTIME_DIR and the forensic session, so a test that changes
 * either has to undo it before the next one runs.
 */
#include "core/settings/ConfigLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "core/forensic/ForensicSession.h"
#include "core/text/utf/Utf.h"

#include "support/files/TempFolder.h"

namespace qv {
namespace {

TEST(ConfigLockTest, ExcludesOtherHoldersUntilReleased) {
  test::TempFolder folder;
  HeldMutex first = acquireConfigLockIn(folder.wide(), 0, kProductName);
  ASSERT_TRUE(first.owned());
  HeldMutex second = acquireConfigLockIn(folder.wide(), 30, kProductName);
  // A handle without ownership means that the lock was reached but is held elsewhere; the refused
  // folder in the next test gives neither.
  EXPECT_TRUE(second.hasHandle());
  EXPECT_FALSE(second.owned());
  first.release();
  EXPECT_TRUE(acquireConfigLockIn(folder.wide(), 0, kProductName).owned());
}

TEST(ConfigLockTest, RefusesAFolderOthersCanWrite) {
  test::TempFolder folder;
  ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
  const HeldMutex lock = acquireConfigLockIn(folder.wide(), 0, kProductName);
  EXPECT_FALSE(lock.owned());
  EXPECT_FALSE(lock.hasHandle());
}

// Sets $XDG_RUNTIME_DIR for one test and puts the old value back.
class RuntimeFolder {
 public:
  explicit RuntimeFolder(const std::string& value) {
    // The old value is copied because setenv may invalidate the pointer that getenv returned.
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) old_ = old;
    ::setenv("XDG_RUNTIME_DIR", value.c_str(), 1);
  }
  ~RuntimeFolder() {
    if (old_) {
      ::setenv("XDG_RUNTIME_DIR", old_->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
  }

 private:
  std::optional<std::string> old_;
};

TEST(ConfigLockTest, ARuntimeFolderThatIsNotPrivateFallsBackToTheTemporaryFolder) {
  test::TempFolder folder;
  const std::u16string fallback = utf8ToUtf16("/tmp/varnek-" + std::to_string(::getuid()));
  ASSERT_EQ(::mkdir(folder.path("shared").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(folder.path("shared/Varnek").c_str(), 0755), 0);
  folder.write("file", "not a folder");
  // Three unusable values: a folder whose Varnek subfolder has mode 0755, a plain file, and a path
  // whose parent does not exist.
  const std::string kRuntimes[] = {folder.path("shared"), folder.path("file"), folder.path("missing/deeper")};
  for (const std::string& runtime : kRuntimes) {
    RuntimeFolder set(runtime);
    EXPECT_EQ(configLockFolder(), fallback) << runtime;
    EXPECT_TRUE(acquireConfigLock(1000, kProductName).owned()) << runtime;
  }

  ASSERT_EQ(::mkdir(folder.path("private").c_str(), 0700), 0);
  RuntimeFolder set(folder.path("private"));
  EXPECT_EQ(configLockFolder(), folder.wide("private/Varnek"));
  EXPECT_TRUE(acquireConfigLock(1000, kProductName).owned());
}

TEST(ConfigLockTest, AHolderKilledWhileHoldingItDoesNotBlockTheNext) {
  test::TempFolder folder;
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HeldMutex lock = acquireConfigLockIn(folder.wide(), 1000, kProductName);
    const char held = lock.owned() ? '1' : '0';
    (void)!::write(ready[1], &held, 1);
    ::pause();  // killed here, never releasing
    ::_exit(0);
  }
  char held = 0;
  // The read blocks until the child has tried for the lock, so the checks below cannot run ahead
  // of it.
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  EXPECT_EQ(held, '1');
  EXPECT_FALSE(acquireConfigLockIn(folder.wide(), 50, kProductName).owned()) << "held by the live child";
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Death by a signal shows that the child ran no destructor, so it was the end of the process
  // that freed the lock.
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(acquireConfigLockIn(folder.wide(), 100, kProductName).owned());
  ::close(ready[0]);
  ::close(ready[1]);
}

// A Forensic Mode session makes neither the folder nor the file of the lock; a lock file that exists is
// still taken, so that other processes of the user are kept out.
TEST(ConfigLockTest, AForensicSessionMakesNoLockFile) {
  test::TempFolder folder;
  RuntimeFolder set(folder.path());
  startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, folder.wide("data"), {});
  EXPECT_EQ(configLockFolder(), folder.wide("Varnek"));
  // Ownership is granted here with nothing on disk to lock.
  EXPECT_TRUE(acquireConfigLock(0, kProductName).owned());
  EXPECT_FALSE(std::filesystem::exists(folder.path("Varnek")));

  ASSERT_EQ(::mkdir(folder.path("Varnek").c_str(), 0700), 0);
  EXPECT_TRUE(acquireConfigLock(0, kProductName).owned());
  EXPECT_TRUE(std::filesystem::is_empty(folder.path("Varnek")));

  // Normal mode is needed to create the lock file that the forensic session then finds.
  startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {});
  HeldMutex normal = acquireConfigLock(0, kProductName);
  ASSERT_TRUE(normal.owned());
  startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, folder.wide("data"), {});
  const HeldMutex forensic = acquireConfigLock(30, kProductName);
  // Normal mode returns before the checks, so later tests do not inherit the forensic session.
  startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {});
  EXPECT_TRUE(forensic.hasHandle());
  EXPECT_FALSE(forensic.owned()) << "the normal holder keeps it";
}

}  // namespace
}  // namespace qv
