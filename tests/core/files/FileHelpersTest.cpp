/*
 * Exercises the file helpers on real files: bounded reads, checked deletes, folder creation,
 * writes that must not replace, and replacements with retries. Expected failures are compared by
 * kind, code or context, and the folder is then inspected for side effects. The last test switches
 * on Forensic Mode, which the helpers consult through shared session state. It collects its
 * results first and returns to Normal before the assertions, because a failed ASSERT leaves the
 * test at once and would keep the mode on for later tests.
 */
#include "core/files/FileHelpers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "core/files/AtomicFile.h"
#include "core/forensic/ForensicSession.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

using test::TempFolder;

// The unsigned 64-bit literal matters: shifting a plain int 4 by 30 would overflow. The result is
// the first value that no longer fits into 32 bits.
constexpr std::uint64_t k4GiB = 4ull << 30;

TEST(FileHelpersTest, ReadFileBytesKeepsItsLimitExactly) {
  TempFolder temp;
  temp.write("ten", "0123456789");
  // The limit is inclusive: ten bytes pass with 10 and fail with 9.
  EXPECT_EQ(readFileBytes(temp.wide("ten"), 10).value(), "0123456789");
  auto tooLarge = readFileBytes(temp.wide("ten"), 9);
  ASSERT_FALSE(tooLarge);
  EXPECT_EQ(tooLarge.error(), (Error{ErrorKind::InvalidData, 0, "readFileBytes: too large"}));

  // Limits and sizes past 4 GiB are not cut to 32 bits: 4 GiB + 5 stays a limit above 10, and a
  // sparse file of 4 GiB + 1 bytes stays larger than a 4 GiB limit.
  EXPECT_EQ(readFileBytes(temp.wide("ten"), k4GiB + 5).value(), "0123456789");
  const int fd = ::open(temp.path("sparse").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  // Sets the size without writing data, so the file needs hardly any disk space. Cut to 32 bits
  // its size would be 1, and the limit 4 GiB + 5 used above would be 5, too small for ten bytes.
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(k4GiB + 1)), 0);
  ::close(fd);
  auto sparse = readFileBytes(temp.wide("sparse"), k4GiB);
  ASSERT_FALSE(sparse);
  EXPECT_STREQ(sparse.error().context, "readFileBytes: too large");

  temp.write("empty", "");
  // A limit of 0 still accepts an empty file, since nothing exceeds it.
  EXPECT_EQ(readFileBytes(temp.wide("empty"), 0).value(), "");
  auto missing = readFileBytes(temp.wide("missing"), 10);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), (Error{ErrorKind::NotFound, ENOENT, "readFileBytes"}));
}

TEST(FileHelpersTest, ReadFileBytesRefusesAFifoWithoutWaitingForAWriter) {
  TempFolder temp;
  ASSERT_EQ(::mkfifo(temp.path("pipe").c_str(), 0600), 0);
  auto bytes = readFileBytes(temp.wide("pipe"), 1024);  // would block for ever without a writer
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error().kind, ErrorKind::NotRegularFile);
  EXPECT_STREQ(bytes.error().context, "readFileBytes: not a file");
  // A folder says it is one, not only that an argument was wrong.
  auto folder = readFileBytes(temp.wide(), 1024);
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().kind, ErrorKind::IsFolder);
  EXPECT_EQ(errorText(folder.error()), u"a folder, not a file");
  EXPECT_STREQ(folder.error().context, "readFileBytes: not a file");
}

// Cut at the NUL, each of these paths would name the existing file "a".
TEST(FileHelpersTest, EveryHelperRefusesAPathHoldingANul) {
  TempFolder temp;
  temp.write("a", "kept");
  std::u16string withNul = temp.wide("a");
  // The NUL is appended as a single character. As part of a string literal it would end the
  // appended text, and the path would lose its "b".
  withNul += u'\0';
  withNul += u"b";

  // Drops the value from results that carry one, so that helpers with different return types fit
  // into one array of Status.
  const auto statusOf = [](const auto& result) { return result ? Status() : Status(result.error()); };
  bool alreadyExists = false;
  // Printed indexes follow this order, from 0 for the read to 7 for the new text file. Entries 5
  // and 6 differ in where the NUL sits: first in the replacement's target, then in its source.
  const Status results[] = {
      statusOf(readFileBytes(withNul, 100)),
      writeFileAtomic(withNul, "lost"),
      deleteFileChecked(withNul),
      ensureDirectory(withNul + u"/sub"),
      statusOf(createFileChecked(withNul, O_WRONLY | O_TRUNC)),
      replaceFileRetrying(temp.wide("a"), withNul, kMoveReplaceExisting),
      replaceFileRetrying(withNul, temp.wide("c"), kMoveReplaceExisting),
      writeNewTextFile(withNul, u"x", alreadyExists),
  };
  for (std::size_t i = 0; i < std::size(results); ++i) {
    ASSERT_FALSE(results[i]) << i;
    EXPECT_EQ(results[i].error().kind, ErrorKind::InvalidArgument) << i;
  }
  EXPECT_EQ(temp.read("a"), "kept");
  // The single entry is "a", so none of the refused calls created "c", a subfolder or a temporary.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 1);
}

TEST(FileHelpersTest, FolderAndDeleteHelpers) {
  TempFolder temp;
  ASSERT_TRUE(ensureDirectory(temp.wide("a/b/c")));
  EXPECT_TRUE(std::filesystem::is_directory(temp.path("a/b/c")));
  // An existing folder counts as success, while an existing file of that name gives EEXIST below.
  EXPECT_TRUE(ensureDirectory(temp.wide("a/b")));
  temp.write("file", "x");
  Status onFile = ensureDirectory(temp.wide("file"));
  ASSERT_FALSE(onFile);
  EXPECT_EQ(onFile.error().code, static_cast<std::uint32_t>(EEXIST));

  EXPECT_TRUE(deleteFileChecked(temp.wide("file")));
  EXPECT_FALSE(std::filesystem::exists(temp.path("file")));
  EXPECT_TRUE(deleteFileChecked(temp.wide("file")));  // already gone counts as deleted

  // The question itself creates the missing folder, and whatever is done to answer it leaves
  // nothing inside.
  EXPECT_TRUE(isFolderWritable(temp.wide("new-folder")));
  EXPECT_TRUE(std::filesystem::is_empty(temp.path("new-folder")));
}

TEST(FileHelpersTest, WriteNewTextFileNeverReplaces) {
  TempFolder temp;
  // Starts as true so that the first call has to clear it; the second call then has to set it
  // again.
  bool alreadyExists = true;
  ASSERT_TRUE(writeNewTextFile(temp.wide("node.id"), u"abc123", alreadyExists));
  EXPECT_FALSE(alreadyExists);
  // The text is stored as single bytes here, with a CR LF added at its end.
  EXPECT_EQ(temp.read("node.id"), "abc123\r\n");

  Status second = writeNewTextFile(temp.wide("node.id"), u"other", alreadyExists);
  EXPECT_FALSE(second);
  EXPECT_TRUE(alreadyExists);
  EXPECT_EQ(temp.read("node.id"), "abc123\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 1);
}

TEST(FileHelpersTest, ReplaceFileRetryingHonoursReplaceFlag) {
  TempFolder temp;
  temp.write("from", "new");
  temp.write("to", "old");
  // Without kMoveReplaceExisting an existing target makes the move fail with EEXIST and keeps its
  // content.
  Status kept = replaceFileRetrying(temp.wide("from"), temp.wide("to"), kMoveWriteThrough);
  ASSERT_FALSE(kept);
  EXPECT_EQ(kept.error().code, static_cast<std::uint32_t>(EEXIST));
  EXPECT_EQ(temp.read("to"), "old");
  ASSERT_TRUE(
      replaceFileRetrying(temp.wide("from"), temp.wide("to"), kMoveReplaceExisting | kMoveWriteThrough));
  EXPECT_EQ(temp.read("to"), "new");
  EXPECT_FALSE(std::filesystem::exists(temp.path("from")));
}

TEST(FileHelpersTest, RetriesOnlyPassingErrorsAndGivesUpAfterSevenAttempts) {
  struct Case {
    int failUntil;  // attempts that fail before one succeeds
    int errnoValue;
    int attempts;
    int result;
  };
  // With {2, EBUSY, 3, 0} attempts 1 and 2 fail and the third succeeds. The cases with 100 never
  // succeed: ENOENT and EACCES are returned after one attempt, while EBUSY is tried until the
  // attempts run out.
  constexpr Case kCases[] = {
      {0, 0, 1, 0},           {2, EBUSY, 3, 0}, {100, ENOENT, 1, ENOENT}, {100, EACCES, 1, EACCES},
      {100, EBUSY, 7, EBUSY},
  };
  for (const auto& c : kCases) {
    int attempts = 0;
    const auto start = std::chrono::steady_clock::now();
    const int result = retryTransient([&] { return ++attempts <= c.failUntil ? c.errnoValue : 0; });
    EXPECT_EQ(result, c.result) << c.failUntil << " " << c.errnoValue;
    EXPECT_EQ(attempts, c.attempts) << c.failUntil << " " << c.errnoValue;
    if (c.attempts == kFileAttempts) {  // slept 10 + 20 + ... + 320 ms between the attempts
      // Seven attempts have six pauses between them: 10 + 20 + 40 + 80 + 160 + 320 = 630 ms. This
      // is only a lower bound, since a sleep may last longer.
      EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(630));
    }
  }
}

TEST(FileHelpersTest, ForensicModeSkipsTheDataFolderAndRefusesElsewhere) {
  TempFolder temp;
  std::filesystem::create_directories(temp.path("data"));
  temp.write("data/settings.ini", "old");
  temp.write("elsewhere.txt", "old");
  startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, temp.wide("data"), {});

  // Inside the data folder these three calls report success and change nothing on disk, so code
  // that saves settings carries on as usual.
  EXPECT_TRUE(writeFileAtomic(temp.wide("data/settings.ini"), "new"));
  EXPECT_TRUE(deleteFileChecked(temp.wide("data/settings.ini")));
  EXPECT_TRUE(ensureDirectory(temp.wide("data/Alerts")));
  // Outside the data folder the caller has to learn that nothing was written, so the write and the
  // delete below fail.
  Status refused = writeFileAtomic(temp.wide("elsewhere.txt"), "new");
  auto created = createFileChecked(temp.wide("data/x"), O_WRONLY | O_CREAT);
  Status removed = deleteFileChecked(temp.wide("elsewhere.txt"));
  const bool writable = isFolderWritable(temp.wide("data"));
  startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {});

  EXPECT_EQ(temp.read("data/settings.ini"), "old");
  EXPECT_FALSE(std::filesystem::exists(temp.path("data/Alerts")));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().kind, ErrorKind::ForensicRefused);
  EXPECT_STREQ(refused.error().context, "writeFileAtomic: Forensic Mode");
  EXPECT_EQ(temp.read("elsewhere.txt"), "old");
  ASSERT_FALSE(created);  // a writer that knows only yes or no treats the data folder as no
  EXPECT_EQ(created.error().kind, ErrorKind::AccessDenied);
  EXPECT_FALSE(std::filesystem::exists(temp.path("data/x")));
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().kind, ErrorKind::AccessDenied);
  EXPECT_FALSE(writable);
  // Only "data" and "elsewhere.txt" remain, so the refused write left no temporary beside its
  // target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path()), {}), 2);
}

}  // namespace
}  // namespace qv
