#include "sources/archive/ArchiveEntrySource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ArchiveFixtures.h"
#include "GzipMembers.h"
#include "core/text/utf/Utf.h"
#include "core/time/SteadyClock.h"
#include "core/time/TimeUnits.h"
#include "sources/archive/IdleArchiveStreams.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

using test::Filter;
using test::Format;
using test::memberOf;

std::string readSpan(FileSource& source, std::uint64_t offset, std::size_t length) {
  std::vector<std::uint8_t> buffer(length);
  auto got = source.readAt(offset, buffer);
  EXPECT_TRUE(got) << (got ? "" : got.error().context);
  return got ? std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(*got))
             : std::string();
}

// A TAR header (ustar) whose size field claims `claimed` bytes in base-256, followed by `content`
// and nothing else: the archive ends long before the claim.
std::string lyingTar(const std::string& name, std::uint64_t claimed, const std::string& content) {
  std::string header(512, '\0');
  std::memcpy(header.data(), name.data(), name.size());
  std::memcpy(header.data() + 100, "0000644", 7);
  std::memcpy(header.data() + 108, "0000000", 7);
  std::memcpy(header.data() + 116, "0000000", 7);
  header[124] = static_cast<char>(0x80);
  for (int i = 0; i < 8; ++i) header[135 - i] = static_cast<char>((claimed >> (8 * i)) & 0xFF);
  std::memcpy(header.data() + 136, "14000000000", 11);
  header[156] = '0';
  std::memcpy(header.data() + 257, "ustar", 6);
  std::memcpy(header.data() + 263, "00", 2);
  std::memset(header.data() + 148, ' ', 8);
  unsigned sum = 0;
  for (unsigned char c : header) sum += c;
  std::snprintf(header.data() + 148, 8, "%06o", sum);
  header[155] = ' ';
  return header + content;
}

TEST(ArchiveEntrySourceTest, CompressedLogGrowsUntilItsEndIsDecoded) {
  test::TempFolder folder;
  const std::string content = test::numberedLines(3'000'000);
  std::string path = folder.path("app.log.gz");
  test::writeCompressed(path, Filter::Gzip, content);
  auto source = makeArchiveEntrySource(memberOf(path));
  EXPECT_TRUE(source->isArchiveEntry());
  EXPECT_EQ(*source->size(), 0u);  // nothing decoded before the first stream
  EXPECT_EQ(*source->currentPath(), utf8ToUtf16(path));
  EXPECT_NE(*source->lastWriteTime(), 0);
  ASSERT_TRUE(source->prepare());
  EXPECT_FALSE(source->isComplete());
  auto grown = source->advance(1'000'000);
  ASSERT_TRUE(grown);
  EXPECT_GE(*grown, 1'000'000u);
  EXPECT_LT(*grown, content.size());
  EXPECT_FALSE(source->isComplete());
  while (!source->isComplete()) ASSERT_TRUE(source->advance(ArchiveEntrySource::kAdvanceSliceBytes));
  EXPECT_EQ(*source->size(), content.size());
  EXPECT_EQ(readSpan(*source, 2'000'000, 50), content.substr(2'000'000, 50));
  EXPECT_GE(source->shared()->decodedTotal.load(), content.size());
  EXPECT_EQ(source->shared()->streamOpens.load(), 1u);
}

// The header's size is a claim: a TAR header that claims 40 GB for 200 KB never makes the size 40 GB,
// reads stop at the real end, the damage is then reported and the size is where decoding stopped.
TEST(ArchiveEntrySourceTest, LyingHeaderSizeIsNeverTakenAsFinal) {
  test::TempFolder folder;
  const std::string content = test::numberedLines(200'000);
  std::string path = folder.path("lying.tar");
  test::writeFile(path, lyingTar("big.log", 40ull << 30, content));
  auto source = makeArchiveEntrySource(memberOf(path, "big.log"));
  ASSERT_TRUE(source->prepare());
  EXPECT_EQ(source->headerSize().value_or(0), 40ull << 30);
  EXPECT_FALSE(source->isComplete());
  EXPECT_LE(*source->size(), content.size());
  EXPECT_EQ(readSpan(*source, 100, 20), content.substr(100, 20));

  std::vector<std::uint8_t> buffer(4096);
  auto beyond = source->readAt(content.size() + 10, buffer);
  ASSERT_TRUE(beyond);  // the archive ends inside the claimed data: damaged, no bytes past the end
  EXPECT_EQ(*beyond, 0u);
  EXPECT_EQ(source->shared()->failure, ArchiveFailure::Damaged);
  EXPECT_EQ(source->readStopped(), ArchiveFailure::Damaged);
  // The size is where decoding stopped, never the claim, and what came before it is read again.
  EXPECT_TRUE(source->isComplete());
  ASSERT_TRUE(source->size());
  EXPECT_LE(*source->size(), content.size());
  EXPECT_GT(*source->size(), 100u);
  EXPECT_EQ(readSpan(*source, 0, 100), content.substr(0, 100));
  EXPECT_EQ(*source->advance(1 << 20), *source->size());
}

// A few bytes under the same claim: the first decoding step already meets the end.
TEST(ArchiveEntrySourceTest, TinyEntryUnderAHugeClaimNeverBecomesATab) {
  test::TempFolder folder;
  std::string path = folder.path("lying.tar");
  test::writeFile(path, lyingTar("big.log", 40ull << 30, "hello\nworld\n"));
  auto source = makeArchiveEntrySource(memberOf(path, "big.log"));
  ArchiveFailure failure = ArchiveFailure::None;
  EXPECT_FALSE(source->prepare(&failure));
  EXPECT_EQ(failure, ArchiveFailure::Damaged);
  EXPECT_EQ(source->readStopped(), ArchiveFailure::Damaged);
  EXPECT_EQ(source->size().valueOr(1), 0u);  // nothing came before the stop
}

TEST(ArchiveEntrySourceTest, ContainerSizeIsFinalOnlyAfterDecoding) {
  test::TempFolder folder;
  const std::string content = test::numberedLines(500'000);
  std::string path = folder.path("bundle.zip");
  test::writeArchive(path, Format::Zip, Filter::None, {{"api/api.log", content}});
  auto source = makeArchiveEntrySource(memberOf(path, "api/api.log"));
  ASSERT_TRUE(source->prepare());
  EXPECT_EQ(source->headerSize().value_or(0), content.size());
  EXPECT_FALSE(source->isComplete());
  EXPECT_EQ(*source->advance(ArchiveEntrySource::kAdvanceSliceBytes), content.size());
  EXPECT_TRUE(source->isComplete());
}

TEST(ArchiveEntrySourceTest, BackwardReadRestartsAndIsCounted) {
  test::TempFolder folder;
  const std::string content = test::numberedLines(3'000'000);
  std::string path = folder.path("app.log.zst");
  test::writeCompressed(path, Filter::Zstd, content);
  ArchiveLimits limits;
  limits.windowKeep = 65'536;
  auto source = makeArchiveEntrySource(memberOf(path), limits);
  EXPECT_EQ(readSpan(*source, 2'900'000, 20), content.substr(2'900'000, 20));
  EXPECT_EQ(readSpan(*source, 0, 20), content.substr(0, 20));
  EXPECT_EQ(source->shared()->restarts.load(), 1u);
}

TEST(ArchiveEntrySourceTest, DecodeLimitAnswersBusyUntilTheDecodingComesNear) {
  test::TempFolder folder;
  const std::string content = test::numberedLines(5 << 20);
  std::string path = folder.path("app.log.gz");
  test::writeCompressed(path, Filter::Gzip, content);
  auto source = makeArchiveEntrySource(memberOf(path));
  ASSERT_TRUE(source->advance(512 << 10));
  source->setDecodeLimit(1 << 20);
  std::vector<std::uint8_t> buffer(16);
  const std::uint64_t far = 3 << 20;
  for (int call = 0; call < 2; ++call) {
    std::uint64_t before = *source->size();
    auto busy = source->readAt(far, buffer);
    ASSERT_FALSE(busy) << call;
    EXPECT_EQ(busy.error().kind, ErrorKind::ShareBusy);
    EXPECT_STREQ(busy.error().context, "decoding toward the position");
    EXPECT_LE(*source->size(), before + (1 << 20) + ArchiveStreamSource::kDecodeStep);
  }
  EXPECT_EQ(readSpan(*source, far, 16), content.substr(far, 16));
}

TEST(ArchiveEntrySourceTest, FullTabPoolIsNotALastingFailure) {
  test::TempFolder folder;
  std::string path = folder.path("app.log.gz");
  test::writeCompressed(path, Filter::Gzip, "one\ntwo\n");
  ArchiveReadOptions tab;
  tab.pool = ArchivePool::Tab;
  std::vector<std::unique_ptr<ArchiveStreamSource>> others;
  for (int i = 0; i < 5; ++i) others.push_back(std::move(*ArchiveStreamSource::open(utf8ToUtf16(path), tab)));
  auto source = makeArchiveEntrySource(memberOf(path));
  auto first = source->duplicate();
  auto second = source->duplicate();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(readSpan(**first, 0, 4), "one\n");
  std::vector<std::uint8_t> buffer(4);
  auto busy = (*second)->readAt(0, buffer);
  ASSERT_FALSE(busy);
  EXPECT_EQ(busy.error().kind, ErrorKind::ShareBusy);
  EXPECT_STREQ(busy.error().context, "every archive reader is in use");
  ArchiveFailure failure = ArchiveFailure::None;
  auto* entry = static_cast<ArchiveEntrySource*>(second->get());
  EXPECT_FALSE(entry->prepare(&failure));
  EXPECT_EQ(failure, ArchiveFailure::ReadersBusy);
  EXPECT_EQ(source->shared()->failure, ArchiveFailure::None);
  others.clear();
  EXPECT_EQ(readSpan(**second, 4, 4), "two\n");
}

// More tab readers than places: one refused while every other was just used waits its turn; once the
// others have been idle a while, the longest idle one gives its place up and reads again later.
TEST(ArchiveEntrySourceTest, AnIdleTabReaderGivesItsPlaceToOneThatFoundNone) {
  test::TempFolder folder;
  std::string path = folder.path("app.log.gz");
  test::writeCompressed(path, Filter::Gzip, "one\ntwo\n");
  const std::uint32_t places = ArchiveReaderSlot::capacity(ArchivePool::Tab);
  std::vector<std::unique_ptr<ArchiveEntrySource>> readers;
  for (std::uint32_t i = 0; i <= places; ++i) readers.push_back(makeArchiveEntrySource(memberOf(path)));
  for (std::uint32_t i = 0; i < places; ++i) EXPECT_EQ(readSpan(*readers[i], 0, 4), "one\n") << i;
  EXPECT_EQ(ArchiveReaderSlot::inUse(ArchivePool::Tab), places);

  // Until each reader that holds a place has been idle long enough, by the clock the places use: the
  // refused one takes the longest idle place, and that reader in turn the next one.
  std::int64_t lastUse = 0;
  for (std::uint32_t i = 0; i < places; ++i) lastUse = std::max(lastUse, readers[i]->lastUse());
  const std::int64_t allIdle = lastUse + IdleArchiveStreams::kIdleBeforeFreedMs * kNanosPerMilli;
  while (steadyNowNs() <= allIdle) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(readSpan(*readers[places], 4, 4), "two\n");
  EXPECT_EQ(ArchiveReaderSlot::inUse(ArchivePool::Tab), places);
  std::uint32_t holding = 0;
  for (const auto& reader : readers) holding += reader->holdsStream() ? 1 : 0;
  EXPECT_EQ(holding, places);
  EXPECT_FALSE(readers[0]->holdsStream()) << "the longest idle reader gave its place";
  EXPECT_EQ(readSpan(*readers[0], 4, 4), "two\n");
  readers.clear();
  EXPECT_EQ(ArchiveReaderSlot::inUse(ArchivePool::Tab), 0u);
}

TEST(ArchiveEntrySourceTest, ReplacedArchiveEndsTheEntry) {
  test::TempFolder folder;
  std::string path = folder.path("bundle.zip");
  test::writeArchive(path, Format::Zip, Filter::None, {{"a.log", "first\n"}});
  auto source = makeArchiveEntrySource(memberOf(path, "a.log"));
  EXPECT_EQ(readSpan(*source, 0, 6), "first\n");
  source->releaseStream();
  std::string other = folder.path("other.zip");
  test::writeArchive(other, Format::Zip, Filter::None, {{"a.log", "other\n"}});
  std::filesystem::rename(other, path);
  std::vector<std::uint8_t> buffer(6);
  auto replaced = source->readAt(0, buffer);
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error().kind, ErrorKind::FileChanged);
  EXPECT_STREQ(replaced.error().context, "archive replaced");
  auto later = source->readAt(0, buffer);
  ASSERT_FALSE(later);
  EXPECT_STREQ(later.error().context, "archive entry unreadable");
}

// A .tar.gz gzipped in pieces, each member ending inside an entry, as some writers split their output:
// an entry read through the source is whole, and its size final at its end.
TEST(ArchiveEntrySourceTest, EntryOfATarGzOfSeveralMembersReadsWhole) {
  test::TempFolder folder;
  const std::string first = test::numberedLines(600'000);
  const std::string second = test::numberedLines(900'000);
  std::string path = folder.path("plain.tar");
  test::writeArchive(path, Format::Tar, Filter::None, {{"a.log", first}, {"b.log", second}});
  const std::string tar = test::readFile(path);
  path = folder.path("bundle.tar.gz");
  test::writeFile(path, test::gzipMember(tar.substr(0, 300'007)) +
                            test::gzipMember(tar.substr(300'007, 800'011)) +
                            test::gzipMember(tar.substr(1'100'018)));
  for (const auto& [name, content] : {std::pair{"a.log", first}, std::pair{"b.log", second}}) {
    SCOPED_TRACE(name);
    auto source = makeArchiveEntrySource(memberOf(path, name));
    EXPECT_EQ(readSpan(*source, 0, content.size() + 1), content);
    EXPECT_TRUE(source->isComplete());
    auto size = source->size();
    ASSERT_TRUE(size);
    EXPECT_EQ(*size, content.size());
  }
}

TEST(ArchiveEntrySourceTest, MissingEntryAndCancel) {
  test::TempFolder folder;
  std::string path = folder.path("bundle.tar");
  test::writeArchive(path, Format::Tar, Filter::None, {{"a.log", "a\n"}});
  auto missing = makeArchiveEntrySource(memberOf(path, "b.log"));
  ArchiveFailure failure = ArchiveFailure::None;
  auto prepared = missing->prepare(&failure);
  ASSERT_FALSE(prepared);
  EXPECT_EQ(failure, ArchiveFailure::NotThere);
  EXPECT_EQ(prepared.error().kind, ErrorKind::NotFound);

  auto source = makeArchiveEntrySource(memberOf(path, "a.log"));
  source->cancel();
  std::vector<std::uint8_t> buffer(2);
  auto closed = source->readAt(0, buffer);
  ASSERT_FALSE(closed);
  EXPECT_EQ(closed.error().kind, ErrorKind::Cancelled);
  EXPECT_STREQ(closed.error().context, "archive entry closed");
  EXPECT_FALSE(source->prepare(&failure));
  EXPECT_EQ(failure, ArchiveFailure::Cancelled);
}

}  // namespace
}  // namespace qv
