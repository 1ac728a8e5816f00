/*
 * Checks a log file opened for reading: ranges, size, times, identity and path, and which paths
 * are refused and with what error. An open source is tied to the file and not to its name, so the
 * tests append to, rename, replace and delete files underneath it and read on. Two tests fork a
 * child, one to write while the parent reads and one to give up root's rights. The last test turns
 * on a delay for a folder, a setting that lives outside the sources, and turns it off again at its
 * end.
 */
#include "sources/file/FileSource.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <vector>

#include "core/system/RegularFile.h"
#include "core/text/utf/Utf.h"
#include "sources/file/FileIdentity.h"
#include "sources/file/SlowIo.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

using test::TempFolder;

// Returns null after recording the failure. A helper that returns a value cannot use ASSERT, so
// callers assert on the pointer before they use it.
std::unique_ptr<FileSource> openOrFail(const std::u16string& path) {
  auto source = FileSource::open(path);
  EXPECT_TRUE(source) << (source ? "" : source.error().context);
  return source ? std::move(*source) : nullptr;
}

// Reads into a buffer of the wanted length and cuts the text to the bytes that arrived, so a short
// read at the end gives a short string. A failed read gives "<error>" and is not mistaken for an
// empty one.
std::string readString(FileSource& source, std::uint64_t offset, std::size_t length) {
  std::vector<std::uint8_t> buffer(length);
  auto got = source.readAt(offset, buffer);
  EXPECT_TRUE(got);
  if (!got) return "<error>";
  return std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*got));
}

// Listing the folder takes a descriptor that is counted as well. It is there at each call, so only
// the difference between two counts has a meaning.
std::size_t openDescriptorCount() {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

TEST(FileSourceTest, ReadsRangesAndStopsAtTheEnd) {
  TempFolder folder;
  folder.write("a.log", "0123456789");
  auto source = openOrFail(folder.wide("a.log"));
  ASSERT_TRUE(source);
  struct Case {
    std::uint64_t offset;
    std::size_t length;
    std::string_view expected;
  };
  // Reading across the end gives what there is: 10 bytes from offset 8 give "89". Reading at or
  // beyond the end is a success with no bytes, not an error.
  constexpr Case kCases[] = {
      {0, 10, "0123456789"}, {3, 4, "3456"}, {8, 10, "89"},  {10, 5, ""},
      {1000, 5, ""},         {0, 0, ""},     {~0ull, 5, ""},  // beyond any offset the system can take
  };
  for (const auto& c : kCases) EXPECT_EQ(readString(*source, c.offset, c.length), c.expected) << c.offset;
  EXPECT_EQ(source->size().value(), 10u);
  EXPECT_EQ(source->advance(1).value(), 10u);
}

TEST(FileSourceTest, FillsABufferLargerThanOneReadInSeveralReads) {
  TempFolder folder;
  // 64 MiB plus 4103 bytes, so the last part is neither a full block nor a whole number of pages.
  constexpr std::uint64_t kSize = (64ull << 20) + 4096 + 7;
  const std::string path = folder.path("big.log");
  {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, kSize), 0);  // sparse: zeros but for the markers
    // The markers sit near the start, exactly at 64 MiB and on the last byte, so a part that is
    // missing or lands in the wrong place shows.
    ASSERT_EQ(::pwrite(fd, "A", 1, 5), 1);
    ASSERT_EQ(::pwrite(fd, "B", 1, 64ll << 20), 1);
    ASSERT_EQ(::pwrite(fd, "C", 1, kSize - 1), 1);
    ::close(fd);
  }
  auto source = openOrFail(utf8ToUtf16(path));
  ASSERT_TRUE(source);
  // The 100 spare bytes and the 0xEE filling reveal a read that writes past the end of the file or
  // leaves a gap unfilled.
  std::vector<std::uint8_t> buffer(kSize + 100, 0xEE);
  EXPECT_EQ(source->readAt(0, buffer).value(), kSize);
  EXPECT_EQ(buffer[5], 'A');
  EXPECT_EQ(buffer[64ull << 20], 'B');
  EXPECT_EQ(buffer[kSize - 1], 'C');
  EXPECT_EQ(buffer[kSize], 0xEE);
  // The byte just before the B marker comes from the hole and must be zero. It would still be 0xEE
  // if the buffer had not been filled up to the marker.
  EXPECT_EQ(buffer[(64ull << 20) - 1], 0);
}

// Byte i of the growing file is always the same, however far the writer has got.
char patternByte(std::uint64_t i) {
  // The i / 13 term keeps the text from repeating every 26 bytes: bytes 0 and 26 are 'a' and 'c',
  // as (182 + 2) % 26 is 2. Data read from a wrong offset therefore seldom passes for the right
  // data.
  return static_cast<char>('a' + (i * 7 + i / 13) % 26);
}

TEST(FileSourceTest, ReadsAtAnyOffsetWhileAnotherProcessAppends) {
  TempFolder folder;
  const std::string path = folder.write("growing.log", "");
  constexpr std::uint64_t kFinalSize = 4 << 20;
  // The empty file exists before the fork, so both processes can open it at once. The child leaves
  // by _exit, which skips the parent's copied exit handlers and unflushed output.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    std::vector<char> chunk;
    std::mt19937 random(7);
    for (std::uint64_t written = 0; fd >= 0 && written < kFinalSize;) {
      // Chunks of 1 to 3000 bytes, the last one cut so that the file ends at exactly 4 MiB. The
      // fixed seed gives the same lengths on each run.
      std::uint64_t length = std::min<std::uint64_t>(1 + random() % 3000, kFinalSize - written);
      chunk.resize(length);
      for (std::uint64_t j = 0; j < length; ++j) chunk[j] = patternByte(written + j);
      // The child reports through its exit status: 3 for a failed or short write, 2 when the file
      // could not be opened.
      if (::write(fd, chunk.data(), length) != static_cast<ssize_t>(length)) _exit(3);
      written += length;
    }
    _exit(fd >= 0 ? 0 : 2);
  }

  auto source = openOrFail(utf8ToUtf16(path));
  ASSERT_TRUE(source);
  std::mt19937_64 random(11);
  std::vector<std::uint8_t> buffer(8192);
  std::uint64_t reads = 0;
  std::uint64_t lastSize = 0;
  bool childDone = false;
  int status = 0;
  // Goes on until the writer has finished and 2000 reads are done, so a fast writer does not end
  // the test early and a slow one is followed to its end.
  while (!childDone || reads < 2000) {
    // Once the child has been collected, the short circuit keeps waitpid from being called again,
    // as there would be no child left to wait for.
    childDone = childDone || ::waitpid(child, &status, WNOHANG) == child;
    auto size = source->size();
    ASSERT_TRUE(size);
    // The writer only appends, so a size smaller than the one before would be a wrong answer.
    ASSERT_GE(*size, lastSize);
    lastSize = *size;
    // Nothing can be compared while the file is still empty, so such a round is not counted as a
    // read.
    if (*size == 0) continue;
    // The file may grow between asking for the size and reading, so an offset up to 15 bytes past
    // the old end may still find data. The check therefore goes by the count that the read
    // returns.
    std::uint64_t offset = random() % (*size + 16);  // sometimes past the end as it was
    auto got = source->readAt(offset, buffer);
    ASSERT_TRUE(got);
    for (std::uint64_t j = 0; j < *got; ++j) ASSERT_EQ(buffer[j], patternByte(offset + j)) << offset + j;
    ++reads;
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(source->size().value(), kFinalSize);
}

TEST(FileSourceTest, FailuresCarryKindCodeAndStep) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path("sub"));
  folder.write("plain", "x");
  // Taken before the failing open, so that a descriptor left behind by the refusal would show as a
  // higher count.
  std::size_t before = openDescriptorCount();

  auto directory = FileSource::open(folder.wide("sub"));
  ASSERT_FALSE(directory);
  EXPECT_EQ(directory.error().kind, ErrorKind::IsFolder);
  // Being a folder is the source's own finding and not a failed system call, so the code is 0 and
  // only the kind says what is wrong.
  EXPECT_EQ(directory.error().code, 0u);
  EXPECT_STREQ(directory.error().context, "FileSource::open");
  EXPECT_EQ(openDescriptorCount(), before);

  struct Case {
    std::string_view name;
    ErrorKind kind;
    int code;
  };
  // Using the file "plain" as a folder gives ENOTDIR. To the caller the log is simply not there,
  // so the kind is NotFound as for a missing name, and the code keeps the difference.
  constexpr Case kCases[] = {
      {"missing.log", ErrorKind::NotFound, ENOENT},
      {"plain/below", ErrorKind::NotFound, ENOTDIR},
  };
  for (const auto& c : kCases) {
    auto source = FileSource::open(folder.wide(c.name));
    ASSERT_FALSE(source) << c.name;
    EXPECT_EQ(source.error().kind, c.kind) << c.name;
    EXPECT_EQ(source.error().code, static_cast<std::uint32_t>(c.code)) << c.name;
    EXPECT_STREQ(source.error().context, "FileSource::open") << c.name;
  }

  // Cut at the NUL, the path would name the file "plain".
  std::u16string withNul = folder.wide("plain");
  withNul += u'\0';
  withNul += u".log";
  auto nul = FileSource::open(withNul);
  ASSERT_FALSE(nul);
  EXPECT_EQ(nul.error().kind, ErrorKind::InvalidArgument);
  EXPECT_STREQ(nul.error().context, "FileSource::open");
}

// Root reads every file, so as root the open runs in a child that has dropped to an ordinary user.
bool openIsRefusedAsAccessDenied(const std::string& path) {
  // Answers with a bool instead of a test check, because a check that failed in the forked child
  // would not reach the parent's results.
  auto source = FileSource::open(utf8ToUtf16(path));
  return !source && source.error().kind == ErrorKind::AccessDenied &&
         source.error().code == static_cast<std::uint32_t>(EACCES);
}

TEST(FileSourceTest, UnreadableFileIsAccessDenied) {
  TempFolder folder;
  const std::string path = folder.write("secret.log", "x");
  ::chmod(path.c_str(), 0);
  // An ordinary user is refused by mode 0 directly, so no child is needed.
  if (::geteuid() != 0) {
    EXPECT_TRUE(openIsRefusedAsAccessDenied(path));
    return;
  }
  ::chmod(utf16ToUtf8(folder.wide()).c_str(), 0755);
  // The folder was opened to others just above. If the child could not pass through it, EACCES
  // would come from the folder and say nothing about the file's own mode.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    // The group has to change first, because after setuid the process no longer has the right to
    // change it. Exit status 2 tells a failed drop of rights from a wrong answer, which is 1.
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
    ::_exit(openIsRefusedAsAccessDenied(path) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(FileSourceTest, FollowsTheFileThroughRenameAppendAndDelete) {
  TempFolder folder;
  const std::string original = folder.write("app.log", "first\n");
  auto source = openOrFail(utf8ToUtf16(original));
  ASSERT_TRUE(source);
  EXPECT_EQ(source->currentPath().value(), utf8ToUtf16(original));

  const std::string renamed = folder.path("app.log.1");
  ASSERT_EQ(std::rename(original.c_str(), renamed.c_str()), 0);
  // The temporary stream is flushed and closed at the end of the statement, so the checks below
  // see all 13 bytes: 6 from "first\n" and 7 from "second\n".
  std::ofstream(renamed, std::ios::app) << "second\n";
  EXPECT_EQ(source->currentPath().value(), utf8ToUtf16(renamed));
  EXPECT_EQ(source->size().value(), 13u);
  EXPECT_EQ(readString(*source, 6, 100), "second\n");

  ASSERT_EQ(std::remove(renamed.c_str()), 0);
  // A deleted file has no path left to report, yet the open descriptor keeps its content, so the
  // read below still succeeds.
  auto gone = source->currentPath();
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().kind, ErrorKind::NotFound);
  EXPECT_STREQ(gone.error().context, "FileSource::currentPath");
  EXPECT_EQ(readString(*source, 0, 5), "first");
}

// The identity is the open file's, taken when it opened: a file put in its place, or the file's own
// deletion, changes nothing; the size and write time read together follow the file as it grows.
TEST(FileSourceTest, IdentityStaysTheOpenFilesAndFactsFollowIt) {
  TempFolder folder;
  const std::string path = folder.write("a.log", "first\n");
  // Taken by path before the open, so it can be compared both with the open file and with whatever
  // bears the name later.
  const PathObservation before = fileIdentityOf(utf8ToUtf16(path));
  auto source = openOrFail(utf8ToUtf16(path));
  ASSERT_TRUE(source && before.exists);
  EXPECT_EQ(source->identity().value(), before.identity);

  ASSERT_EQ(std::rename(path.c_str(), folder.path("a.log.1").c_str()), 0);
  // Now the old name leads to a new file, while the source still holds the one called a.log.1.
  folder.write("a.log", "another file\n");
  std::ofstream(folder.path("a.log.1"), std::ios::app) << "second\n";
  EXPECT_EQ(source->identity().value(), before.identity);
  EXPECT_NE(fileIdentityOf(utf8ToUtf16(path)).identity, before.identity);
  const FileSource::SizeAndWriteTime facts = source->sizeAndLastWriteTime();
  // 6 bytes plus the 7 appended under the new name. The replacement at the old path is also 13
  // bytes long, so the write time and the identity are checked as well.
  EXPECT_EQ(facts.size.value(), 13u);
  EXPECT_EQ(facts.lastWrite.value(), source->lastWriteTime().value());

  ASSERT_EQ(std::remove(folder.path("a.log.1").c_str()), 0);
  EXPECT_EQ(source->identity().value(), before.identity);
}

// The facts an open hands out are the ones the open file answers itself, and none when it fails.
TEST(FileSourceTest, OpenHandsOutTheSizeAndWriteTimeItChecked) {
  TempFolder folder;
  folder.write("a.log", "twelve bytes");
  // Empty until an open fills it, so the test can tell facts that were handed out from none at
  // all.
  std::optional<FileSource::SizeAndWriteTime> opened;
  auto source = FileSource::open(folder.wide("a.log"), false, &opened);
  ASSERT_TRUE(source && opened);
  const FileSource::SizeAndWriteTime asked = (*source)->sizeAndLastWriteTime();
  EXPECT_EQ(opened->size.value(), 12u);
  EXPECT_EQ(opened->size.value(), asked.size.value());
  EXPECT_EQ(opened->lastWrite.value(), asked.lastWrite.value());

  // A failed open must leave this empty, so a caller never takes the facts of a file it did not
  // get.
  std::optional<FileSource::SizeAndWriteTime> missing;
  EXPECT_FALSE(FileSource::open(folder.wide("none.log"), false, &missing));
  EXPECT_FALSE(missing);
}

TEST(FileSourceTest, DuplicateOutlivesTheOriginal) {
  TempFolder folder;
  folder.write("a.log", "hello");
  auto source = openOrFail(folder.wide("a.log"));
  ASSERT_TRUE(source);
  auto copy = source->duplicate();
  ASSERT_TRUE(copy);
  auto identity = source->identity().value();
  // Closes the original before the copy is used. If the two shared one descriptor without owning
  // it separately, the read below would fail.
  source.reset();
  EXPECT_EQ(readString(**copy, 1, 3), "ell");
  EXPECT_EQ((*copy)->identity().value(), identity);
}

TEST(FileSourceTest, TimesAreTicksSince1601) {
  TempFolder folder;
  const std::string path = folder.write("a.log", "x");
  // 2021-01-01T00:00:00.5Z
  const timespec times[2] = {{1609459200, 500'000'000}, {1609459200, 500'000'000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  auto source = openOrFail(utf8ToUtf16(path));
  ASSERT_TRUE(source);
  // Half a second is 5,000,000 ticks of 100 ns on top of the ticks for midnight, so a conversion
  // that drops the fraction fails.
  EXPECT_EQ(source->lastWriteTime().value(), 132'539'328'005'000'000);

  // Not each file system keeps a creation time, so having none is accepted, but only with the kind
  // Unsupported.
  auto created = source->creationTime();
  if (created) {
    // The current time on the same scale: the constant is the number of ticks from 1601 to 1970,
    // and each second adds 10,000,000.
    const std::int64_t nowTicks =
        116'444'736'000'000'000 +
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count() *
            10'000'000;
    // The tolerance of 600e7 ticks is ten minutes. The file was just created, and utimensat does
    // not set the creation time, so it must be close to now and not in 2021.
    EXPECT_NEAR(static_cast<double>(*created), static_cast<double>(nowTicks), 600e7);
  } else {
    EXPECT_EQ(created.error().kind, ErrorKind::Unsupported);
  }
}

// Only a regular file (or a link to one) is a log: anything else is refused by what it is, before it is
// opened for reading, so a FIFO without a writer never makes the open wait.
TEST(FileSourceTest, OnlyARegularFileOrALinkToOneOpens) {
  TempFolder folder;
  folder.write("plain.log", "x\n");
  ASSERT_EQ(::mkfifo(folder.path("pipe.log").c_str(), 0600), 0);
  const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = folder.path("socket.log");
  // sun_path is a small fixed array. Strictly less leaves room for the final NUL, which the copy
  // below includes.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  std::filesystem::create_directory(folder.path("folder.log"));
  std::filesystem::create_symlink(folder.path("plain.log"), folder.path("to-plain.log"));
  std::filesystem::create_symlink(folder.path("pipe.log"), folder.path("to-pipe.log"));
  // The target is never created, so following the link ends in NotFound, not in a refusal for the
  // kind of file.
  std::filesystem::create_symlink(folder.path("gone.log"), folder.path("dangling.log"));
  // One path with what must come of it. Where a refusal is expected, text is the message that
  // errorText has to give for it.
  struct Case {
    std::u16string path;
    std::optional<ErrorKind> refused;  // none: opens
    std::u16string_view text;
  };
  const Case cases[] = {
      {folder.wide("plain.log"), std::nullopt, u""},
      {folder.wide("to-plain.log"), std::nullopt, u""},
      {folder.wide("pipe.log"), ErrorKind::NotRegularFile, u"not a regular file"},
      {folder.wide("to-pipe.log"), ErrorKind::NotRegularFile, u"not a regular file"},
      {folder.wide("socket.log"), ErrorKind::NotRegularFile, u"not a regular file"},
      {u"/dev/null", ErrorKind::NotRegularFile, u"not a regular file"},
      {folder.wide("folder.log"), ErrorKind::IsFolder, u"a folder, not a file"},
      {folder.wide("dangling.log"), ErrorKind::NotFound, u"No such file or directory"},
  };
  for (const Case& c : cases) {
    const std::string label = toUtf8(c.path);
    auto opened = FileSource::open(c.path);
    // The check that works without a FileSource has to reach the same verdict, so both are run on
    // each path.
    const Status checked = sys::checkRegularFile(c.path, "test");
    // An ASSERT, because the lines below use either the opened source or its error, and only the
    // one that matches the expectation exists.
    ASSERT_EQ(static_cast<bool>(opened), !c.refused) << label;
    EXPECT_EQ(static_cast<bool>(checked), !c.refused) << label;
    if (!c.refused) {
      EXPECT_EQ(readString(**opened, 0, 2), "x\n") << label;
      // Opened without waiting, it is read as any file: blocking.
      EXPECT_EQ(::fcntl((*opened)->mappableHandle(), F_GETFL) & O_NONBLOCK, 0) << label;
      continue;
    }
    EXPECT_EQ(opened.error().kind, *c.refused) << label;
    EXPECT_EQ(errorText(opened.error()), c.text) << label;
    EXPECT_EQ(checked.error().kind, *c.refused) << label;
  }
  ::close(listener);
}

TEST(FileSourceTest, SourcesBelowTheSlowFolderWaitBeforeEachRead) {
  TempFolder folder;
  folder.write("fast.log", "x");
  std::filesystem::create_directory(folder.path("slow"));
  folder.write("slow/a.log", "x");
  constexpr std::int64_t kDelayMs = 60;
  // Set before the sources are opened, so that the one below the folder can find itself there when
  // it opens.
  setSlowIoSimulation(folder.wide("slow"), kDelayMs);

  auto fast = openOrFail(folder.wide("fast.log"));
  auto slow = openOrFail(folder.wide("slow/a.log"));
  ASSERT_TRUE(fast && slow);
  EXPECT_FALSE(fast->slowIo());
  EXPECT_TRUE(slow->slowIo());
  // The copy has to carry the mark too, or reading through a duplicate would slip past the delay.
  EXPECT_TRUE(slow->duplicate().value()->slowIo());

  // A steady clock is not moved by changes to the system time. Only the lower bound is checked,
  // since a busy machine can make any read take longer.
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(readString(*slow, 0, 1), "x");
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(kDelayMs));
  // The setting outlives the sources, so the delay is put back to zero for the tests that run
  // after this one in the same process.
  setSlowIoSimulation(u"", 0);
}

}  // namespace
}  // namespace qv
