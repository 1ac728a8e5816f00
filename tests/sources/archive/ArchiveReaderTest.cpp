#include "sources/archive/ArchiveReader.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "ArchiveFixtures.h"
#include "GzipMembers.h"
#include "core/text/utf/Utf.h"
#include "sources/archive/ArchiveDiagnostics.h"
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

// A whole pass over a .tar.gz: each entry's name and bytes in order as far as they came, and how the
// pass ended.
struct TarGzWalk {
  std::string bytes;
  bool ok = false;
  std::string text;
  ArchiveFailure failure = ArchiveFailure::None;  // ours only
  int filter = -1;                                // once a header was read
  std::uint64_t delivered = 0;                    // ours only
};

// The archive library with its own gzip filter, as the reader used it before.
TarGzWalk walkWithLibraryFilter(const std::string& path) {
  TarGzWalk walk;
  archive* library = archive_read_new();
  archive_read_support_format_tar(library);
  archive_read_support_filter_gzip(library);
  const auto pass = [&]() -> bool {
    if (archive_read_open_filename(library, path.c_str(), ArchiveReader::kBufferBytes) != ARCHIVE_OK) {
      return false;
    }
    std::vector<char> piece(65'536);
    archive_entry* entry = nullptr;
    for (int result; (result = archive_read_next_header(library, &entry)) != ARCHIVE_EOF;) {
      if (result < ARCHIVE_WARN) return false;
      walk.filter = archive_filter_code(library, 0);
      walk.bytes += std::string(archive_entry_pathname(entry)) + "\n";
      for (la_ssize_t got; (got = archive_read_data(library, piece.data(), piece.size())) != 0;) {
        if (got < 0) return false;
        walk.bytes.append(piece.data(), static_cast<std::size_t>(got));
      }
    }
    return true;
  };
  walk.ok = pass();
  if (!walk.ok && archive_error_string(library) != nullptr) walk.text = archive_error_string(library);
  archive_read_free(library);
  return walk;
}

TarGzWalk walkWithReader(const std::string& path) {
  TarGzWalk walk;
  std::u16string opening;
  setArchiveDiagnosticWriter([&](std::u16string_view line) { opening = line; });
  auto opened = openArchiveReader(utf8ToUtf16(path), ArchiveKind::TarGz, {}, nullptr, &walk.failure);
  setArchiveDiagnosticWriter({});
  if (!opened) {
    const std::string line = utf16ToUtf8(opening);
    const std::string lead = "archive: cannot open " + path + ": ";
    EXPECT_EQ(line.substr(0, lead.size()), lead);
    walk.text = line.substr(std::min(lead.size(), line.size()));
    return walk;
  }
  ArchiveReader& reader = **opened;
  const auto pass = [&]() -> bool {
    std::vector<char> piece(65'536);
    archive_entry* entry = nullptr;
    for (int result; (result = reader.nextHeader(&entry)) != ARCHIVE_EOF;) {
      if (result < ARCHIVE_WARN) return false;
      walk.filter = reader.filterCode();
      walk.bytes += utf16ToUtf8(archiveEntryName(entry, 1'024).value_or(u"?")) + "\n";
      for (std::int64_t got; (got = reader.readData(piece.data(), piece.size())) != 0;) {
        if (got < 0) return false;
        walk.bytes.append(piece.data(), static_cast<std::size_t>(got));
      }
    }
    return true;
  };
  walk.ok = pass();
  if (!walk.ok) {
    walk.failure = archiveDecoderError(reader);
    walk.text = utf16ToUtf8(reader.errorText());
  }
  walk.delivered = reader.bytesDelivered();
  EXPECT_EQ(reader.fileSize(), test::readFile(path).size());
  return walk;
}

bool startsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// Our gzip decoder under the library's tar format, against the library's own gzip filter on the same
// files: the same entries and bytes, the same failure kind and text, and where both fail, ours gives
// at least the bytes the filter gave before it. The filter checks neither a member's CRC-32 nor its
// length, so it reads such damage as good where ours fails.
TEST(ArchiveReaderTest, TarGzMatchesTheLibrarysGzipFilter) {
  test::TempFolder folder;
  const std::string tarPath = folder.path("plain.tar");
  test::writeArchive(tarPath, test::Format::Tar, test::Filter::None,
                     {{"a.log", test::numberedLines(700'000)},
                      {"b.log", test::numberedLines(90'000)},
                      {"c.log", test::numberedLines(1'300'000)}});
  const std::string tar = test::readFile(tarPath);
  const std::string byLibrary = folder.path("library.tar.gz");
  test::writeArchive(byLibrary, test::Format::Tar, test::Filter::Gzip,
                     {{"a.log", test::numberedLines(700'000)},
                      {"b.log", test::numberedLines(90'000)},
                      {"c.log", test::numberedLines(1'300'000)}});
  // Cut where no tar block ends, so that each member ends inside an entry.
  const std::string first = test::gzipMember(tar.substr(0, 500'001));
  const std::string second = test::gzipMember(tar.substr(500'001, 700'003));
  const std::string third = test::gzipMember(tar.substr(1'200'004));
  const std::string members = first + second + third;
  const auto withByte = [](std::string bytes, std::size_t at, char value) {
    bytes[at] = value;
    return bytes;
  };
  const auto flipped = [](std::string bytes, std::size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    return bytes;
  };
  constexpr std::size_t kHeader = 10;    // zlib writes neither name nor comment
  constexpr char kReservedBlock = 0x07;  // a final block of the reserved type 3

  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
    ArchiveFailure failure;
    const char* text;
    bool filterOk;  // the library's filter reads it as good
  };
  const Case kCases[] = {
      {"one member", test::readFile(byLibrary), true, ArchiveFailure::None, "", true},
      {"three members", members, true, ArchiveFailure::None, "", true},
      {"bytes after the members that make no header", members + "\x1f\x8b\x08 trailing", true,
       ArchiveFailure::None, "", true},
      {"a plain tar", tar, true, ArchiveFailure::None, "", true},
      {"cut in the second member's data", members.substr(0, first.size() + second.size() / 2), false,
       ArchiveFailure::Damaged, "truncated gzip input", false},
      {"cut in the second member's header", members.substr(0, first.size() + 5), false,
       ArchiveFailure::Damaged, "Truncated tar archive", false},
      {"cut in the last trailer", members.substr(0, members.size() - 3), false, ArchiveFailure::Damaged,
       "truncated gzip input", false},
      {"first block of a reserved type", withByte(members, kHeader, kReservedBlock), false,
       ArchiveFailure::Damaged, "gzip decompression failed", false},
      {"second member's block of a reserved type", withByte(members, first.size() + kHeader, kReservedBlock),
       false, ArchiveFailure::Damaged, "gzip decompression failed", false},
      {"first member's CRC-32 wrong", flipped(members, first.size() - 8), false, ArchiveFailure::Damaged,
       "gzip decompression failed: incorrect data check", true},
      {"last member's CRC-32 wrong", flipped(members, members.size() - 8), false, ArchiveFailure::Damaged,
       "gzip decompression failed: incorrect data check", true},
      {"last member's length wrong", flipped(members, members.size() - 1), false, ArchiveFailure::Damaged,
       "gzip decompression failed: incorrect length check", true},
      {"text that is no archive", "2026-12-14 INFO not an archive\n", false, ArchiveFailure::Unsupported,
       "Unrecognized archive format", false},
      {"gzip of text that is no tar", test::gzipMember(test::numberedLines(5'000)), false,
       ArchiveFailure::Unsupported, "Unrecognized archive format", false},
      {"empty", "", false, ArchiveFailure::Unsupported, "Unrecognized archive format", false},
  };
  const TarGzWalk whole = walkWithLibraryFilter(byLibrary);
  ASSERT_TRUE(whole.ok) << whole.text;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.path("case.tar.gz");
    test::writeFile(path, c.bytes);
    const TarGzWalk filter = walkWithLibraryFilter(path);
    const TarGzWalk ours = walkWithReader(path);
    EXPECT_EQ(filter.ok, c.filterOk) << filter.text;
    EXPECT_EQ(ours.ok, c.ok);
    EXPECT_EQ(ours.failure, c.failure);
    EXPECT_EQ(ours.text, c.text);
    // The filter drops the block it was decoding when it fails, and gives no text for a cut trailer.
    if (!filter.ok && !filter.text.empty()) {
      EXPECT_EQ(filter.text, ours.text);
    }
    EXPECT_TRUE(startsWith(whole.bytes, ours.bytes));
    if (filter.ok && ours.ok) {
      EXPECT_EQ(ours.bytes, filter.bytes);
      EXPECT_EQ(ours.delivered, c.bytes.size());
    } else if (filter.ok) {
      EXPECT_TRUE(startsWith(filter.bytes, ours.bytes));
    } else {
      EXPECT_TRUE(startsWith(ours.bytes, filter.bytes));
    }
    if (filter.filter >= 0) {
      EXPECT_EQ(ours.filter, filter.filter);
    }
  }
}

TEST(ArchiveReaderTest, TarGzReadIsCancelledAtTheNextFileRead) {
  test::TempFolder folder;
  const std::string path = folder.path("bundle.tar.gz");
  // Hex digits of a simple generator compress only by half: the file is read in many pieces.
  std::string content;
  for (std::uint64_t state = 1; content.size() < 4'000'000;) {
    state = state * 6'364'136'223'846'793'005ull + 1'442'695'040'888'963'407ull;
    content += "0123456789abcdef"[state >> 60];
    if (content.size() % 100 == 99) content += '\n';
  }
  test::writeArchive(path, test::Format::Tar, test::Filter::Gzip, {{"a.log", content}});
  auto flag = std::make_shared<std::atomic<bool>>(false);
  ArchiveFailure failure = ArchiveFailure::None;
  auto opened = openArchiveReader(utf8ToUtf16(path), ArchiveKind::TarGz, flag, nullptr, &failure);
  ASSERT_TRUE(opened);
  ArchiveReader& reader = **opened;
  std::atomic<std::uint64_t> progress{0};
  reader.setProgress(&progress);
  archive_entry* entry = nullptr;
  ASSERT_EQ(reader.nextHeader(&entry), ARCHIVE_OK);
  EXPECT_EQ(reader.filterCode(), ARCHIVE_FILTER_GZIP);
  std::vector<char> piece(65'536);
  // Until the decoder has read the file again since the opening: the progress counts those reads.
  const std::uint64_t atOpening = reader.bytesDelivered();
  while (reader.bytesDelivered() == atOpening) ASSERT_GT(reader.readData(piece.data(), piece.size()), 0);
  const std::uint64_t before = reader.bytesDelivered();
  EXPECT_EQ(progress.load(), before);
  EXPECT_LT(before, reader.fileSize());
  flag->store(true);
  std::int64_t got = 0;
  while ((got = reader.readData(piece.data(), piece.size())) > 0) {
  }
  ASSERT_LT(got, 0);
  EXPECT_EQ(archiveDecoderError(reader), ArchiveFailure::Cancelled);
  EXPECT_EQ(utf16ToUtf8(reader.errorText()), "cancelled");
  EXPECT_EQ(reader.bytesDelivered(), before);
}

}  // namespace
}  // namespace qv
