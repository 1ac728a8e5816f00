// A stream whose helper thread decodes ahead must look to its readers exactly like one that decodes
// as they read: the same bytes, the same decoded and compressed counts after every call, the same
// failure at the same place. Each case runs the same calls on both and compares.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ArchiveFixtures.h"
#include "core/text/utf/Utf.h"
#include "sources/archive/ArchiveStreamSource.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

using test::Filter;
using test::Format;

constexpr std::uint64_t kAhead = 2'097'152;

// What a reader can see of a stream after a call.
struct Seen {
  std::string bytes;
  std::uint64_t decoded = 0;
  std::uint64_t compressed = 0;
  std::uint64_t knownEnd = 0;
  std::uint32_t restarts = 0;
  bool atEnd = false;
  ArchiveFailure failure = ArchiveFailure::None;
  std::string error;

  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  return out << "bytes " << seen.bytes.size() << " decoded " << seen.decoded << " compressed "
             << seen.compressed << " end " << seen.knownEnd << " restarts " << seen.restarts
             << (seen.atEnd ? " at end" : "") << " failure " << static_cast<int>(seen.failure) << " '"
             << seen.error << "'";
}

Seen look(ArchiveStreamSource& source) {
  Seen seen;
  seen.decoded = source.decodedTotal();
  seen.compressed = source.archiveBytesRead();
  seen.knownEnd = source.decodedWindow().second;
  seen.restarts = source.restartCount();
  seen.atEnd = source.atEnd();
  seen.failure = source.failure();
  return seen;
}

Seen readSpan(ArchiveStreamSource& source, std::uint64_t offset, std::size_t length) {
  std::vector<std::uint8_t> buffer(length);
  auto got = source.readAt(offset, buffer);
  Seen seen = look(source);
  if (got) {
    seen.bytes.assign(reinterpret_cast<const char*>(buffer.data()), *got);
  } else {
    seen.error = got.error().context;
  }
  return seen;
}

Seen decodeTo(ArchiveStreamSource& source, std::uint64_t target) {
  auto reached = source.decodeTo(target);
  Seen seen = look(source);
  if (!reached) seen.error = reached.error().context;
  return seen;
}

std::unique_ptr<ArchiveStreamSource> openAheadStream(const std::string& path, const std::string& entry,
                                                     ArchiveLimits limits = {},
                                                     ArchiveCancelFlag cancel = {}) {
  ArchiveReadOptions options;
  options.entry = utf8ToUtf16(entry);
  options.limits = limits;
  options.cancelFlag = std::move(cancel);
  auto opened = ArchiveStreamSource::open(utf8ToUtf16(path), std::move(options));
  EXPECT_TRUE(opened) << (opened ? "" : opened.error().context);
  return opened ? std::move(*opened) : nullptr;
}

using Calls = std::function<std::vector<Seen>(ArchiveStreamSource&)>;

// Runs `calls` on a stream that decodes as it is read and on one with a helper; both see the same.
void expectSameWithHelper(const std::string& path, const std::string& entry, const Calls& calls,
                          ArchiveLimits limits = {}) {
  auto inline_ = openAheadStream(path, entry, limits);
  auto ahead = openAheadStream(path, entry, limits);
  ASSERT_TRUE(inline_ && ahead);
  ahead->decodeAhead(kAhead);
  const std::vector<Seen> expected = calls(*inline_);
  const std::vector<Seen> seen = calls(*ahead);
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], expected[i]) << "call " << i;
}

// A file scan's reading pattern: the head, then windows ahead of the position and reads behind them.
std::vector<Seen> readLikeAScan(ArchiveStreamSource& source) {
  std::vector<Seen> seen;
  seen.push_back(decodeTo(source, 131'072));
  for (std::uint64_t position = 0; !source.atEnd() || position < source.decodedWindow().second;) {
    seen.push_back(decodeTo(source, position + 4'259'840));
    if (!seen.back().error.empty()) break;
    seen.push_back(readSpan(source, position, 2'097'152));
    if (seen.back().bytes.size() < 2'097'152) break;  // the last piece
    position += seen.back().bytes.size() - 1'000;     // a line carried over to the next buffer
  }
  return seen;
}

TEST(ArchiveStreamAheadTest, ReadersSeeTheSameBytesCountsAndEndForEveryCompression) {
  test::TempFolder folder;
  const std::string content = test::numberedLines(1'500'000);
  const struct {
    const char* name;
    Format format;
    Filter filter;
  } kinds[] = {{"app.log.gz", Format::Raw, Filter::Gzip},
               {"app.log.zst", Format::Raw, Filter::Zstd},
               {"app.log.xz", Format::Raw, Filter::Xz},
               {"bundle.zip", Format::Zip, Filter::None},
               {"bundle.tar.gz", Format::Tar, Filter::Gzip}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const std::string path = folder.path(kind.name);
    std::string entry;
    if (kind.format == Format::Raw) {
      test::writeCompressed(path, kind.filter, content);
    } else {
      entry = "logs/app.log";
      test::writeArchive(path, kind.format, kind.filter, {{"first.log", "first\n"}, {entry, content}});
    }
    std::string whole;
    expectSameWithHelper(path, entry, [&](ArchiveStreamSource& source) {
      std::vector<Seen> seen = readLikeAScan(source);
      whole.clear();
      for (std::uint64_t offset = 0;;) {
        Seen piece = readSpan(source, offset, 3'000'000);
        if (piece.bytes.empty()) break;
        offset += piece.bytes.size();
        whole += piece.bytes;
      }
      seen.push_back(look(source));
      return seen;
    });
    EXPECT_EQ(whole, content);
  }
}

TEST(ArchiveStreamAheadTest, LimitFailuresComeAtTheSamePlaceWithTheSameCounts) {
  test::TempFolder folder;
  const std::string bomb = folder.path("bomb.zst");
  test::writeCompressed(bomb, Filter::Zstd, std::string(48 << 20, '\0'));
  expectSameWithHelper(bomb, "", [](ArchiveStreamSource& source) {
    std::vector<Seen> seen = readLikeAScan(source);
    seen.push_back(readSpan(source, 0, 100));  // the failure is kept
    return seen;
  });

  const std::string log = folder.path("app.log.gz");
  test::writeCompressed(log, Filter::Gzip, test::numberedLines(8'000'000));
  ArchiveLimits limits;
  limits.maxEntrySize = 5'000'000;
  expectSameWithHelper(log, "", readLikeAScan, limits);
}

TEST(ArchiveStreamAheadTest, JumpsBackRestartAndLaterEntriesAreFoundWhileTheHelperRuns) {
  test::TempFolder folder;
  const std::string content = test::numberedLines(24 << 20);
  const std::string gz = folder.path("big.log.gz");
  test::writeCompressed(gz, Filter::Gzip, content);
  expectSameWithHelper(gz, "", [&content](ArchiveStreamSource& source) {
    std::vector<Seen> seen;
    seen.push_back(readSpan(source, 20 << 20, 4096));
    seen.push_back(readSpan(source, (20 << 20) - (1 << 20), 4096));  // still in the window
    seen.push_back(readSpan(source, 10, 4096));                      // behind it: decoded again
    seen.push_back(readSpan(source, content.size() - 10, 4096));
    return seen;
  });

  const std::string tar = folder.path("bundle.tar.gz");
  const std::string big = test::numberedLines(6'000'000);
  test::writeArchive(tar, Format::Tar, Filter::Gzip,
                     {{"a.log", big}, {"b.log", "B\n"}, {"c.log", "C\n"}, {"d.log", big}});
  expectSameWithHelper(tar, "a.log", [](ArchiveStreamSource& source) {
    std::vector<Seen> seen;
    seen.push_back(decodeTo(source, 131'072));  // a head probed and skipped: the helper is mid-entry
    EXPECT_TRUE(source.advanceToEntry(u"c.log"));
    seen.push_back(readSpan(source, 0, 100));
    EXPECT_TRUE(source.advanceToEntry(u"d.log"));
    std::vector<Seen> rest = readLikeAScan(source);
    seen.insert(seen.end(), rest.begin(), rest.end());
    seen.push_back(look(source));
    return seen;
  });
}

TEST(ArchiveStreamAheadTest, ACancelledStreamFailsAsCancelledAndEndsItsHelper) {
  test::TempFolder folder;
  const std::string path = folder.path("app.log.gz");
  test::writeCompressed(path, Filter::Gzip, test::numberedLines(20'000'000));
  auto flag = std::make_shared<std::atomic<bool>>(false);
  auto source = openAheadStream(path, "", {}, flag);
  ASSERT_TRUE(source);
  source->decodeAhead(kAhead);
  ASSERT_TRUE(source->decodeTo(1'000'000));
  flag->store(true);
  // What the helper decoded before the flag may still be handed out; nothing after it.
  auto reached = source->decodeTo(UINT64_MAX);
  ASSERT_FALSE(reached);
  EXPECT_EQ(reached.error().kind, ErrorKind::Cancelled);
  EXPECT_EQ(source->failure(), ArchiveFailure::Cancelled);
  EXPECT_LE(source->decodedTotal(), 1'000'000 + 2 * kAhead + ArchiveStreamSource::kDecodeStep);

  // A stream dropped while its helper decodes ends it (the test would hang or race otherwise).
  auto busy = openAheadStream(path, "");
  ASSERT_TRUE(busy);
  busy->decodeAhead(kAhead);
  ASSERT_TRUE(busy->decodeTo(3'000'000));
  busy.reset();
}

}  // namespace
}  // namespace qv
