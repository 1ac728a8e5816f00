// Deflated ZIP members read by the archive reader, which inflates them with ISA-L where it can, held
// against the archive library reading the same file alone: the same entries, the same bytes, and the
// same failures with the same texts.

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>

#include <filesystem>
#include <string>
#include <vector>

#include "ArchiveFixtures.h"
#include "core/text/utf/Utf.h"
#include "sources/archive/ArchiveReader.h"
#include "support/files/SharedFixtures.h"
#include "support/files/TempFolder.h"
#include "support/zip/ZipRecords.h"

namespace qv {
namespace {

// One member as one side read it. `ok` is set only when a read returned 0, the end of the member;
// after a failure `bytes` keeps what came before it. `text` stays empty on success, so it can be
// compared for whole members too.
struct MemberRead {
  std::string name;
  std::string bytes;
  bool ok = false;
  std::string text;                               // the failure's text
  bool byInflater = false;                        // ours only: the member went to the ISA-L inflater
  ArchiveFailure failure = ArchiveFailure::None;  // ours only
};

constexpr std::size_t kReadPiece = 100'000;  // not a multiple of any buffer on either side

// Reads each member to its end or first failure, then goes on to the next header. Any result but
// OK or WARN ends the listing, so one that stops early shows up as a smaller member count in the
// comparison. An archive that does not open gives an empty list.
std::vector<MemberRead> readOurs(const std::string& path) {
  std::vector<MemberRead> reads;
  auto opened = openArchiveReader(utf8ToUtf16(path), ArchiveKind::Zip, {}, nullptr, nullptr);
  EXPECT_TRUE(opened) << path;
  if (!opened) return reads;
  ArchiveReader& reader = **opened;
  std::vector<char> piece(kReadPiece);
  archive_entry* entry = nullptr;
  for (int result; (result = reader.nextHeader(&entry)) == ARCHIVE_OK || result == ARCHIVE_WARN;) {
    MemberRead read;
    read.name = utf16ToUtf8(archiveEntryName(entry, 4'096).value_or(u"?"));
    // Known from the header on, so it is asked before any data; the tests take it as the sign that
    // the inflater has the member.
    read.byInflater = reader.givesBytesBeforeFailure();
    for (;;) {
      const std::int64_t got = reader.readData(piece.data(), piece.size());
      if (got == 0) read.ok = true;
      if (got <= 0) {
        if (got < 0) {
          read.text = utf16ToUtf8(reader.errorText());
          read.failure = archiveDecoderError(reader);
        }
        break;
      }
      read.bytes.append(piece.data(), static_cast<std::size_t>(got));
    }
    reads.push_back(std::move(read));
  }
  return reads;
}

// The same loop over libarchive alone, with just its seekable ZIP reader and the block size of the
// reader under test. libarchive converts entry names through the thread's locale, so a UTF-8 one
// is set for the call and the previous one put back before returning. The locale object is made
// once and kept for later calls.
std::vector<MemberRead> readWithLibrary(const std::string& path) {
  static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  const locale_t previous = ::uselocale(utf8);
  std::vector<MemberRead> reads;
  archive* library = archive_read_new();
  archive_read_support_format_zip_seekable(library);
  EXPECT_EQ(archive_read_open_filename(library, path.c_str(), ArchiveReader::kBufferBytes), ARCHIVE_OK);
  std::vector<char> piece(kReadPiece);
  archive_entry* entry = nullptr;
  for (int result;
       (result = archive_read_next_header(library, &entry)) == ARCHIVE_OK || result == ARCHIVE_WARN;) {
    MemberRead read;
    read.name = utf16ToUtf8(archiveEntryName(entry, 4'096).value_or(u"?"));
    for (;;) {
      const la_ssize_t got = archive_read_data(library, piece.data(), piece.size());
      if (got == 0) read.ok = true;
      if (got <= 0) {
        if (got < 0) read.text = archive_error_string(library);
        break;
      }
      read.bytes.append(piece.data(), static_cast<std::size_t>(got));
    }
    reads.push_back(std::move(read));
  }
  archive_read_free(library);
  ::uselocale(previous);
  return reads;
}

// Ours must match the library member for member. A failed member may have given more bytes than the
// library's (it hands out what it inflated before the failure), but never others.
std::vector<MemberRead> expectSameAsLibrary(const std::string& path) {
  const std::vector<MemberRead> ours = readOurs(path);
  const std::vector<MemberRead> peer = readWithLibrary(path);
  EXPECT_EQ(ours.size(), peer.size()) << path;
  // Stops at the shorter list, so a differing count is reported above without reading past either
  // end.
  for (std::size_t i = 0; i < std::min(ours.size(), peer.size()); ++i) {
    SCOPED_TRACE(path + ": " + ours[i].name);
    EXPECT_EQ(ours[i].name, peer[i].name);
    EXPECT_EQ(ours[i].ok, peer[i].ok);
    EXPECT_EQ(ours[i].text, peer[i].text);
    if (peer[i].ok) {
      // Compared inside EXPECT_TRUE so that a mismatch prints two sizes instead of megabytes of
      // log.
      EXPECT_TRUE(ours[i].bytes == peer[i].bytes)
          << ours[i].bytes.size() << " bytes, not " << peer[i].bytes.size();
    } else {
      // Ours must start with everything the library gave: fewer bytes fail this as well as
      // different ones.
      EXPECT_EQ(ours[i].bytes.compare(0, peer[i].bytes.size(), peer[i].bytes), 0);
    }
  }
  return ours;
}

std::string writeZip(test::TempFolder& folder, const std::string& name, const std::string& bytes) {
  const std::string path = folder.path(name);
  test::writeFile(path, bytes);
  return path;
}

TEST(ZipMemberInflateTest, EveryLevelStoredAndDescribedMembersGiveTheLibrarysBytes) {
  test::TempFolder folder;
  const std::string log = test::numberedLines(300'000);
  // A level of -1 stores the member; the two flags after the level ask for a data descriptor and
  // for ZIP64 fields.
  std::vector<test::ZipMemberPlan> plans;
  for (int level = 0; level <= 9; ++level)
    plans.push_back({"level-" + std::to_string(level) + ".log", log, level});
  plans.push_back({"stored.log", log.substr(0, 70'000), -1});
  plans.push_back({"described.log", log, 6, true});
  plans.push_back({"empty.log", "", 6});
  plans.push_back({"zip64.log", log.substr(1'000), 9, false, true});
  plans.push_back({"zip64-described.log", log.substr(2'000), 1, true, true});
  for (bool zip64End : {false, true}) {
    SCOPED_TRACE(zip64End ? "ZIP64 end record" : "end record");
    const std::string path = writeZip(folder, zip64End ? "z64.zip" : "plain.zip",
                                      test::buildZip(plans, zip64End, "a comment").bytes);
    const auto ours = expectSameAsLibrary(path);
    ASSERT_EQ(ours.size(), plans.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
      EXPECT_TRUE(ours[i].ok) << ours[i].name;
      // Level 0 counts as deflated here: the member still holds a deflate stream, made of stored
      // blocks, so the inflater takes it, as it does the empty member. Only stored.log, at -1,
      // stays with the library.
      EXPECT_EQ(ours[i].byInflater, plans[i].level >= 0) << ours[i].name;
    }
  }
}

// The headers here are laid out by libarchive's writer and not by the test's own builder, and the
// bytes are also held against the original log.
TEST(ZipMemberInflateTest, ArchivesOfTheLibrarysWriterAtEveryLevel) {
  test::TempFolder folder;
  const std::string log = test::numberedLines(200'000);
  for (int level = 0; level <= 9; ++level) {
    const std::string path = folder.path("level-" + std::to_string(level) + ".zip");
    static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    const locale_t previous = ::uselocale(utf8);
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    archive_write_set_options(writer, ("zip:compression-level=" + std::to_string(level)).c_str());
    ASSERT_EQ(archive_write_open_filename(writer, path.c_str()), ARCHIVE_OK);
    for (const std::string name : {"a.log", "dir/b.log"}) {
      archive_entry* entry = archive_entry_new();
      archive_entry_set_pathname_utf8(entry, name.c_str());
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_perm(entry, 0644);
      archive_entry_set_size(entry, static_cast<la_int64_t>(log.size()));
      archive_write_header(writer, entry);
      archive_write_data(writer, log.data(), log.size());
      archive_entry_free(entry);
    }
    // Closing writes the central directory, which the seekable reader starts from, so it has to
    // come before the comparison opens the file.
    archive_write_close(writer);
    archive_write_free(writer);
    ::uselocale(previous);
    SCOPED_TRACE(level);
    const auto ours = expectSameAsLibrary(path);
    ASSERT_EQ(ours.size(), 2u);
    // The writer stores what it is asked to compress at level 0.
    for (const MemberRead& read : ours)
      EXPECT_TRUE(read.ok && read.byInflater == (level > 0) && read.bytes == log);
  }
}

// Each damage is made in both headers (in the directory alone where a data descriptor leaves the
// local fields 0), so the library reads the member as far as ours does.
TEST(ZipMemberInflateTest, DamagedMembersFailWithTheLibrarysTexts) {
  test::TempFolder folder;
  const std::string log = test::numberedLines(400'000);
  enum class Damage { Fields, FirstByte, MiddleByte };
  struct Case {
    const char* name;
    Damage damage;
    bool described;
    // Offsets count from the start of each header: CRC, compressed size and uncompressed size lie
    // at 14, 18 and 22 in the local header and at 16, 20 and 24 in the directory.
    int localAt;  // the field's offset in the local header, -1 for none
    int centralAt;
    std::uint64_t value;
    const char* textStart;
  };
  // Must use the level the member is built with below, as the wrong sizes are derived from the
  // true one: half of it cuts the stream, 5 more runs past it.
  const std::size_t compressed = test::rawDeflate(log, 6).size();
  // Flipping the lowest bit gives a CRC that is certain to be wrong. The numbers in the texts are
  // zlib's results: -5 for input that ran out, -3 for invalid data.
  const Case cases[] = {
      {"crc", Damage::Fields, false, 14, 16, test::zipCrc(log) ^ 1, "ZIP bad CRC: 0x"},
      {"described crc", Damage::Fields, true, -1, 16, test::zipCrc(log) ^ 1, "ZIP bad CRC: 0x"},
      {"uncompressed size", Damage::Fields, false, 22, 24, log.size() + 1,
       "ZIP uncompressed data is wrong size"},
      {"stream cut short", Damage::Fields, false, 18, 20, compressed / 2, "ZIP decompression failed (-5)"},
      // Into the data descriptor, the only bytes between the data and the next header.
      {"stream ends early", Damage::Fields, true, -1, 20, compressed + 5,
       "ZIP compressed data is wrong size"},
      {"invalid block", Damage::FirstByte, false, -1, -1, 0, "ZIP decompression failed (-3)"},
      {"damage inside", Damage::MiddleByte, false, -1, -1, 0, "ZIP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ZipFile file =
        test::buildZip({{"before.log", "first\n"}, {"x.log", log, 6, c.described}, {"after.log", "last\n"}});
    const test::ZipMemberLayout& x = file.members[1];
    if (c.localAt >= 0) test::setField(file.bytes, x.local + c.localAt, c.value, 4);
    if (c.centralAt >= 0) test::setField(file.bytes, x.central + c.centralAt, c.value, 4);
    // The low three bits of 0x07 are all set: bit 0 marks the last block and the next two give
    // type 3, which deflate reserves.
    if (c.damage == Damage::FirstByte) file.bytes[x.data] = 0x07;  // a block of the reserved type
    // The exclusive or with a nonzero value always changes the byte. Which check catches it
    // depends on the stream, so the case asks just for a text starting with "ZIP".
    if (c.damage == Damage::MiddleByte) file.bytes[x.data + x.compressedSize / 2] ^= 0x5A;
    const auto ours = expectSameAsLibrary(writeZip(folder, std::string(c.name) + ".zip", file.bytes));
    ASSERT_EQ(ours.size(), 3u);
    EXPECT_TRUE(ours[0].ok && ours[2].ok);
    EXPECT_TRUE(ours[1].byInflater);
    EXPECT_FALSE(ours[1].ok);
    EXPECT_EQ(ours[1].failure, ArchiveFailure::Damaged);
    EXPECT_EQ(ours[1].text.rfind(c.textStart, 0), 0u) << ours[1].text;
    // Damage inside the stream may inflate to other bytes before it shows, as it does under zlib.
    if (c.damage == Damage::Fields) {
      // Here the stream itself is intact, so whatever came out must be the start of the log.
      EXPECT_EQ(log.compare(0, ours[1].bytes.size(), ours[1].bytes), 0);
    }
  }
}

// What the locator does not take on stays the library's, with its own results.
TEST(ZipMemberInflateTest, MembersOutsideTheLocatorsTermsAreLeftToTheLibrary) {
  test::TempFolder folder;
  const std::string log = test::numberedLines(50'000);
  std::string secret = folder.path("secret.zip");
  test::writeArchive(secret, test::Format::Zip, test::Filter::None, {{"s.log", log}}, "passw0rd");
  const test::ZipFile good = test::buildZip({{"x.log", log}});
  std::string centralCrc = good.bytes;
  // Changed in the directory alone, so the two headers disagree on the CRC.
  test::setField(centralCrc, good.members[0].central + 16, test::zipCrc(log) ^ 1, 4);
  // The 23 bytes in front shift the headers, while the offsets recorded in the directory still
  // count from the old start.
  std::string prefixed = "a self-extractor's stub" + good.bytes;
  std::string otherMethod = good.bytes;
  // Method 12 is bzip2, set in both headers over data that is still deflated, so neither side can
  // read the member and they must fail alike.
  test::setField(otherMethod, good.members[0].local + 8, 12, 2);
  test::setField(otherMethod, good.members[0].central + 10, 12, 2);
  const std::vector<std::pair<std::string, std::string>> files = {
      {"central-crc.zip", centralCrc}, {"prefixed.zip", prefixed}, {"bzip2-method.zip", otherMethod}};
  std::vector<std::string> paths = {secret};
  for (const auto& [name, bytes] : files) paths.push_back(writeZip(folder, name, bytes));
  for (const std::string& path : paths) {
    const auto ours = expectSameAsLibrary(path);
    for (const MemberRead& read : ours) EXPECT_FALSE(read.byInflater) << path;
  }
  EXPECT_EQ(readOurs(secret).at(0).failure, ArchiveFailure::Encrypted);
}

// The file cut under both readers part way through the member, and a cancel part way: the member
// fails as the library's does, never as a whole member.
TEST(ZipMemberInflateTest, AFileCutOrACancelPartWayFailsTheMember) {
  test::TempFolder folder;
  // The member has to be large so that the cut at half its compressed size lies beyond what either
  // reader has already buffered; a small file could be in memory whole and read to the end.
  const std::string log = test::numberedLines(12'000'000);
  const test::ZipFile file = test::buildZip({{"x.log", log}});
  const std::string path = writeZip(folder, "x.zip", file.bytes);
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  auto ours = openArchiveReader(utf8ToUtf16(path), ArchiveKind::Zip, cancel, nullptr, nullptr);
  ASSERT_TRUE(ours);
  archive* library = archive_read_new();
  archive_read_support_format_zip_seekable(library);
  ASSERT_EQ(archive_read_open_filename(library, path.c_str(), ArchiveReader::kBufferBytes), ARCHIVE_OK);
  archive_entry* entry = nullptr;
  ASSERT_EQ((*ours)->nextHeader(&entry), ARCHIVE_OK);
  ASSERT_EQ(archive_read_next_header(library, &entry), ARCHIVE_OK);
  std::vector<char> piece(kReadPiece);
  ASSERT_GT((*ours)->readData(piece.data(), piece.size()), 0);
  ASSERT_GT(archive_read_data(library, piece.data(), piece.size()), 0);
  ASSERT_TRUE((*ours)->givesBytesBeforeFailure());
  ASSERT_EQ(
      ::truncate(path.c_str(), static_cast<off_t>(file.members[0].data + file.members[0].compressedSize / 2)),
      0);
  const auto readToEnd = [&](const std::function<std::int64_t()>& read) {
    for (;;) {
      const std::int64_t got = read();
      if (got <= 0) return got;
    }
  };
  EXPECT_LT(readToEnd([&] { return (*ours)->readData(piece.data(), piece.size()); }), 0);
  EXPECT_LT(readToEnd([&] { return archive_read_data(library, piece.data(), piece.size()); }), 0);
  // Compared before the handle is freed, as the library's text lives in it.
  EXPECT_EQ(utf16ToUtf8((*ours)->errorText()), std::string(archive_error_string(library)));
  EXPECT_EQ(archiveDecoderError(**ours), ArchiveFailure::Damaged);
  archive_read_free(library);

  // The full file is put back, so the cancel is the only thing meant to stop the second read.
  test::writeFile(path, file.bytes);
  auto cancelled = openArchiveReader(utf8ToUtf16(path), ArchiveKind::Zip, cancel, nullptr, nullptr);
  ASSERT_TRUE(cancelled);
  ASSERT_EQ((*cancelled)->nextHeader(&entry), ARCHIVE_OK);
  ASSERT_GT((*cancelled)->readData(piece.data(), piece.size()), 0);
  cancel->store(true);
  EXPECT_LT(readToEnd([&] { return (*cancelled)->readData(piece.data(), piece.size()); }), 0);
  EXPECT_EQ(archiveDecoderError(**cancelled), ArchiveFailure::Cancelled);
}

TEST(ZipMemberInflateTest, SharedFixtureArchivesGiveTheLibrarysBytes) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  std::vector<std::string> zips;
  for (const auto& item : std::filesystem::recursive_directory_iterator(test::sharedFixturesFolder())) {
    std::string extension = item.path().extension().string();
    // The cast keeps bytes above 127 from reaching tolower as negative values, which it does not
    // accept. Lower case lets .ZIP match too.
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (item.is_regular_file() && extension == ".zip") zips.push_back(item.path().string());
  }
  // Without this the test would pass having compared nothing.
  if (zips.empty()) GTEST_SKIP() << "the shared fixtures hold no ZIP archive";
  for (const std::string& path : zips) expectSameAsLibrary(path);
}

}  // namespace
}  // namespace qv
