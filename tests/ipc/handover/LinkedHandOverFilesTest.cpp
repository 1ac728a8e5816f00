/*
 * Covers the files through which a main window hands a request to a linked window: where they lie,
 * how they are read and when leftovers are removed. Reading uses a file up, whether its content is
 * accepted or refused, so a request cannot be taken twice. The clean-up is told the current time
 * by its caller, which lets the test set the age of a file without waiting.
 */
#include "ipc/handover/LinkedHandOverFiles.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "ipc/handover/LinkedRequestText.h"
#include "ipc/support/RuntimeFolderFixture.h"
#include "support/base/CheckedProblem.h"

namespace qv {
namespace {

class LinkedHandOverFiles : public test::RuntimeFolderFixture {};

TEST_F(LinkedHandOverFiles, AHandOverFileIsReadOnceAndGone) {
  auto path = linkedHandOverPath(std::u16string(32, u'b'));
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, utf8ToUtf16(runtime().path("Varnek/Varnek-linked-" + std::string(32, 'b') + ".json")));
  LinkedGroupRequest request;
  request.group = request.instance = request.parent = std::u16string(32, u'0');
  // The file is written by hand below, so its folder has to be there first; create_directories
  // accepts one that already exists.
  std::filesystem::create_directories(runtime().path("Varnek"));
  runtime().write("Varnek/Varnek-linked-" + std::string(32, 'b') + ".json", writeLinkedGroupRequest(request));
  auto read = readLinkedRequest(*path);
  ASSERT_TRUE(read) << toUtf8(test::problemOf(read));
  EXPECT_EQ(read->group, request.group);
  EXPECT_FALSE(std::filesystem::exists(utf16ToUtf8(*path)));

  // The first read removed the file, so the second finds nothing and reports a general read
  // problem.
  auto again = readLinkedRequest(*path);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.problem(), u"the request of the main window could not be read");
}

TEST_F(LinkedHandOverFiles, ATooLargeOrBadFileIsRefusedAndGoneAllTheSame) {
  // 524289 is 512 * 1024 + 1. The content is only blanks and no request either, so the message
  // shows that the size is judged before the text.
  const std::string big = runtime().write("big.json", std::string(524289, ' '));
  auto read = readLinkedRequest(utf8ToUtf16(big));
  ASSERT_FALSE(read);
  EXPECT_EQ(read.problem(), u"the request of the main window is too large");
  EXPECT_FALSE(std::filesystem::exists(big));

  const std::string bad = runtime().write("bad.json", "{\"version\":2}");
  read = readLinkedRequest(utf8ToUtf16(bad));
  ASSERT_FALSE(read);
  EXPECT_EQ(read.problem(), u"request version 2 is not known to this Varnek (1)");
  EXPECT_FALSE(std::filesystem::exists(bad));

  const std::string target = runtime().write("target.json", "{}");
  ASSERT_EQ(::symlink(target.c_str(), runtime().path("link.json").c_str()), 0);
  EXPECT_FALSE(readLinkedRequest(utf8ToUtf16(runtime().path("link.json"))));
  EXPECT_TRUE(std::filesystem::exists(target));  // a link is never followed
}

TEST_F(LinkedHandOverFiles, OnlyFilesOlderThanADayAreRemoved) {
  // The sizes differ so that the byte total can be told apart: 2 + 3 = 5, and it would be 7 if
  // "other-2.json" were counted too.
  const std::string first = runtime().write("Varnek-linked-1.json", "{}");
  const std::string second = runtime().write("Varnek-linked-2.json", "{}!");
  const std::string other = runtime().write("other-2.json", "{}");
  // One last-write time for both, later than their creation, so that it is the time that counts.
  const std::int64_t unixSeconds = ::time(nullptr) + 3600;
  // The two entries are the access and the modification time; both are set alike.
  const timespec times[2] = {{unixSeconds, 0}, {unixSeconds, 0}};
  for (const std::string& path : {first, second}) ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  // The same moment in the ticks that removeStaleLinkedRequests takes as its current time.
  const std::int64_t newest = kTicksTo1970 + unixSeconds * kTicksPerSecond;
  std::filesystem::create_directory(runtime().path("Varnek-linked-dir.json"));

  LeftoverTotals totals;
  removeStaleLinkedRequests(runtime().wide(), newest + kTicksPerDay, totals);
  EXPECT_EQ(totals.files, 0u);  // exactly a day old stays
  EXPECT_TRUE(std::filesystem::exists(second));

  // The same totals are passed again and are added to; the first call left them at zero, so the
  // numbers below come from this call.
  removeStaleLinkedRequests(runtime().wide(), newest + kTicksPerDay + 10'000'000, totals);
  EXPECT_EQ(totals.files, 3u - 1u);  // both hand-over files, not the folder nor the other file
  EXPECT_EQ(totals.bytes, 5u);
  EXPECT_EQ(totals.failures, 0u);
  EXPECT_FALSE(std::filesystem::exists(second));
  EXPECT_FALSE(std::filesystem::exists(first));
  // This file and the folder were last written an hour before the time given to the other two, so
  // they are old enough as well. The name spares the one, and being a folder spares the other.
  EXPECT_TRUE(std::filesystem::exists(other));
  EXPECT_TRUE(std::filesystem::exists(runtime().path("Varnek-linked-dir.json")));

  LeftoverTotals none;
  removeStaleLinkedRequests(u"", 0, none);
  EXPECT_EQ(none.files + none.failures, 0u);
}

}  // namespace
}  // namespace qv
