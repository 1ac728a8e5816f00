/*
 * Builds small archives and compressed files in a temporary folder, opens them through
 * ArchiveStreamSource and checks the bytes, the error kind, the ArchiveFailure and the restart
 * count. Most cases go through openStream, which sets an entry and limits, and readAll, which
 * drains a source by repeated readAt calls; cases that need a cancel flag or another pool fill
 * ArchiveReadOptions themselves. Damaged inputs are made by writing a good file first and then
 * changing its bytes at known format offsets. Open sources hold slots of a shared pool that allows
 * two at a time by default, so a test that keeps a third one alive fails at opening.
 */
#include "sources/archive/ArchiveStreamSource.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ArchiveFixtures.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"
#include "support/zip/ZipRecords.h"

namespace qv {
namespace {

using test::Filter;
using test::Format;

// Reads from `from` to the end in pieces of up to 100,000 bytes. A read error is recorded without
// ending the test, and the text gathered so far is returned, so the caller's comparison usually
// fails as well.
std::string readAll(ArchiveStreamSource& source, std::uint64_t from = 0) {
  std::string text;
  std::vector<std::uint8_t> buffer(100'000);
  for (std::uint64_t offset = from;;) {
    auto got = source.readAt(offset, buffer);
    EXPECT_TRUE(got) << (got ? "" : got.error().context);
    // A result of 0 means the end of the data. The error check comes first because a failed result
    // holds no count to look at.
    if (!got || *got == 0) break;
    text.append(reinterpret_cast<const char*>(buffer.data()), *got);
    // Moves on by what was delivered, not by the buffer's size, since a read may give less than
    // was asked for.
    offset += *got;
  }
  return text;
}

// An empty `entry` is right for a lone compressed stream, while a container needs a name. The pool
// stays the default one, so each source returned here takes one of its two slots until it is
// destroyed.
Result<std::unique_ptr<ArchiveStreamSource>> openStream(const std::string& path,
                                                        const std::string& entry = {},
                                                        ArchiveFailure* failure = nullptr,
                                                        ArchiveLimits limits = {}) {
  ArchiveReadOptions options;
  options.entry = utf8ToUtf16(entry);
  options.limits = limits;
  return ArchiveStreamSource::open(utf8ToUtf16(path), std::move(options), failure);
}

// One archive to build. Format::Raw stands for a lone compressed stream that is opened without an
// entry; the other formats are containers whose member must be named.
struct KindCase {
  const char* fileName;
  Format format;
  Filter filter;
};

// The extensions matter: the source judges the kind by the file's name and refuses content that
// does not fit it. Filter::None marks containers that are written without an outer compression.
const KindCase kKinds[] = {
    {"app.log.gz", Format::Raw, Filter::Gzip},     {"app.log.zst", Format::Raw, Filter::Zstd},
    {"app.log.xz", Format::Raw, Filter::Xz},       {"app.log.bz2", Format::Raw, Filter::Bzip2},
    {"app.log.lz4", Format::Raw, Filter::Lz4},     {"bundle.zip", Format::Zip, Filter::None},
    {"bundle.7z", Format::SevenZip, Filter::None}, {"bundle.tar", Format::Tar, Filter::None},
    {"bundle.tar.gz", Format::Tar, Filter::Gzip},  {"bundle.tar.zst", Format::Tar, Filter::Zstd},
    {"bundle.tar.xz", Format::Tar, Filter::Xz},    {"bundle.tar.bz2", Format::Tar, Filter::Bzip2},
    {"bundle.tar.lz4", Format::Tar, Filter::Lz4},
};

// Every kind opens, reads a member from the start and from the middle, and a backward jump behind
// the window re-decodes from the start; names holding "::" and non-ASCII names are found.
TEST(ArchiveStreamSourceTest, EveryKindReadsFromStartMiddleAndBackwards) {
  test::TempFolder folder;
  const std::string content = test::numberedLines(2'000'000);
  const std::string target = "logs/a::b/Größe-日本.log";
  ArchiveLimits smallWindow;
  smallWindow.windowKeep = 65'536;  // so a jump back over 1 MB leaves the window
  for (const auto& c : kKinds) {
    SCOPED_TRACE(c.fileName);
    std::string path = folder.path(c.fileName);
    std::string entry;
    if (c.format == Format::Raw) {
      test::writeCompressed(path, c.filter, content);
    } else {
      // The target stands between other entries, so finding it means passing a folder and a file,
      // and reading it must stop before the bytes of z.log.
      test::writeArchive(
          path, c.format, c.filter,
          {{"logs/", "", true}, {"logs/first.log", "first\n"}, {target, content}, {"z.log", "last\n"}});
      entry = target;
    }
    auto source = openStream(path, entry);
    ASSERT_TRUE(source) << source.error().context;
    EXPECT_EQ(readAll(**source), content);
    // The pass above ended at the last byte, so this one starts with a jump back to 1,000,000. The
    // restart count of 0 below shows that the default window still held those bytes.
    EXPECT_EQ(readAll(**source, 1'000'000), content.substr(1'000'000));
    EXPECT_EQ((*source)->restartCount(), 0u);

    // This second source is open while the first still is, which uses up both slots of the default
    // pool. Both are released at the end of each round.
    auto small = openStream(path, entry, nullptr, smallWindow);
    ASSERT_TRUE(small);
    std::vector<std::uint8_t> buffer(100);
    // Moves the small window up to about 1,500,000, so that offset 10 is no longer held and the
    // next read has to decode from the start, counted as exactly one restart.
    ASSERT_EQ(*(*small)->readAt(1'500'000, buffer), 100u);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), content.substr(1'500'000, 100));
    ASSERT_EQ(*(*small)->readAt(10, buffer), 100u);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), content.substr(10, 100));
    EXPECT_EQ((*small)->restartCount(), 1u);
    if (c.format != Format::Raw) {
      // The size is checked for container members only; nothing is asserted about it for a lone
      // compressed stream.
      ASSERT_TRUE((*small)->entrySize());
      EXPECT_EQ(*(*small)->entrySize(), content.size());
    }
  }
}

TEST(ArchiveStreamSourceTest, WindowServesShortJumpsBackAndRestartsForLongOnes) {
  test::TempFolder folder;
  const std::string content = test::numberedLines(24 << 20);
  std::string path = folder.path("big.log.gz");
  test::writeCompressed(path, Filter::Gzip, content);
  auto source = openStream(path);
  ASSERT_TRUE(source);
  std::vector<std::uint8_t> buffer(4096);
  ASSERT_EQ(*(*source)->readAt(20 << 20, buffer), buffer.size());
  // 20 MiB less 1 MiB is offset 19 MiB, the place the expected text is cut from. It lies behind
  // the position but inside the default window, so no restart is counted.
  ASSERT_EQ(*(*source)->readAt((20 << 20) - (1 << 20), buffer), buffer.size());
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), content.substr((19 << 20), 4096));
  EXPECT_EQ((*source)->restartCount(), 0u);
  auto [base, end] = (*source)->decodedWindow();
  // More than 20 MiB have been decoded by now, yet what is held stays within five times windowKeep
  // plus one decode step. This keeps memory bounded however long the stream is.
  EXPECT_LE(end - base, 5 * ArchiveLimits{}.windowKeep + ArchiveStreamSource::kDecodeStep);
  // Offset 0 has long left the window, so the source starts over and the count goes from 0 to 1.
  ASSERT_EQ(*(*source)->readAt(0, buffer), buffer.size());
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), content.substr(0, 4096));
  EXPECT_EQ((*source)->restartCount(), 1u);
  // Reading past the end gives 0, not an error.
  EXPECT_EQ(*(*source)->readAt(content.size() + 10, buffer), 0u);
}

// Each opening must fail with its own pair of ErrorKind and ArchiveFailure, and with a context
// that tells apart cases sharing the same pair.
TEST(ArchiveStreamSourceTest, OpeningFailures) {
  test::TempFolder folder;
  std::string zip = folder.path("bundle.zip");
  test::writeArchive(zip, Format::Zip, Filter::None, {{"Api.log", "x\n"}});
  std::string tar = folder.path("bundle.tar");
  test::writeArchive(tar, Format::Tar, Filter::None, {{"dir/", "", true}, {"dir/a.log", "a\n"}});
  // ZIP bytes under a .gz name: the name picks the decoder, and the content then has to agree with
  // it.
  std::string fakeGz = folder.path("really-a-zip.log.gz");
  std::filesystem::copy_file(zip, fakeGz);
  std::string gz = folder.path("app.log.gz");
  test::writeCompressed(gz, Filter::Gzip, "hello\n");
  std::string emptyGz = folder.path("empty.log.gz");
  test::writeFile(emptyGz, "");

  struct Case {
    std::string path;
    std::string entry;
    ErrorKind kind;
    ArchiveFailure failure;
    const char* context;
  };
  // The entry "api.log" is looked up in an archive that holds "Api.log", so names are matched with
  // their case. "dir/" does exist in the tar but is a folder, which counts as not there.
  const Case kCases[] = {
      {folder.path("plain.log"), "", ErrorKind::Unsupported, ArchiveFailure::Unsupported,
       "not a supported archive name"},
      {zip, "", ErrorKind::InvalidArgument, ArchiveFailure::NotThere, "a container needs an entry"},
      {gz, "x", ErrorKind::InvalidArgument, ArchiveFailure::NotThere, "a stream has no entries"},
      {zip, "api.log", ErrorKind::NotFound, ArchiveFailure::NotThere, "archive entry"},
      {tar, "dir/", ErrorKind::NotFound, ArchiveFailure::NotThere, "archive entry is not a file"},
      {fakeGz, "", ErrorKind::Unsupported, ArchiveFailure::Unsupported, "not the compression its name says"},
      {emptyGz, "", ErrorKind::Unsupported, ArchiveFailure::Unsupported, "archive_read_open"},
      {folder.path("missing.zip"), "a", ErrorKind::NotFound, ArchiveFailure::NotThere, "archive open"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path + " :: " + c.entry);
    // Reset for each case, so that a value left by the case before cannot pass for this one's.
    ArchiveFailure failure = ArchiveFailure::None;
    auto source = openStream(c.path, c.entry, &failure);
    ASSERT_FALSE(source);
    EXPECT_EQ(source.error().kind, c.kind);
    EXPECT_EQ(failure, c.failure);
    EXPECT_STREQ(source.error().context, c.context);
  }
  // A refused opening must give its slot back. If each failure kept one, the pool of two would be
  // used up after two cases and later openings would report busy readers instead.
  EXPECT_EQ(ArchiveReaderSlot::inUse(ArchivePool::Search), 0u);
}

TEST(ArchiveStreamSourceTest, ExpansionRatioIsCheckedOnlyBeyondOneMebibyte) {
  test::TempFolder folder;
  std::string exact = folder.path("exact.zst");
  // Zeros shrink to a tiny file, so the ratio here is far above any sensible limit. It still reads
  // in full because the output is exactly 1,048,576 bytes and does not go beyond the mark where
  // checking begins.
  test::writeCompressed(exact, Filter::Zstd, std::string(1'048'576, '\0'));
  auto source = openStream(exact);
  ASSERT_TRUE(source);
  EXPECT_EQ(readAll(**source).size(), 1'048'576u);

  // Every compressed stream is held to the ratio an archive member is; LZ4's format cannot pass it (about
  // 255 to 1 at most), so its size limit is what bounds it.
  std::vector<std::uint8_t> buffer(1 << 20);
  for (const auto& [name, filter] :
       {std::pair{"bomb.log.gz", Filter::Gzip}, std::pair{"bomb.log.xz", Filter::Xz},
        std::pair{"bomb.log.bz2", Filter::Bzip2}}) {
    SCOPED_TRACE(name);
    const std::string path = folder.path(name);
    test::writeCompressed(path, filter, std::string(64 << 20, '\0'));
    // `source` from the start of the test still holds one slot, so each stream must be gone before
    // the next is opened. Being local to the loop body ensures that.
    auto stream = openStream(path);
    ASSERT_TRUE(stream);
    // Deflate's ratio is just above the limit: it is passed near the end.
    auto read = (*stream)->readAt(63 << 20, buffer);
    ASSERT_FALSE(read);
    EXPECT_STREQ(read.error().context, "archive expansion ratio");
    EXPECT_EQ((*stream)->failure(), ArchiveFailure::SafetyLimit);
  }
  std::string bomb = folder.path("bomb.zst");
  test::writeCompressed(bomb, Filter::Zstd, std::string(64 << 20, '\0'));
  auto bombSource = openStream(bomb);
  ASSERT_TRUE(bombSource);
  // Unlike the opening, which succeeds, this read has to decode towards 60 MiB and passes the
  // ratio on the way. The failure thus belongs to decoding and is not known from the file
  // beforehand.
  auto read = (*bombSource)->readAt(60 << 20, buffer);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().kind, ErrorKind::LimitExceeded);
  EXPECT_STREQ(read.error().context, "archive expansion ratio");
  EXPECT_EQ((*bombSource)->failure(), ArchiveFailure::SafetyLimit);
  // The first failure is kept: every later operation fails at once with its kind.
  auto again = (*bombSource)->readAt(0, buffer);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind, ErrorKind::LimitExceeded);
  // The kind is kept but the context is now the general one, so the text that names the limit is
  // found only in the first error.
  EXPECT_STREQ(again.error().context, "archive source");
  EXPECT_FALSE((*bombSource)->decodeTo(1));
  // Starting over does not clear a kept failure either; a new source has to be opened.
  EXPECT_FALSE((*bombSource)->restart());
}

// The size limit is what bounds a stream whose format cannot pass the ratio (LZ4), so every filter has it.
TEST(ArchiveStreamSourceTest, EntrySizeLimitStopsDecoding) {
  test::TempFolder folder;
  const std::string lines = test::numberedLines(300'000);
  for (const auto& [name, filter] :
       {std::pair{"app.log.gz", Filter::Gzip}, std::pair{"app.log.xz", Filter::Xz},
        std::pair{"app.log.zst", Filter::Zstd}, std::pair{"app.log.bz2", Filter::Bzip2},
        std::pair{"app.log.lz4", Filter::Lz4}}) {
    SCOPED_TRACE(name);
    const std::string path = folder.path(name);
    test::writeCompressed(path, filter, lines);
    ArchiveLimits limits;
    // Lies below the 300,000 asked of the generator, so the limit is passed partway through the
    // data. Opening still succeeds, since the size is only counted while decoding.
    limits.maxEntrySize = 200'000;
    auto source = openStream(path, "", nullptr, limits);
    ASSERT_TRUE(source);
    // The target lies beyond both the limit and the data. Without the limit the call would run to
    // the end of the stream and succeed, so a failure here can only come from stopping early.
    auto reached = (*source)->decodeTo(1'000'000);
    ASSERT_FALSE(reached);
    EXPECT_STREQ(reached.error().context, "archive uncompressed size");
    EXPECT_EQ((*source)->failure(), ArchiveFailure::SafetyLimit);
  }
}

// Ten entries, f0.log to f9.log, put the last one at the 10th header, which makes the limits 10
// and 9 the two sides of the boundary.
TEST(ArchiveStreamSourceTest, HeaderLimitCountsFromTheFirstHeader) {
  test::TempFolder folder;
  std::vector<test::FixtureEntry> entries;
  for (int i = 0; i < 10; ++i) entries.push_back({"f" + std::to_string(i) + ".log", "x\n"});
  std::string tar = folder.path("ten.tar");
  test::writeArchive(tar, Format::Tar, Filter::None, entries);
  ArchiveLimits limits;
  limits.maxHeaders = 10;
  EXPECT_TRUE(openStream(tar, "f9.log", nullptr, limits));  // the 10th header is found
  ArchiveFailure failure = ArchiveFailure::None;
  // All ten headers are read without a match and the archive then ends. Reaching the limit exactly
  // is not passing it, so the answer is NotFound and not LimitExceeded.
  auto missing = openStream(tar, "nothing.log", &failure, limits);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, ErrorKind::NotFound);  // the archive ended within the limit
  // f9.log is now one header too far: nine are allowed and it is the 10th, so the walk stops
  // before finding it.
  limits.maxHeaders = 9;
  auto beyond = openStream(tar, "f9.log", &failure, limits);
  ASSERT_FALSE(beyond);
  EXPECT_STREQ(beyond.error().context, "archive entries");
  EXPECT_EQ(failure, ArchiveFailure::SafetyLimit);
}

// Checks the default limit of 100,000 headers. The names count from 0, so entry "99999" is the
// 100,000th header and "100000" the 100,001st.
TEST(ArchiveStreamSourceTest, HundredThousandAndOneHeadersStopTheWalk) {
  test::TempFolder folder;
  std::vector<test::FixtureEntry> entries;
  entries.reserve(100'001);
  // Empty contents keep this large archive cheap to write, as only the number of headers matters.
  for (int i = 0; i < 100'001; ++i) entries.push_back({std::to_string(i), ""});
  std::string zip = folder.path("many.zip");
  test::writeArchive(zip, Format::Zip, Filter::None, entries);
  EXPECT_TRUE(openStream(zip, "99999"));  // the 100,000th header
  ArchiveFailure failure = ArchiveFailure::None;
  auto beyond = openStream(zip, "100000", &failure);
  ASSERT_FALSE(beyond);
  EXPECT_EQ(beyond.error().kind, ErrorKind::LimitExceeded);
  EXPECT_EQ(failure, ArchiveFailure::SafetyLimit);
}

// Covers cut data, changed data and wrong checksums or lengths, in gzip, tar.gz and ZIP. All must
// end as Damaged, whether that shows at opening or while decoding.
TEST(ArchiveStreamSourceTest, DamagedArchivesFailAsDamaged) {
  test::TempFolder folder;
  const std::string content = test::numberedLines(400'000);
  std::string gz = folder.path("whole.log.gz");
  test::writeCompressed(gz, Filter::Gzip, content);
  std::string bytes = test::readFile(gz);

  std::string truncated = folder.path("truncated.log.gz");
  test::writeFile(truncated, bytes.substr(0, bytes.size() / 2));
  std::string corrupt = folder.path("corrupt.log.gz");
  std::string flipped = bytes;
  // The range starts well past the gzip header, so the name and header checks still pass and the
  // compressed data itself is wrong. XOR with a nonzero value changes every byte in it.
  for (std::size_t i = 200; i < 400; ++i) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
  test::writeFile(corrupt, flipped);
  std::string tarGz = folder.path("cut.tar.gz");
  test::writeArchive(tarGz, Format::Tar, Filter::Gzip, {{"a.log", content}});
  std::string tarBytes = test::readFile(tarGz);
  test::writeFile(tarGz, tarBytes.substr(0, tarBytes.size() / 3));
  // Whole DEFLATE data under a trailer that does not match it: the bytes are not what was written.
  std::string badCheck = folder.path("bad-check.log.gz");
  std::string checked = bytes;
  // A gzip file ends with 8 bytes, the CRC-32 and then the length, both little-endian. The 8th
  // byte from the end is therefore the lowest byte of the CRC-32.
  checked[checked.size() - 8] = static_cast<char>(checked[checked.size() - 8] ^ 0x01);
  test::writeFile(badCheck, checked);
  std::string badLength = folder.path("bad-length.log.gz");
  std::string counted = bytes;
  // The last byte is the highest of the stored length, so flipping its lowest bit changes the
  // length by 16,777,216 while the CRC-32 stays right.
  counted[counted.size() - 1] = static_cast<char>(counted[counted.size() - 1] ^ 0x01);
  test::writeFile(badLength, counted);

  // ZIP members inflated by ISA-L: a CRC-32 that does not match, a stream longer than its member.
  const test::ZipFile zip = test::buildZip({{"x.log", content}});
  std::string badCrc = folder.path("bad-crc.zip");
  std::string crcBytes = zip.bytes;
  // The CRC-32 is at offset 14 of a local header and 16 of a central one. Both get the same wrong
  // value, so the two records agree and only the inflated data can show the mismatch.
  test::setField(crcBytes, zip.members[0].local + 14, test::zipCrc(content) ^ 1, 4);
  test::setField(crcBytes, zip.members[0].central + 16, test::zipCrc(content) ^ 1, 4);
  test::writeFile(badCrc, crcBytes);
  std::string cutZip = folder.path("cut-member.zip");
  std::string cutBytes = zip.bytes;
  // The compressed size is at offset 18 of the local header and 20 of the central one. Halving it
  // in both leaves the DEFLATE stream unfinished where the member is said to end.
  test::setField(cutBytes, zip.members[0].local + 18, zip.members[0].compressedSize / 2, 4);
  test::setField(cutBytes, zip.members[0].central + 20, zip.members[0].compressedSize / 2, 4);
  test::writeFile(cutZip, cutBytes);

  for (const auto& [path, entry] : std::vector<std::pair<std::string, std::string>>{{truncated, ""},
                                                                                    {corrupt, ""},
                                                                                    {tarGz, "a.log"},
                                                                                    {badCheck, ""},
                                                                                    {badLength, ""},
                                                                                    {badCrc, "x.log"},
                                                                                    {cutZip, "x.log"}}) {
    SCOPED_TRACE(path);
    ArchiveFailure failure = ArchiveFailure::None;
    auto source = openStream(path, entry, &failure);
    // Some damage may be met while the source is being opened. That is accepted as long as the
    // reported failure is Damaged.
    if (!source) {
      EXPECT_EQ(failure, ArchiveFailure::Damaged);
      continue;
    }
    // One byte past the content forces decoding on to the real end, where the CRC-32 and length
    // are compared. A target inside the content could be met before those checks run.
    auto reached = (*source)->decodeTo(content.size() + 1);
    ASSERT_FALSE(reached);
    EXPECT_EQ(reached.error().kind, ErrorKind::InvalidData);
    EXPECT_EQ((*source)->failure(), ArchiveFailure::Damaged);
  }
}

// A log gzipped in pieces and appended to, with the zeros a copy may leave after it, reads as one log.
TEST(ArchiveStreamSourceTest, GzipMembersReadOnAsOneLogAndTrailingZerosAreIgnored) {
  test::TempFolder folder;
  const std::string first = test::numberedLines(30'000);
  const std::string second = "appended later\n";
  std::string part = folder.path("part.gz");
  test::writeCompressed(part, Filter::Gzip, first);
  // The first member must be read back before the next line reuses part.gz for the second.
  std::string bytes = test::readFile(part);
  test::writeCompressed(part, Filter::Gzip, second);
  // Members are simply joined, as the gzip format allows, and followed by 512 zero bytes that
  // begin no further member.
  bytes += test::readFile(part) + std::string(512, '\0');
  std::string gz = folder.path("app.log.gz");
  test::writeFile(gz, bytes);

  auto source = openStream(gz);
  ASSERT_TRUE(source);
  EXPECT_EQ(readAll(**source), first + second);
  // The zeros must neither count as damage nor leave the stream waiting for more: it is at its end
  // and has no failure.
  EXPECT_TRUE((*source)->atEnd());
  EXPECT_EQ((*source)->failure(), ArchiveFailure::None);
}

// The refusal comes at opening and not at the first read, so a caller learns of the encryption
// before it has a source at all.
TEST(ArchiveStreamSourceTest, EncryptedEntryIsRefused) {
  test::TempFolder folder;
  std::string zip = folder.path("secret.zip");
  test::writeArchive(zip, Format::Zip, Filter::None, {{"s.log", "secret\n"}}, "passw0rd");
  ArchiveFailure failure = ArchiveFailure::None;
  auto source = openStream(zip, "s.log", &failure);
  ASSERT_FALSE(source);
  EXPECT_EQ(failure, ArchiveFailure::Encrypted);
  EXPECT_EQ(source.error().kind, ErrorKind::Unsupported);
  EXPECT_STREQ(source.error().context, "archive entry encrypted");
}

// A member named with ".." is only a name here: it is read in memory and nothing lands on disk.
TEST(ArchiveStreamSourceTest, DotDotNamesAreReadInMemoryOnly) {
  test::TempFolder folder;
  // The archive sits one folder down, so that "../escaped.log", if it were ever unpacked beside
  // it, would land in the test's own folder, where the last check looks.
  std::filesystem::create_directories(folder.path("inner"));
  std::string zip = folder.path("inner/evil.zip");
  test::writeArchive(zip, Format::Zip, Filter::None, {{"../escaped.log", "payload\n"}});
  auto source = openStream(zip, "../escaped.log");
  ASSERT_TRUE(source);
  EXPECT_EQ(readAll(**source), "payload\n");
  EXPECT_FALSE(std::filesystem::exists(folder.path("escaped.log")));
}

// The check for a replaced file happens when the source starts over, because a restart goes back
// to the beginning and could otherwise mix bytes of two different files.
TEST(ArchiveStreamSourceTest, ReplacedArchiveIsNeverServed) {
  test::TempFolder folder;
  std::string path = folder.path("app.log.gz");
  test::writeCompressed(path, Filter::Gzip, "one\n");
  auto source = openStream(path);
  ASSERT_TRUE(source);
  // A restart on the untouched file works, which shows that the later failure comes from the
  // replacement and not from restarting as such.
  EXPECT_TRUE((*source)->restart());
  std::string other = folder.path("other.gz");
  test::writeCompressed(other, Filter::Gzip, "two\n");
  // The rename puts another file under the same path. Both texts are four bytes long, so their
  // decoded length does not tell them apart.
  std::filesystem::rename(other, path);
  auto restarted = (*source)->restart();
  ASSERT_FALSE(restarted);
  EXPECT_EQ(restarted.error().kind, ErrorKind::FileChanged);
  EXPECT_STREQ(restarted.error().context, "archive replaced");
  EXPECT_EQ((*source)->failure(), ArchiveFailure::Changed);
}

TEST(ArchiveStreamSourceTest, AdvancesToLaterEntriesInOnePass) {
  test::TempFolder folder;
  std::string path = folder.path("bundle.tar.gz");
  test::writeArchive(path, Format::Tar, Filter::Gzip, {{"a.log", "A\n"}, {"b.log", "B\n"}, {"c.log", "C\n"}});
  auto source = openStream(path, "a.log");
  ASSERT_TRUE(source);
  EXPECT_EQ(readAll(**source), "A\n");
  ASSERT_TRUE((*source)->advanceToEntry(u"c.log"));
  // The index counts from 0 over all entries, so c.log has 2 although b.log was passed over
  // without being read.
  EXPECT_EQ((*source)->entryIndex(), 2u);
  EXPECT_EQ(readAll(**source), "C\n");
  EXPECT_EQ((*source)->restartCount(), 0u);
  auto back = (*source)->advanceToEntry(u"b.log");  // it lies behind the pass
  ASSERT_FALSE(back);
  EXPECT_STREQ(back.error().context, "archive entry");
  EXPECT_FALSE((*source)->advanceToEntry(u"c.log"));  // the failure is kept

  std::string gz = folder.path("x.log.gz");
  test::writeCompressed(gz, Filter::Gzip, "x\n");
  auto stream = openStream(gz);
  ASSERT_TRUE(stream);
  // A lone compressed stream has no entries to move to, so the call is refused whatever name it is
  // given.
  auto refused = (*stream)->advanceToEntry(u"x");
  ASSERT_FALSE(refused);
  EXPECT_STREQ(refused.error().context, "archive advance");
}

TEST(ArchiveStreamSourceTest, CancelStopsTheNextStep) {
  test::TempFolder folder;
  std::string path = folder.path("app.log.gz");
  test::writeCompressed(path, Filter::Gzip, test::numberedLines(2'000'000));
  auto flag = std::make_shared<std::atomic<bool>>(false);
  ArchiveReadOptions options;
  // The flag is shared between the test and the source, so storing true after the opening is seen
  // by the next decode.
  options.cancelFlag = flag;
  auto source = ArchiveStreamSource::open(utf8ToUtf16(path), options);
  ASSERT_TRUE(source);
  flag->store(true);
  auto reached = (*source)->decodeTo(1'000'000);
  ASSERT_FALSE(reached);
  EXPECT_EQ(reached.error().kind, ErrorKind::Cancelled);
  EXPECT_EQ((*source)->failure(), ArchiveFailure::Cancelled);
}

// The gzip decoder decodes a window block at a time, but readers take in steps that end at multiples of
// kDecodeStep: no further than one step past what they ask for, and nothing more once cancelled.
TEST(ArchiveStreamSourceTest, GzipStepsEndAtStepMultiplesWhateverIsDecodedAtOnce) {
  test::TempFolder folder;
  const std::string content = test::numberedLines(3'000'000);
  const std::string path = folder.path("app.log.gz");
  test::writeCompressed(path, Filter::Gzip, content);
  auto flag = std::make_shared<std::atomic<bool>>(false);
  ArchiveReadOptions options;
  options.cancelFlag = flag;
  auto source = ArchiveStreamSource::open(utf8ToUtf16(path), options);
  ASSERT_TRUE(source);
  constexpr std::uint64_t kStep = ArchiveStreamSource::kDecodeStep;
  // The three checks below together allow just one result, the smallest multiple of kStep not
  // below the target: 1 gives kStep, kStep stays kStep, and kStep + 1 gives twice kStep. The
  // targets rise because the total never shrinks here, and a lower target after a higher one would
  // break the upper bound.
  for (const std::uint64_t target : {std::uint64_t{1}, kStep, kStep + 1, std::uint64_t{700'000},
                                     std::uint64_t{1} << 20, std::uint64_t{2'500'000}}) {
    auto reached = (*source)->decodeTo(target);
    ASSERT_TRUE(reached) << target;
    EXPECT_GE(*reached, target);
    EXPECT_LT(*reached, target + kStep) << target;
    EXPECT_EQ(*reached % kStep, 0u) << target;
    EXPECT_EQ((*source)->decodedTotal(), *reached);
  }
  std::vector<std::uint8_t> buffer(300'000);
  // The read ends at 2,500,000, the last target above, so everything it needs has been decoded
  // already.
  ASSERT_EQ(*(*source)->readAt(2'200'000, buffer), buffer.size());
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), content.substr(2'200'000, buffer.size()));
  const std::uint64_t before = (*source)->decodedTotal();
  flag->store(true);
  // One byte more needs a further step. Even if the decoder has that data ready in its block, the
  // cancelled call must not hand it out, so the total stays at `before`.
  auto cancelled = (*source)->decodeTo(before + 1);
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error().kind, ErrorKind::Cancelled);
  EXPECT_EQ((*source)->decodedTotal(), before);
}

// Each pool has its own number of slots, two in the default one and six for tabs, and a source
// holds its slot for as long as it lives.
TEST(ArchiveStreamSourceTest, ReaderPoolsBoundOpenSources) {
  test::TempFolder folder;
  std::string path = folder.path("app.log.gz");
  test::writeCompressed(path, Filter::Gzip, "x\n");
  std::vector<std::unique_ptr<ArchiveStreamSource>> held;
  for (int i = 0; i < 2; ++i) held.push_back(std::move(*openStream(path)));
  ArchiveFailure failure = ArchiveFailure::None;
  auto third = openStream(path, "", &failure);
  ASSERT_FALSE(third);
  EXPECT_EQ(third.error().kind, ErrorKind::ShareBusy);
  EXPECT_STREQ(third.error().context, "every archive reader is in use");
  EXPECT_EQ(failure, ArchiveFailure::ReadersBusy);
  ArchiveReadOptions tab;
  tab.pool = ArchivePool::Tab;
  // All six openings succeed while the default pool is full, which shows that the pools do not
  // share slots. The seventh is refused.
  for (int i = 0; i < 6; ++i) {
    auto opened = ArchiveStreamSource::open(utf8ToUtf16(path), tab);
    ASSERT_TRUE(opened) << i;
    held.push_back(std::move(*opened));
  }
  EXPECT_FALSE(ArchiveStreamSource::open(utf8ToUtf16(path), tab));
  // Destroying the sources is what frees their slots: both pools go back to 0 and a new opening
  // works again.
  held.clear();
  EXPECT_EQ(ArchiveReaderSlot::inUse(ArchivePool::Search), 0u);
  EXPECT_EQ(ArchiveReaderSlot::inUse(ArchivePool::Tab), 0u);
  EXPECT_TRUE(openStream(path));
}

}  // namespace
}  // namespace qv
