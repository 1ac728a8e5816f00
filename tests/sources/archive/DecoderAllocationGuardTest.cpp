#include "sources/archive/DecoderAllocationGuard.h"

#include <bzlib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "ArchiveFixtures.h"
#include "core/diagnostics/DiagnosticsFile.h"
#include "core/text/utf/Utf.h"
#include "sources/archive/ArchiveDiagnostics.h"
#include "sources/archive/ArchiveStreamSource.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

std::uint32_t crc32(const std::uint8_t* data, std::size_t length) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::size_t skipVli(const std::string& bytes, std::size_t at) {
  while (static_cast<std::uint8_t>(bytes[at]) & 0x80) ++at;
  return at + 1;
}

// Rewrites the LZMA2 dictionary size in the first block header of an .xz file (and its CRC32), so
// the decoder asks for that much memory at once.
std::string withDictionaryByte(std::string bytes, std::uint8_t dictionary) {
  constexpr std::size_t kBlockStart = 12;  // after the stream header
  std::size_t headerSize = (static_cast<std::uint8_t>(bytes[kBlockStart]) + 1u) * 4u;
  std::uint8_t flags = static_cast<std::uint8_t>(bytes[kBlockStart + 1]);
  std::size_t at = kBlockStart + 2;
  if (flags & 0x40) at = skipVli(bytes, at);
  if (flags & 0x80) at = skipVli(bytes, at);
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[at]), 0x21);  // the LZMA2 filter
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[at + 1]), 0x01);
  bytes[at + 2] = static_cast<char>(dictionary);
  std::uint32_t crc =
      crc32(reinterpret_cast<const std::uint8_t*>(bytes.data()) + kBlockStart, headerSize - 4);
  for (int i = 0; i < 4; ++i)
    bytes[kBlockStart + headerSize - 4 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
  return bytes;
}

TEST(DecoderAllocationGuardTest, RefusesSingleRequestsAbove256MiB) {
  takeAllocationRefused();
  void* exact = guardedMalloc(kMaxDecoderAllocation);
  EXPECT_NE(exact, nullptr);
  EXPECT_FALSE(takeAllocationRefused());
  std::free(exact);

  EXPECT_EQ(guardedMalloc(kMaxDecoderAllocation + 1), nullptr);
  EXPECT_TRUE(takeAllocationRefused());
  EXPECT_FALSE(takeAllocationRefused());  // taking clears it

  EXPECT_EQ(guardedCalloc(kMaxDecoderAllocation / 8 + 1, 8), nullptr);
  EXPECT_TRUE(takeAllocationRefused());
  void* zero = guardedCalloc(0, 16);
  std::free(zero);
  EXPECT_FALSE(takeAllocationRefused());

  void* block = guardedMalloc(64);
  ASSERT_NE(block, nullptr);
  static_cast<char*>(block)[0] = 'k';
  EXPECT_EQ(guardedRealloc(block, kMaxDecoderAllocation + 1), nullptr);
  EXPECT_TRUE(takeAllocationRefused());
  EXPECT_EQ(static_cast<char*>(block)[0], 'k');  // a refused realloc leaves the block as it was
  std::free(block);

  noteBzip2Failure(1007);
  EXPECT_EQ(takeBzip2InternalError(), 1u);
  EXPECT_EQ(takeBzip2InternalError(), 0u);
}

TEST(DecoderAllocationGuardTest, RedirectsTheArchiveLibrariesAllocations) {
  // libarchive and liblzma at least, each with malloc, calloc or realloc slots.
  EXPECT_GE(installDecoderAllocationGuard(), 4u);
}

// The decoder's own request for a 512 MiB dictionary (well within the library's 1 GiB memory limit)
// is refused by the guard before any memory is taken, and the read ends as a safety limit.
TEST(DecoderAllocationGuardTest, HugeDictionaryStopsAsSafetyLimit) {
  test::TempFolder folder;
  std::string plain = folder.path("plain.log.xz");
  test::writeCompressed(plain, test::Filter::Xz, test::numberedLines(10'000));
  std::string hostile = folder.path("hostile.log.xz");
  test::writeFile(hostile, withDictionaryByte(test::readFile(plain), 36));  // 2^29 bytes

  std::mutex mutex;
  std::vector<std::u16string> lines;
  setArchiveDiagnosticWriter([&](std::u16string_view line) {
    std::lock_guard lock(mutex);
    lines.emplace_back(line);
  });
  ArchiveFailure failure = ArchiveFailure::None;
  // The decoder starts at opening, when the library probes the stream's first block.
  auto source = ArchiveStreamSource::open(utf8ToUtf16(hostile), {}, &failure);
  setArchiveDiagnosticWriter({});
  ASSERT_FALSE(source);
  EXPECT_EQ(failure, ArchiveFailure::SafetyLimit);
  EXPECT_EQ(source.error().kind, ErrorKind::LimitExceeded);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(u"archive: cannot open "), std::u16string::npos) << toUtf8(lines[0]);
  EXPECT_NE(lines[0].find(u"Cannot allocate memory"), std::u16string::npos) << toUtf8(lines[0]);

  // The same file with its real dictionary reads.
  auto good = ArchiveStreamSource::open(utf8ToUtf16(plain), {});
  ASSERT_TRUE(good);
  EXPECT_GT(*(*good)->decodeTo(100), 0u);
}

// Drives libbz2 into its internal-error path: the decoder's state number follows its stream pointer, and
// 99 is none of its states. Ends the process with 0 when the hook noted the error.
[[noreturn]] void decodeFromAnImpossibleState() {
  installDecoderAllocationGuard();
  bz_stream stream{};
  if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) std::_Exit(10);
  *reinterpret_cast<int*>(static_cast<char*>(stream.state) + sizeof(void*)) = 99;
  char in[4] = {};
  char out[16];
  stream.next_in = in;
  stream.avail_in = sizeof(in);
  stream.next_out = out;
  stream.avail_out = sizeof(out);
  (void)BZ2_bzDecompress(&stream);
  const bool noted = takeBzip2InternalError() == 1;
  BZ2_bzDecompressEnd(&stream);
  std::exit(noted ? 0 : 1);
}

// libbz2 reports an internal error by calling its own exported function, which ends the process with
// exit(3). With the guard installed the process lives on and the thread's flag, which fails the
// archive read as damaged, is set. Run in a child so that an unguarded library cannot end the run.
TEST(DecoderAllocationGuardDeathTest, ABzip2InternalErrorSetsTheFlagInsteadOfEndingTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(decodeFromAnImpossibleState(), ::testing::ExitedWithCode(0), "");
}

// The archive readers' lines reach the diagnostics file when no writer of their own is installed.
TEST(DecoderAllocationGuardTest, ArchiveLinesReachTheDiagnosticsFile) {
  test::TempFolder folder;
  const std::string plain = folder.path("plain.log.xz");
  test::writeCompressed(plain, test::Filter::Xz, test::numberedLines(100));
  const std::string hostile = folder.path("hostile.log.xz");
  test::writeFile(hostile, withDictionaryByte(test::readFile(plain), 36));
  ASSERT_TRUE(openDiagnosticsFile(folder.wide("diagnostics.log")));
  ArchiveFailure failure = ArchiveFailure::None;
  auto source = ArchiveStreamSource::open(utf8ToUtf16(hostile), {}, &failure);
  closeDiagnosticsFile();
  EXPECT_FALSE(source);
  const std::string written = test::readFile(folder.path("diagnostics.log"));
  EXPECT_NE(written.find("archive: cannot open " + hostile + ": "), std::string::npos) << written;
}

}  // namespace
}  // namespace qv
