#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include "core/export/ExportSink.h"
#include "evidence/deflate/DeflateEncoder.h"
#include "evidence/support/EvidenceTestData.h"
#include "evidence/zip/Crc32.h"
#include "evidence/zip/ZipNames.h"
#include "evidence/zip/ZipReader.h"
#include "evidence/zip/ZipWriter.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

using test::MemoryByteSource;

constexpr std::int64_t kTicksPerDay = 864'000'000'000;
constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kDay2026_03_01 = 155'287;  // days from 1601-01-01
constexpr std::int64_t kStamp = kDay2026_03_01 * kTicksPerDay + (13 * 3600 + 45 * 60 + 59) * kTicksPerSecond;
constexpr std::uint64_t kAny = 1ull << 32;

std::span<const std::uint8_t> bytesOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::vector<std::uint8_t> archiveOf(const MemorySink& sink) {
  return {sink.bytes().begin(), sink.bytes().end()};
}

std::string textOf(const std::vector<std::uint8_t>& bytes) {
  return {bytes.begin(), bytes.end()};
}

// The CRC one bit at a time, as the polynomial defines it.
std::uint32_t bitwiseCrc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (const std::uint8_t byte : bytes) {
    c ^= byte;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

TEST(Crc32Test, EqualsTheDefinitionWhateverThePiecesAndTheirAlignment) {
  EXPECT_EQ(crc32Update(0, bytesOf("123456789")), 0xCBF43926u);
  EXPECT_EQ(crc32Update(0, {}), 0u);
  std::string text;
  for (int i = 0; i < 300; ++i) text += static_cast<char>((i * 7919) >> 3);
  const std::span<const std::uint8_t> all = bytesOf(text);
  for (std::size_t start = 0; start < 9; ++start)
    for (const std::size_t length : {0u, 1u, 7u, 8u, 9u, 16u, 17u, 100u, 291u}) {
      const auto piece = all.subspan(start, length);
      const std::uint32_t expected = bitwiseCrc32(piece);
      EXPECT_EQ(crc32Update(0, piece), expected) << start << " " << length;
      const std::size_t cut = length / 3;
      EXPECT_EQ(crc32Update(crc32Update(0, piece.first(cut)), piece.subspan(cut)), expected)
          << start << " " << length;
    }
}

TEST(ZipNamesTest, NamesMustBeSafeRelativePaths) {
  const std::pair<std::string, bool> cases[] = {
      {"README.txt", true},
      {"sources/source-001/original.txt", true},
      {"\xD0\xB6\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB/\xE6\x97\xA5\xE5\xBF\x97.txt", true},
      {std::string(512, 'a'), true},
      {std::string(513, 'a'), false},
      {"", false},
      {".", false},
      {"a/../b", false},
      {"./a", false},
      {"/a", false},
      {"a/", false},
      {"a//b", false},
      {"c:x", false},
      {"a\\b", false},
      {"a\x01", false},
      {"a\x7F", false},
      {"a*b", false},
      {"a|b", false},
      {"\x80", false},
      {"\xC3", false},
      {"\xF8\x80\x80\x80", false},
      {"a..b", true},
  };
  for (const auto& [name, safe] : cases) EXPECT_EQ(isSafeZipEntryName(name), safe) << name;
}

TEST(ZipNamesTest, DosTimesClampToTheFieldsRange) {
  struct Case {
    std::int64_t ticks;
    std::uint16_t time;
    std::uint16_t date;
  };
  const Case cases[] = {
      {kStamp, 13 * 2048 + 45 * 32 + 29, (2026 - 1980) * 512 + 3 * 32 + 1},
      {138'425 * kTicksPerDay + 86'399 * kTicksPerSecond, 0, 0x0021},  // 1979-12-31 23:59:59
      {138'426 * kTicksPerDay, 0, 0x0021},
      {200'683 * kTicksPerDay, 0, 127 * 512 + 6 * 32 + 15},  // 2150-06-15
      {-kTicksPerDay, 0, 0x0021},
  };
  for (const auto& c : cases) {
    const DosDateTime dos = dosDateTime(c.ticks);
    EXPECT_EQ(dos.time, c.time) << c.ticks;
    EXPECT_EQ(dos.date, c.date) << c.ticks;
  }
}

TEST(ZipArchiveTest, MembersReadBackAsWritten) {
  const auto log = test::logBytes(300'000, 1);
  const auto noise = test::randomBytes(100'000, 2);
  MemorySink sink;
  ZipWriter writer(sink, kStamp);
  ASSERT_TRUE(writer.beginEntry("sources/source-001/original.txt"));
  for (std::size_t at = 0; at < log.size(); at += 70'001) {
    ASSERT_TRUE(writer.write(std::span(log).subspan(at, std::min<std::size_t>(70'001, log.size() - at))));
  }
  auto streamed = writer.endEntry();
  ASSERT_TRUE(streamed);
  ASSERT_TRUE(writer.beginEntry("empty-streamed"));
  auto emptyStreamed = writer.endEntry();
  ASSERT_TRUE(emptyStreamed);
  auto readme = writer.addEntry("README.txt", bytesOf(std::string(2000, 'r')));
  auto emptyWhole = writer.addEntry("empty", {});
  auto random = writer.addEntry("noise.bin", noise);
  ASSERT_TRUE(readme && emptyWhole && random);
  auto size = writer.finish();
  ASSERT_TRUE(size);
  EXPECT_EQ(*size, sink.bytes().size());

  EXPECT_EQ(streamed->flags, 0x0808);
  EXPECT_TRUE(streamed->deflated);
  EXPECT_EQ(streamed->uncompressedSize, log.size());
  EXPECT_LT(streamed->compressedSize, log.size() / 3);
  EXPECT_EQ(emptyStreamed->compressedSize, 5u);
  EXPECT_EQ(emptyStreamed->crc32, 0u);
  EXPECT_EQ(readme->flags, 0x0800);
  EXPECT_TRUE(readme->deflated);
  EXPECT_FALSE(emptyWhole->deflated);  // the deflated form of nothing is not shorter
  EXPECT_EQ(emptyWhole->compressedSize, 0u);
  EXPECT_FALSE(random->deflated);
  EXPECT_EQ(random->compressedSize, noise.size());

  MemoryByteSource source(archiveOf(sink));
  auto reader = ZipReader::open(source, source.size());
  ASSERT_TRUE(reader) << reader.error();
  ASSERT_EQ(reader->entries().size(), 5u);
  const std::pair<std::string, std::vector<std::uint8_t>> expected[] = {
      {"sources/source-001/original.txt", log},
      {"empty-streamed", {}},
      {"README.txt", std::vector<std::uint8_t>(2000, 'r')},
      {"empty", {}},
      {"noise.bin", noise}};
  for (std::size_t i = 0; i < 5; ++i) {
    const auto& entry = reader->entries()[i];
    EXPECT_EQ(entry.name, expected[i].first);
    EXPECT_EQ(entry.dataOffset, writer.entries()[i].dataOffset);
    EXPECT_EQ(entry.crc32, writer.entries()[i].crc32);
    EXPECT_EQ(entry.dosTime, 13 * 2048 + 45 * 32 + 29);
    auto bytes = reader->readAll(entry, entry.uncompressedSize);
    ASSERT_TRUE(bytes) << entry.name << ": " << bytes.error();
    EXPECT_TRUE(*bytes == expected[i].second) << entry.name;
  }
  EXPECT_TRUE(reader->find("README.txt").has_value());
  EXPECT_FALSE(reader->find("readme.txt").has_value());
}

TEST(ZipArchiveTest, WriterRefusesMembersOutOfOrderUnsafeOrTwice) {
  MemorySink sink;
  ZipWriter writer(sink, kStamp);
  EXPECT_EQ(writer.write(bytesOf("x")).error(), makeError(ErrorKind::Internal, "zip: no entry is open"));
  EXPECT_EQ(writer.endEntry().error(), makeError(ErrorKind::Internal, "zip: no entry is open"));
  EXPECT_EQ(writer.beginEntry("a/../b").error(), makeError(ErrorKind::InvalidArgument, "zip: entry name"));
  EXPECT_EQ(writer.addEntry("c:\\x", {}).error(), makeError(ErrorKind::InvalidArgument, "zip: entry name"));
  ASSERT_TRUE(writer.addEntry("a", bytesOf("one")));
  EXPECT_EQ(writer.addEntry("a", {}).error(),
            makeError(ErrorKind::InvalidArgument, "zip: duplicate entry name"));
  ASSERT_TRUE(writer.beginEntry("b"));
  EXPECT_EQ(writer.addEntry("c", {}).error(), makeError(ErrorKind::Internal, "zip: entry order"));
  EXPECT_EQ(writer.finish().error(), makeError(ErrorKind::Internal, "zip: finish"));
  ASSERT_TRUE(writer.endEntry());
  ASSERT_TRUE(writer.finish());
  EXPECT_EQ(writer.finish().error(), makeError(ErrorKind::Internal, "zip: finish"));
  EXPECT_EQ(writer.beginEntry("d").error(), makeError(ErrorKind::Internal, "zip: entry order"));
}

TEST(ZipArchiveTest, TenThousandMembersFitAndOneMoreDoesNot) {
  MemorySink sink;
  ZipWriter writer(sink, kStamp);
  for (int i = 0; i < 10'000; ++i) ASSERT_TRUE(writer.addEntry(std::to_string(i), {}));
  EXPECT_EQ(writer.addEntry("10000", {}).error(),
            makeError(ErrorKind::LimitExceeded, "zip: too many entries"));
  ASSERT_TRUE(writer.finish());
  MemoryByteSource source(archiveOf(sink));
  auto reader = ZipReader::open(source, source.size());
  ASSERT_TRUE(reader);
  EXPECT_EQ(reader->entries().size(), 10'000u);
}

// Two members whose names have the same length: "a.log" streamed and deflated, "b.txt" whole and stored.
struct Reference {
  std::vector<std::uint8_t> bytes;
  std::size_t directory = 0;  // offset of the central directory
  std::size_t second = 0;     // offset of the second central header
  std::size_t end = 0;        // offset of the end record
  std::uint64_t bLocal = 0;
};

Reference referenceArchive() {
  MemorySink sink;
  ZipWriter writer(sink, kStamp);
  EXPECT_TRUE(writer.beginEntry("a.log"));
  EXPECT_TRUE(writer.write(test::logBytes(50'000, 3)));
  EXPECT_TRUE(writer.endEntry());
  EXPECT_TRUE(writer.addEntry("b.txt", bytesOf("short")));
  EXPECT_TRUE(writer.finish());
  Reference ref;
  ref.bytes = archiveOf(sink);
  ref.end = ref.bytes.size() - 22;
  ref.directory = ref.bytes[ref.end + 16] | (ref.bytes[ref.end + 17] << 8) | (ref.bytes[ref.end + 18] << 16) |
                  (static_cast<std::size_t>(ref.bytes[ref.end + 19]) << 24);
  ref.second = ref.directory + 46 + 5;
  ref.bLocal = writer.entries()[1].localHeaderOffset;
  return ref;
}

void put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value) {
  put16(bytes, at, static_cast<std::uint32_t>(value & 0xFFFF));
  put16(bytes, at + 2, static_cast<std::uint32_t>(value >> 16));
}

std::uint32_t get32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
         (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

TEST(ZipArchiveTest, OpeningNamesTheFirstDefect) {
  const Reference ref = referenceArchive();
  using Patch = std::function<void(std::vector<std::uint8_t>&)>;
  const std::pair<Patch, std::string> cases[] = {
      {[](auto& b) { b.assign(21, 0); }, "the file is too short to be a ZIP archive"},
      {[](auto& b) { b = test::randomBytes(1000, 4); }, "no ZIP end record (not a ZIP archive, or damaged)"},
      {[](auto& b) { b.push_back(0); }, "no ZIP end record (not a ZIP archive, or damaged)"},
      {[&](auto& b) { put16(b, ref.end + 4, 1); }, "a multi-part ZIP archive"},
      {[&](auto& b) { put16(b, ref.end + 8, 3); }, "a multi-part ZIP archive"},
      {[&](auto& b) { put16(b, ref.end + 8, 10'001), put16(b, ref.end + 10, 10'001); },
       "more than 10000 entries"},
      {[&](auto& b) { put32(b, ref.end + 16, ref.directory - 1); },
       "the central directory is not where the end record says"},
      {[&](auto& b) { b[ref.second] = 'X'; }, "a damaged central directory"},
      {[&](auto& b) { put16(b, ref.second + 28, 400); }, "a damaged central directory"},
      {[&](auto& b) { put16(b, ref.directory + 8, 0x0809); }, "an encrypted entry"},
      {[&](auto& b) { put16(b, ref.directory + 10, 12); },
       "an entry compressed with method 12 (only stored and deflate are read)"},
      {[&](auto& b) { put16(b, ref.directory + 34, 1); }, "a multi-part ZIP archive"},
      {[&](auto& b) { b[ref.directory + 46] = '/'; }, "an entry name that is not a safe relative path"},
      {[&](auto& b) {
         b[ref.second + 46] = 'a', b[ref.second + 48] = 'l', b[ref.second + 49] = 'o',
                        b[ref.second + 50] = 'g';
       },
       "two entries with the same name"},
      {[&](auto& b) { put32(b, ref.second + 20, 6); }, "a stored entry whose sizes differ"},
      {[&](auto& b) {
         b.insert(b.begin() + static_cast<std::ptrdiff_t>(ref.end), {0, 0, 0, 0});
         put32(b, ref.end + 4 + 12, get32(b, ref.end + 4 + 12) + 4);
       },
       "unexpected bytes in the central directory"},
      {[&](auto& b) { put32(b, ref.second + 42, ref.directory - 10); }, "an entry outside the archive"},
      {[&](auto& b) { b[ref.bLocal] = 'X'; }, "a damaged local header"},
      {[&](auto& b) { b[ref.bLocal + 30] = 'c'; },
       "a local header that does not match the central directory"},
      {[&](auto& b) { put16(b, ref.bLocal + 8, 8); },
       "a local header that does not match the central directory"},
      {[&](auto& b) { put16(b, ref.bLocal + 28, 400); },
       "a local header that does not match the central directory"},
      {[&](auto& b) { put32(b, ref.second + 20, 400), put32(b, ref.second + 24, 400); },
       "an entry's data outside the archive"},
      {[&](auto& b) { put32(b, ref.directory + 20, get32(b, ref.directory + 20) + 17); },
       "overlapping entries"},
  };
  for (const auto& [patch, sentence] : cases) {
    auto bytes = ref.bytes;
    patch(bytes);
    MemoryByteSource source(bytes);
    auto reader = ZipReader::open(source, source.size());
    ASSERT_FALSE(reader) << sentence;
    EXPECT_EQ(reader.error(), makeError(ErrorKind::InvalidData, "zip")) << sentence;
    EXPECT_EQ(toUtf8(reader.problem()), sentence);
  }
}

TEST(ZipArchiveTest, AnEmptyEndRecordIsAnArchiveWithNoMembers) {
  MemorySink sink;
  ZipWriter writer(sink, kStamp);
  ASSERT_TRUE(writer.finish());
  ASSERT_EQ(sink.bytes().size(), 22u);
  MemoryByteSource source(archiveOf(sink));
  auto reader = ZipReader::open(source, 22);
  ASSERT_TRUE(reader);
  EXPECT_TRUE(reader->entries().empty());
}

TEST(ZipArchiveTest, ReadingChecksLimitSizeAndCrc) {
  const Reference ref = referenceArchive();
  const auto openAndRead = [](std::vector<std::uint8_t> bytes, const char* name, std::uint64_t limit,
                              bool* consumed = nullptr, std::size_t cutAfterOpen = 0) -> Status {
    MemoryByteSource source(std::move(bytes));
    auto reader = ZipReader::open(source, source.size());
    if (!reader) return reader.error();
    if (cutAfterOpen != 0) source.bytes().resize(cutAfterOpen);
    return reader->read(
        *reader->find(name),
        [&](std::span<const std::uint8_t>) {
          if (consumed) *consumed = true;
          return ok();
        },
        limit);
  };
  bool consumed = false;
  EXPECT_EQ(openAndRead(ref.bytes, "a.log", 49'999, &consumed).error(),
            makeError(ErrorKind::LimitExceeded, "zip: the entry is larger than allowed"));
  EXPECT_FALSE(consumed);
  EXPECT_TRUE(openAndRead(ref.bytes, "a.log", 50'000));

  auto changedByte = ref.bytes;
  changedByte[ref.bLocal + 30 + 5 + 2] ^= 1;  // inside "short"
  EXPECT_EQ(openAndRead(changedByte, "b.txt", kAny).error(),
            makeError(ErrorKind::InvalidData, "zip: the entry's size or CRC-32 does not match"));
  auto changedCrc = ref.bytes;
  changedCrc[ref.directory + 16] ^= 1;
  EXPECT_EQ(openAndRead(changedCrc, "a.log", kAny).error(),
            makeError(ErrorKind::InvalidData, "zip: the entry's size or CRC-32 does not match"));
  auto declaredLess = ref.bytes;
  put32(declaredLess, ref.directory + 24, 49'999);
  EXPECT_EQ(openAndRead(declaredLess, "a.log", kAny).error(),
            makeError(ErrorKind::InvalidData, "zip: more data than declared"));
  auto declaredMore = ref.bytes;
  put32(declaredMore, ref.directory + 24, 50'001);
  EXPECT_EQ(openAndRead(declaredMore, "a.log", kAny).error(),
            makeError(ErrorKind::InvalidData, "zip: the entry's size or CRC-32 does not match"));
  auto badBlock = ref.bytes;
  badBlock[30 + 5 + (ref.bytes[28] | ref.bytes[29] << 8)] |= 0x06;  // a.log's first block: type 3
  EXPECT_EQ(openAndRead(badBlock, "a.log", kAny).error(),
            makeError(ErrorKind::InvalidData, "inflate: block type 3"));
  EXPECT_EQ(openAndRead(ref.bytes, "a.log", kAny, nullptr, 100).error(),
            makeError(ErrorKind::FileChanged, "zip: the archive ended early"));
  EXPECT_EQ(openAndRead(ref.bytes, "b.txt", kAny, nullptr, ref.bLocal + 32).error(),
            makeError(ErrorKind::FileChanged, "zip: the archive ended early"));
}

// Exit status of a shell command line; -1 when the shell could not run it.
int run(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  return status == -1 || !WIFEXITED(status) ? -1 : WEXITSTATUS(status);
}

bool haveTool(const char* tool) {
  return run(std::string("command -v ") + tool) == 0;
}

constexpr const char* kUtf8Name = "sources/source-001/\xD0\xB6\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB.log";

TEST(ZipArchiveTest, ArchiveToolsAcceptWhatTheWriterWrites) {
  test::TempFolder folder;
  MemorySink sink;
  ZipWriter writer(sink, kStamp);
  ASSERT_TRUE(writer.beginEntry(kUtf8Name));
  const auto log = test::logBytes(700'000, 5);
  for (std::size_t at = 0; at < log.size(); at += 100'000) {
    ASSERT_TRUE(writer.write(std::span(log).subspan(at, std::min<std::size_t>(100'000, log.size() - at))));
  }
  ASSERT_TRUE(writer.endEntry());
  ASSERT_TRUE(writer.beginEntry("sources/source-002/noise.bin"));
  ASSERT_TRUE(writer.write(test::randomBytes(150'000, 6)));
  ASSERT_TRUE(writer.endEntry());
  ASSERT_TRUE(writer.beginEntry("empty.jsonl"));
  ASSERT_TRUE(writer.endEntry());
  ASSERT_TRUE(writer.addEntry("README.txt", bytesOf("\xEF\xBB\xBFVarnek evidence package\r\n")));
  ASSERT_TRUE(writer.addEntry("manifest.json", bytesOf("{}")));
  ASSERT_TRUE(writer.finish());
  const std::string path = folder.write("package.zip", sink.bytes());

  if (haveTool("unzip")) {
    EXPECT_EQ(run("unzip -t -q '" + path + "'"), 0);
  }
  // Python also checks that the UTF-8 names are read as UTF-8.
  EXPECT_EQ(
      run("python3 -c 'import sys, zipfile\n"
          "z = zipfile.ZipFile(sys.argv[1])\n"
          "assert z.testzip() is None\n"
          "assert \"sources/source-001/\\u0436\\u0443\\u0440\\u043d\\u0430\\u043b.log\" in z.namelist()\n"
          "assert len(z.read(z.namelist()[0])) == 700000' '" +
          path + "'"),
      0);
  if (haveTool("7z")) {
    EXPECT_EQ(run("7z t '" + path + "'"), 0);
  }
  if (!haveTool("unzip") || !haveTool("7z"))
    GTEST_SKIP() << "unzip or 7z is not installed (scripts/setup adds them)";
}

TEST(ZipArchiveTest, ReaderReadsWhatArchiveToolsWrite) {
  test::TempFolder folder;
  const auto log = test::logBytes(400'000, 7);
  folder.write("app.log", std::string(log.begin(), log.end()));
  folder.write("note.txt", "a short note\n");
  const std::string dir = folder.path();
  struct Tool {
    const char* tool;
    std::string command;
  };
  const Tool tools[] = {
      {"python3", "cd '" + dir +
                      "' && python3 -c 'import zipfile\n"
                      "with zipfile.ZipFile(\"python.zip\", \"w\") as z:\n"
                      "  z.write(\"app.log\", compress_type=zipfile.ZIP_DEFLATED)\n"
                      "  z.write(\"note.txt\", compress_type=zipfile.ZIP_STORED)'"},
      {"7z", "cd '" + dir + "' && 7z a -tzip 7z.zip app.log note.txt"},
      {"zip", "cd '" + dir + "' && zip -q zip.zip app.log note.txt"},
  };
  int tried = 0;
  for (const auto& t : tools) {
    if (!haveTool(t.tool)) continue;
    ++tried;
    ASSERT_EQ(run(t.command), 0) << t.tool;
    const std::string written =
        folder.read(std::string(t.tool == std::string("python3") ? "python" : t.tool) + ".zip");
    MemoryByteSource source(std::vector<std::uint8_t>(written.begin(), written.end()));
    auto reader = ZipReader::open(source, source.size());
    ASSERT_TRUE(reader) << t.tool << ": " << toUtf8(reader.problem());
    auto app = reader->readAll(*reader->find("app.log"), kAny);
    auto note = reader->readAll(*reader->find("note.txt"), kAny);
    ASSERT_TRUE(app && note) << t.tool;
    EXPECT_TRUE(*app == log) << t.tool;
    EXPECT_EQ(textOf(*note), "a short note\n") << t.tool;
  }
  if (tried < 3) GTEST_SKIP() << "7z or zip is not installed; only the other tools' archives were read";
}

}  // namespace
}  // namespace qv
