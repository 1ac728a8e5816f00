/*
 * Builds small ZIP archives in memory, overwrites chosen header bytes and checks whether
 * ZipLocator places a member or declines. The builder returns record offsets along with the bytes,
 * and the tests aim their damage with them through setField(bytes, offset, value, width). Opening
 * judges the end records and the central directory; memberAt then reads the local header through
 * the source it is handed. Damage to the archive's structure must therefore fail at open, while a
 * local header that disagrees must leave open working and fail at memberAt.
 */
#include "sources/zip/ZipLocator.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/sources/MemorySource.h"
#include "support/zip/ZipRecords.h"

namespace qv {
namespace {

// The line is 43 bytes long. a.log holds it twice (86 bytes), so its size and CRC-32 differ from
// those of the other two members, which share one content and are told apart by name and offset.
const std::string kLog = "2026-12-14 11:40:00 INFO a line of the log\n";

test::ZipFile threeMembers(bool zip64End = false, const std::string& comment = {}) {
  return test::buildZip(
      {{"a.log", kLog + kLog, 6}, {"b.log", kLog, 9, true}, {"c.log", kLog, 1, false, true}}, zip64End,
      comment);
}

// The source dies on return, so the result serves to show whether the archive opened; memberAt
// would need a live source.
std::optional<ZipLocator> locate(const std::string& bytes) {
  test::MemorySource source(bytes);
  return ZipLocator::open(source, bytes.size());
}

TEST(ZipLocatorTest, FindsEveryMemberAtItsDataOffset) {
  for (bool zip64End : {false, true}) {
    SCOPED_TRACE(zip64End);
    // The 9-byte comment puts the end record 31 bytes before the end of the file instead of 22, so
    // it has to be searched for.
    const test::ZipFile file = threeMembers(zip64End, "a comment");
    test::MemorySource source(file.bytes);
    auto locator = ZipLocator::open(source, file.bytes.size());
    ASSERT_TRUE(locator);
    ASSERT_EQ(locator->entries().size(), 3u);
    const std::vector<std::string> contents = {kLog + kLog, kLog, kLog};
    for (std::size_t i = 0; i < 3; ++i) {
      const test::ZipMemberLayout& layout = file.members[i];
      auto member = locator->memberAt(source, layout.data);
      ASSERT_TRUE(member) << i;
      EXPECT_EQ(member->dataOffset, layout.data);
      EXPECT_EQ(member->entry.name, std::string(1, static_cast<char>('a' + i)) + ".log");
      EXPECT_EQ(member->entry.compressedSize, layout.compressedSize);
      EXPECT_EQ(member->entry.uncompressedSize, contents[i].size());
      EXPECT_EQ(member->entry.crc32, test::zipCrc(contents[i]));
      EXPECT_EQ(member->entry.zip64Size, i == 2);
      // Only the data's own first byte names the member.
      for (std::uint64_t other :
           {std::uint64_t{layout.local}, std::uint64_t{layout.data + 1}, std::uint64_t{layout.data - 1}}) {
        EXPECT_FALSE(locator->memberAt(source, other)) << i << " at " << other;
      }
    }
  }
}

// Each damage makes the archive one the locator does not place; none may read outside it or crash.
TEST(ZipLocatorTest, DeclinesArchivesItCannotPlaceSafely) {
  const test::ZipFile plain = threeMembers();
  const test::ZipFile zip64 = threeMembers(true);
  const std::size_t end = plain.end;
  const std::size_t central = plain.members[0].central;
  // The ZIP64 record (56 bytes), its locator (20 bytes) and the end record stand back to back, so
  // both offsets are found by counting back from the end record.
  const std::size_t locatorAt = zip64.end - 20;
  const std::size_t recordAt = locatorAt - 56;
  struct Case {
    const char* name;
    const test::ZipFile* file;
    std::function<void(std::string&)> damage;
  };
  // The plain archive has no comment, so cutting at end + 1 leaves 21 of the end record's 22
  // bytes. The ZIP64 directory offset lies 16 below 2^64: adding the size of three entries, at
  // least 3 * 46 = 138 bytes, wraps to a small number that a careless bounds check would accept.
  // In the last case 46 + 5 + 2 skips the fixed header, the name and the extra field's id to reach
  // its length; 4 is too short for a 64-bit size.
  const std::vector<Case> cases = {
      {"empty", &plain, [](std::string& b) { b.clear(); }},
      {"shorter than an end record", &plain, [&](std::string& b) { b = b.substr(end + 1); }},
      {"no end record", &plain, [&](std::string& b) { b[end] = 'X'; }},
      {"bytes after the end record", &plain, [](std::string& b) { b += "junk"; }},
      {"an end record in the comment", &plain,
       [&](std::string& b) {
         // The 22-byte comment is itself a complete end record with an empty comment. Both records
         // end exactly at the end of the file, so neither can be preferred.
         test::setField(b, end + 20, 22, 2);
         b += b.substr(end, 20) + std::string(2, '\0');
       }},
      {"another disk", &plain, [&](std::string& b) { test::setField(b, end + 4, 1, 2); }},
      {"entries on other disks", &plain, [&](std::string& b) { test::setField(b, end + 8, 2, 2); }},
      {"directory not before the end record", &plain,
       [&](std::string& b) { test::setField(b, end + 16, central + 1, 4); }},
      {"a directory of 4 GiB", &plain,
       [&](std::string& b) {
         // Just below 0xFFFFFFFF, the marker that points to a ZIP64 record, so this is taken as a
         // literal size.
         test::setField(b, end + 12, 0xFFFF'FFF0u, 4);
         test::setField(b, end + 16, 0, 4);
       }},
      {"more entries than the directory holds", &plain,
       [&](std::string& b) {
         // Both counts change together; if they differed, this would repeat the case of entries on
         // other disks.
         test::setField(b, end + 8, 60'000, 2);
         test::setField(b, end + 10, 60'000, 2);
       }},
      {"fewer entries than the directory holds", &plain,
       [&](std::string& b) {
         test::setField(b, end + 8, 2, 2);
         test::setField(b, end + 10, 2, 2);
       }},
      {"a broken directory signature", &plain, [&](std::string& b) { b[plain.members[1].central] = 'X'; }},
      {"a name running past the directory", &plain,
       [&](std::string& b) { test::setField(b, plain.members[2].central + 28, 500, 2); }},
      {"a local header inside the directory", &plain,
       [&](std::string& b) { test::setField(b, plain.members[1].central + 42, central, 4); }},
      {"markers with no ZIP64 record", &plain,
       [&](std::string& b) { test::setField(b, end + 16, 0xFFFF'FFFFu, 4); }},
      {"a ZIP64 record outside the file", &zip64,
       [&](std::string& b) { test::setField(b, locatorAt + 8, 0xFFFF'FFFF'FFFF'0000ull, 8); }},
      {"a ZIP64 record that is not one", &zip64, [&](std::string& b) { b[recordAt] = 'X'; }},
      {"a ZIP64 directory of 2^60 bytes", &zip64,
       [&](std::string& b) { test::setField(b, recordAt + 40, 1ull << 60, 8); }},
      {"a ZIP64 directory offset past its end", &zip64,
       [&](std::string& b) { test::setField(b, recordAt + 48, 0xFFFF'FFFF'FFFF'FFF0ull, 8); }},
      {"a ZIP64 archive on several disks", &zip64,
       [&](std::string& b) { test::setField(b, locatorAt + 16, 3, 4); }},
      {"a ZIP64 extra cut short", &plain,
       [&](std::string& b) { test::setField(b, plain.members[2].central + 46 + 5 + 2, 4, 2); }},
  };
  for (const Case& c : cases) {
    std::string bytes = c.file->bytes;
    c.damage(bytes);
    EXPECT_FALSE(locate(bytes)) << c.name;
  }
  // The undamaged archives open, so each refusal above comes from its damage.
  EXPECT_TRUE(locate(plain.bytes) && locate(zip64.bytes));
}

// The first member's header made to reach over the second's, to end where the second's does: the
// data there has two readings, and neither is taken.
TEST(ZipLocatorTest, DeclinesAMemberWhoseDataAnEarlierHeaderAlsoReaches) {
  test::ZipFile file = threeMembers();
  const test::ZipMemberLayout& a = file.members[0];
  const test::ZipMemberLayout& b = file.members[1];
  test::MemorySource intact(file.bytes);
  ASSERT_TRUE(ZipLocator::open(intact, file.bytes.size())->memberAt(intact, b.data));
  // The extra field length is chosen so that a's data starts at b.data: 30 fixed bytes, 5 of name,
  // then the extra field. With a.local 0 and b.data 200 it would be 165, and 0 + 30 + 5 + 165 =
  // 200.
  test::setField(file.bytes, a.local + 28, b.data - a.local - 30 - 5, 2);
  test::MemorySource source(file.bytes);
  auto locator = ZipLocator::open(source, file.bytes.size());
  ASSERT_TRUE(locator);
  EXPECT_FALSE(locator->memberAt(source, b.data));
}

TEST(ZipLocatorTest, AFailedReadDeclinesTheArchive) {
  const test::ZipFile file = threeMembers();
  test::MemorySource source(file.bytes);
  // The bytes are intact, so the refusal can come from nothing but the failing reads.
  source.failReadsFrom(file.directory + 10);
  EXPECT_FALSE(ZipLocator::open(source, file.bytes.size()));
}

// The directory is read, but the local header disagrees with it or reaches past its own room.
TEST(ZipLocatorTest, DeclinesAMemberWhoseLocalHeaderDisagrees) {
  const test::ZipFile file = threeMembers();
  const test::ZipMemberLayout& a = file.members[0];
  struct Case {
    const char* name;
    std::function<void(std::string&)> damage;
  };
  const std::vector<Case> cases = {
      {"local signature", [&](std::string& b) { b[a.local] = 'X'; }},
      {"name", [&](std::string& b) { b[a.local + 30] = 'z'; }},
      {"method", [&](std::string& b) { test::setField(b, a.local + 8, 0, 2); }},
      {"flags", [&](std::string& b) { test::setField(b, a.local + 6, 0x0801, 2); }},
      {"CRC-32", [&](std::string& b) { test::setField(b, a.local + 14, test::zipCrc(kLog + kLog) ^ 4, 4); }},
      {"a local size of 0 without a data descriptor",
       [&](std::string& b) { test::setField(b, a.local + 18, 0, 4); }},
      {"data running into the next header",
       [&](std::string& b) {
         // Local and central sizes grow together and still agree; what gives the damage away is
         // that the data now ends one byte inside b's local header.
         test::setField(b, a.local + 18, a.compressedSize + 1, 4);
         test::setField(b, a.central + 20, a.compressedSize + 1, 4);
       }},
      {"an extra field moving the data", [&](std::string& b) { test::setField(b, a.local + 28, 4, 2); }},
      {"two entries with one local header",
       [&](std::string& b) { test::setField(b, file.members[1].central + 42, 0, 4); }},
  };
  for (const Case& c : cases) {
    std::string bytes = file.bytes;
    c.damage(bytes);
    test::MemorySource source(bytes);
    auto locator = ZipLocator::open(source, bytes.size());
    // Opening must still succeed, or the check below would not show that memberAt is what
    // declines.
    ASSERT_TRUE(locator) << c.name;
    EXPECT_FALSE(locator->memberAt(source, a.data)) << c.name;
  }
}

}  // namespace
}  // namespace qv
