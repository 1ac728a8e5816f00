#include "sources/archive/ArchiveReader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>

#include "core/text/Utf.h"
#include "sources/archive/ArchiveEntryListing.h"
#include "sources/archive/ArchiveStreamSource.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// Runs `call` on its own thread and gives whether it came back within a few seconds. A call stuck
// opening the FIFO is freed by opening the FIFO's other end, so a failing test never hangs the run.
bool returnsAtOnce(const std::string& fifo, const std::function<void()>& call) {
  auto done = std::async(std::launch::async, call);
  if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
  int writer = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  if (writer >= 0) ::close(writer);
  done.wait();
  return false;
}

TEST(ArchiveReaderTest, PipeNamedLikeAnArchiveIsRefusedAtOnce) {
  test::TempFolder folder;
  for (const char* name : {"p.log.gz", "p.zip", "p.tar.zst"}) {
    SCOPED_TRACE(name);
    const std::string fifo = folder.path(name);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::u16string path = utf8ToUtf16(fifo);

    ArchiveFailure failure = ArchiveFailure::None;
    Result<std::unique_ptr<ArchiveReader>> reader = makeError(ErrorKind::Internal, "not run");
    ASSERT_TRUE(returnsAtOnce(fifo, [&] {
      reader = openArchiveReader(path, archiveKindOfName(utf8ToUtf16(name)), {}, nullptr, &failure);
    }));
    ASSERT_FALSE(reader);
    EXPECT_EQ(failure, ArchiveFailure::Unreadable);
    EXPECT_EQ(reader.error().kind, ErrorKind::IoError);
    EXPECT_STREQ(reader.error().context, "archive open: not a regular file");
  }
}

TEST(ArchiveReaderTest, StreamsAndListingsOfAPipeFailWithoutWaiting) {
  test::TempFolder folder;
  const std::string gz = folder.path("p.log.gz");
  const std::string zip = folder.path("p.zip");
  ASSERT_EQ(::mkfifo(gz.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(zip.c_str(), 0600), 0);

  ArchiveFailure streamFailure = ArchiveFailure::None;
  bool streamOpened = true;
  ASSERT_TRUE(returnsAtOnce(gz, [&] {
    streamOpened = static_cast<bool>(ArchiveStreamSource::open(utf8ToUtf16(gz), {}, &streamFailure));
  }));
  EXPECT_FALSE(streamOpened);
  EXPECT_EQ(streamFailure, ArchiveFailure::Unreadable);

  ArchiveFailure listingFailure = ArchiveFailure::None;
  bool listed = true;
  ASSERT_TRUE(returnsAtOnce(zip, [&] {
    listed = static_cast<bool>(listArchiveEntries(utf8ToUtf16(zip), u"", 0, 10, {}, {}, &listingFailure));
  }));
  EXPECT_FALSE(listed);
  EXPECT_EQ(listingFailure, ArchiveFailure::Unreadable);
}

}  // namespace
}  // namespace qv
