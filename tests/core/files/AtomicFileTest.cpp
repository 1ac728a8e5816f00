/*
 * Checks that an atomic write replaces a file as a whole, so that a reader finds the old or the
 * new content and not a mixture. The tests use a real folder with planted links, a folder in the
 * target's place and a writer process killed at random moments. One test starts this program again
 * as a child, because the counter inside the temporary names has a known value only in a fresh
 * process. The version helpers build contents that can be recognised as complete after a kill.
 */
#include "core/files/AtomicFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "core/forensic/ForensicSession.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"

// Declared outside the namespaces so that it names the C library's variable. Inside qv it would
// declare a different one.
extern char** environ;

namespace qv {
namespace {

using test::TempFolder;

std::size_t entriesIn(const std::string& folder) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

TEST(AtomicFileTest, ReplacesTheTargetAndLeavesNoTemporary) {
  TempFolder temp;
  const std::u16string target = temp.wide("settings.ini");
  ASSERT_TRUE(writeFileAtomic(target, "first"));
  ASSERT_TRUE(writeFileAtomic(target, "second version"));
  EXPECT_EQ(temp.read("settings.ini"), "second version");
  // Empty content is a valid version: the file must remain with zero bytes, which is why its
  // existence is checked before its content.
  ASSERT_TRUE(writeFileAtomic(target, ""));
  EXPECT_TRUE(std::filesystem::exists(temp.path("settings.ini")));
  EXPECT_EQ(temp.read("settings.ini"), "");
  EXPECT_EQ(entriesIn(temp.path()), 1u);

  ASSERT_TRUE(writeFileAtomic(temp.wide("token"), "secret", 0600));
  // The comparison is exact after masking to the permission bits, so a group or other bit left on
  // would fail as well.
  EXPECT_EQ(std::filesystem::status(temp.path("token")).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(AtomicFileTest, FailuresNameTheirStepAndLeaveNothing) {
  TempFolder temp;
  Status missingFolder = writeFileAtomic(temp.wide("missing/x.ini"), "x");
  ASSERT_FALSE(missingFolder);
  EXPECT_EQ(missingFolder.error().kind, ErrorKind::NotFound);
  EXPECT_STREQ(missingFolder.error().context, "writeFileAtomic: create");

  // A folder cannot be replaced by a file: the commit fails, the folder stays, the temporary goes.
  std::filesystem::create_directories(temp.path("folder/inner"));
  Status overFolder = writeFileAtomic(temp.wide("folder"), "x");
  ASSERT_FALSE(overFolder);
  EXPECT_STREQ(overFolder.error().context, "commitFileAtomic: replace");
  EXPECT_TRUE(std::filesystem::is_directory(temp.path("folder/inner")));
  EXPECT_EQ(entriesIn(temp.path()), 1u);
}

TEST(AtomicFileTest, TemporaryIsCreatedExclusivelyWithoutFollowingLinks) {
  TempFolder temp;
  temp.write("victim", "victim");
  ASSERT_EQ(::symlink(temp.path("victim").c_str(), temp.path("planted.tmp").c_str()), 0);
  ASSERT_EQ(::symlink(temp.path("nowhere").c_str(), temp.path("dangling.tmp").c_str()), 0);
  // The three names are a link to a file, a link to nothing and a plain file. Exclusive creation
  // counts the link itself as existing, so each gives EEXIST; following the dangling one would
  // have created "nowhere".
  for (const char* name : {"planted.tmp", "dangling.tmp", "victim"}) {
    auto file = createTempFileRetrying(temp.wide(name));
    ASSERT_FALSE(file) << name;
    EXPECT_EQ(file.error().code, static_cast<std::uint32_t>(EEXIST)) << name;
  }
  EXPECT_EQ(temp.read("victim"), "victim");
  EXPECT_FALSE(std::filesystem::exists(temp.path("nowhere")));
}

// Runs in a process of its own (started by the next test), where the first atomic write takes the
// counter value 1, so the temporary names it will try are known in advance.
TEST(AtomicFileChild, WritesPastLinksPlantedAtItsTemporaryNames) {
  const char* folder = std::getenv("VARNEK_ATOMIC_CHILD_DIR");
  if (folder == nullptr) GTEST_SKIP() << "runs only as the child of PlantedLinksAreNeverFollowed";
  const std::u16string target = utf8ToUtf16(std::string(folder) + "/settings.ini");
  const std::string victim = std::string(folder) + "/victim";
  // Takes the names for counters 1, 2 and 3, which leaves 4 as the first counter with a free name.
  // The write has to move on past the links instead of failing or writing through them.
  for (std::uint64_t counter = 1; counter <= 3; ++counter) {
    ASSERT_EQ(::symlink(victim.c_str(), toUtf8(atomicTempName(target, counter)).c_str()), 0);
  }
  ASSERT_TRUE(writeFileAtomic(target, "new content"));
}

TEST(AtomicFileTest, PlantedLinksAreNeverFollowed) {
  TempFolder temp;
  temp.write("victim", "victim");
  const char* helper = std::getenv("VARNEK_TEST_HELPER");
  // Without the variable this same program is started. The path is resolved in the spawned
  // process, which before the exec still runs this executable.
  std::string program = helper != nullptr ? helper : "/proc/self/exe";
  std::string filter = "--gtest_filter=AtomicFileChild.WritesPastLinksPlantedAtItsTemporaryNames";
  char* argv[] = {program.data(), filter.data(), nullptr};
  std::vector<std::string> env{"VARNEK_ATOMIC_CHILD_DIR=" + temp.path()};
  // A sharded run's shard variables would filter the one child test away.
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string_view(*e).substr(0, 6) != "GTEST_") env.emplace_back(*e);
  }
  std::vector<char*> envp;
  // Pointers are taken only once env has stopped growing: a reallocation could move the strings
  // and leave earlier pointers dangling.
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t child = 0;
  ASSERT_EQ(::posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // A skipped or filtered child also exits with 0, so the content of settings.ini below is what
  // proves that the write really ran.
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(temp.read("victim"), "victim");
  EXPECT_EQ(temp.read("settings.ini"), "new content");
}

// Version k: a header with k, then a size and a fill byte that follow from k.
std::string version(int k) {
  // The header is "v", ten digits and a line feed, 12 characters, so with its NUL it fits into 16
  // bytes.
  char header[16];
  std::snprintf(header, sizeof header, "v%010d\n", k);
  std::string content(header);
  // For k = 20 the size is 2,097,152 + 3 * 4099 = 2,109,449 bytes and the fill byte is 'u'.
  // Neighbouring versions thus differ in both size and fill.
  content.resize((2u << 20) + static_cast<std::size_t>(k % 17) * 4099, static_cast<char>('a' + k % 26));
  return content;
}

// Reads k from the header and builds that version again for comparison. A cut file, or one mixed
// from two versions, no longer equals what its header promises; anything shorter than the 12
// header characters is refused first.
bool isWholeVersion(const std::string& content) {
  int k = 0;
  if (content.size() < 12 || std::sscanf(content.c_str(), "v%10d\n", &k) != 1) return false;
  return content == version(k);
}

TEST(AtomicFileTest, AWriterKilledAtRandomNeverLeavesAHalfFile) {
  TempFolder temp;
  const std::u16string target = temp.wide("journal.json");
  // A complete version 0 exists before the first kill, so even a child that finishes no write
  // leaves a whole file to read.
  ASSERT_TRUE(writeFileAtomic(target, version(0)));
  // Printed on failure. It repeats the pauses, but not the exact point at which a kill lands.
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> pauseMs(2, 60);
  int nextVersion = 1;
  for (int round = 0; round < 12; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The loop has no end, so the forked child cannot return into the test runner; the parent's
      // SIGKILL ends it.
      for (int k = nextVersion;; ++k) (void)writeFileAtomic(target, version(k));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs(random)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    const std::string content = temp.read("journal.json");
    ASSERT_TRUE(isWholeVersion(content))
        << "round " << round << ", seed " << seed << ", size " << content.size();
    // Rounds start at 1, 1001, 2001 and so on, so the header of a surviving file hints at the
    // round that wrote it.
    nextVersion += 1000;
  }
}

}  // namespace
}  // namespace qv
