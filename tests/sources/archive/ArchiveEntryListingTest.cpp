#include "sources/archive/ArchiveEntryListing.h"

#include <gtest/gtest.h>

#include <filesystem>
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

Result<ArchiveListing> list(const std::string& path, std::u16string_view patterns, std::uint64_t skip,
                            std::uint32_t count, ArchiveFailure* failure = nullptr) {
  return listArchiveEntries(utf8ToUtf16(path), patterns, skip, count, {}, {}, failure);
}

TEST(ArchiveEntryListingTest, PagesAndMatchCounts) {
  test::TempFolder folder;
  std::vector<test::FixtureEntry> entries;
  for (int i = 0; i < 25'000; ++i) entries.push_back({"logs/" + std::to_string(i) + ".log", ""});
  entries.push_back({"readme.txt", "x"});
  std::string zip = folder.path("many.zip");
  test::writeArchive(zip, Format::Zip, Filter::None, entries);

  auto first = list(zip, u"*.log", 0, 50);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->entries.size(), 50u);
  EXPECT_EQ(first->matched, 10'000u);
  EXPECT_TRUE(first->truncated);
  EXPECT_EQ(first->entries[0].name, u"logs/0.log");
  EXPECT_EQ(first->kind, ArchiveKind::Zip);
  EXPECT_GT(first->archiveSize, 0u);

  auto last = list(zip, u"*.log", 24'990, 50);
  ASSERT_TRUE(last);
  ASSERT_EQ(last->entries.size(), 10u);
  EXPECT_EQ(last->matched, 25'000u);
  EXPECT_FALSE(last->truncated);
  EXPECT_EQ(last->entries.back().name, u"logs/24999.log");
  EXPECT_EQ(last->entries.back().index, 24'999u);
}

TEST(ArchiveEntryListingTest, OnlyRegularFilesWithTheirHeaderFacts) {
  test::TempFolder folder;
  std::string tar = folder.path("bundle.tar.xz");
  std::string longName(1'025, 'n');
  test::writeArchive(tar, Format::Tar, Filter::Xz,
                     {{"var/", "", true},
                      {"var/log/", "", true},
                      {"var/log/app.log", "hello\n"},
                      {longName, "skipped\n"},
                      {"var/log/Ünïcode.log", "u\n"}});
  auto listing = list(tar, u"", 0, 100);
  ASSERT_TRUE(listing);
  ASSERT_EQ(listing->entries.size(), 2u);
  EXPECT_EQ(listing->matched, 2u);
  EXPECT_FALSE(listing->truncated);
  const auto& app = listing->entries[0];
  EXPECT_EQ(app.name, u"var/log/app.log");
  EXPECT_EQ(app.index, 2u);  // the folder headers count
  EXPECT_EQ(app.size.value_or(0), 6u);
  EXPECT_TRUE(app.isFile);
  EXPECT_FALSE(app.encrypted);
  EXPECT_EQ(app.modified, 1'700'000'000ull * 10'000'000 + 116'444'736'000'000'000ull);
  EXPECT_EQ(listing->entries[1].name, u"var/log/Ünïcode.log");
  EXPECT_EQ(listing->entries[1].index, 4u);
}

TEST(ArchiveEntryListingTest, EncryptedEntriesAreListedAsSuch) {
  test::TempFolder folder;
  std::string zip = folder.path("secret.zip");
  test::writeArchive(zip, Format::Zip, Filter::None, {{"s.log", "secret\n"}}, "passw0rd");
  auto listing = list(zip, u"", 0, 10);
  ASSERT_TRUE(listing);
  ASSERT_EQ(listing->entries.size(), 1u);
  EXPECT_TRUE(listing->entries[0].encrypted);
}

TEST(ArchiveEntryListingTest, Failures) {
  test::TempFolder folder;
  std::string plainTar = folder.path("plain.tar");
  test::writeArchive(plainTar, Format::Tar, Filter::None, {{"a.log", "a\n"}});
  std::string notGzip = folder.path("not-gzip.tar.gz");
  std::filesystem::copy_file(plainTar, notGzip);
  std::string garbageRar = folder.path("garbage.rar");
  test::writeFile(garbageRar, std::string(4096, 'g'));
  std::string cut = folder.path("cut.tar.gz");
  test::writeArchive(cut, Format::Tar, Filter::Gzip,
                     {{"a.log", test::numberedLines(300'000)}, {"b.log", "b\n"}});
  test::writeFile(cut, test::readFile(cut).substr(0, test::readFile(cut).size() / 2));

  struct Case {
    std::string path;
    ArchiveFailure failure;
    const char* context;
  };
  const Case kCases[] = {
      {folder.path("app.log.gz"), ArchiveFailure::Unsupported, "not a container"},
      {notGzip, ArchiveFailure::Unsupported, "not the compression its name says"},
      {garbageRar, ArchiveFailure::Unsupported, "archive open"},
      {folder.path("missing.zip"), ArchiveFailure::NotThere, "archive open"},
      {cut, ArchiveFailure::Damaged, "archive listing"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.path);
    ArchiveFailure failure = ArchiveFailure::None;
    auto listing = list(c.path, u"", 0, 10, &failure);
    ASSERT_FALSE(listing);
    EXPECT_EQ(failure, c.failure);
    EXPECT_EQ(listing.error().kind, archiveFailureErrorKind(c.failure));
    EXPECT_STREQ(listing.error().context, c.context);
  }
}

TEST(ArchiveEntryListingTest, ThirdSearchReaderFailsAtOnce) {
  test::TempFolder folder;
  std::string gz = folder.path("app.log.gz");
  test::writeCompressed(gz, Filter::Gzip, "x\n");
  std::string zip = folder.path("bundle.zip");
  test::writeArchive(zip, Format::Zip, Filter::None, {{"a.log", "a\n"}});
  auto one = ArchiveStreamSource::open(utf8ToUtf16(gz), {});
  auto two = ArchiveStreamSource::open(utf8ToUtf16(gz), {});
  ASSERT_TRUE(one && two);
  ArchiveFailure failure = ArchiveFailure::None;
  auto busy = list(zip, u"", 0, 10, &failure);
  ASSERT_FALSE(busy);
  EXPECT_EQ(failure, ArchiveFailure::ReadersBusy);
  EXPECT_EQ(busy.error().kind, ErrorKind::ShareBusy);
  one->reset();
  EXPECT_TRUE(list(zip, u"", 0, 10));
}

TEST(ArchiveEntryListingTest, CancelledListing) {
  test::TempFolder folder;
  std::string zip = folder.path("bundle.zip");
  test::writeArchive(zip, Format::Zip, Filter::None, {{"a.log", "a\n"}});
  auto flag = std::make_shared<std::atomic<bool>>(true);
  ArchiveFailure failure = ArchiveFailure::None;
  auto listing = listArchiveEntries(utf8ToUtf16(zip), u"", 0, 10, {}, flag, &failure);
  ASSERT_FALSE(listing);
  EXPECT_EQ(failure, ArchiveFailure::Cancelled);
}

}  // namespace
}  // namespace qv
