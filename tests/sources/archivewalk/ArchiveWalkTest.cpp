// The Explorer's walk over an archive's headers: batches as it reads, the limits, and the name check
// of the outer compression.

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "sources/archive/ArchiveFixtures.h"
#include "sources/archivewalk/ArchiveWalk.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// One walk's outcome gathered across its batches, so a test can judge the whole list without
// caring where the batches were cut.
struct Walked {
  std::vector<ArchiveEntryInfo> entries;
  std::size_t batches = 0;
};

// Runs walkArchive with a callback that moves each batch's entries into out and counts the batch.
// Nothing in out is cleared first, so a second walk into the same object adds to what the first
// one left there.
Result<ArchiveWalkSummary> walk(const std::string& path, Walked& out, ArchiveFailure& failure,
                                const ArchiveLimits& limits = {}) {
  std::atomic<std::uint64_t> bytes{0};
  return walkArchive(
      utf8ToUtf16(path), limits, nullptr,
      [&](std::vector<ArchiveEntryInfo>&& batch, const ArchiveWalkProgress& progress) {
        // These are EXPECT checks because a failing ASSERT returns without a value, which would
        // not compile in a lambda that returns bool.
        EXPECT_LE(batch.size(), kArchiveWalkBatch);
        EXPECT_GT(progress.archiveSize, 0u);
        ++out.batches;
        for (ArchiveEntryInfo& entry : batch) out.entries.push_back(std::move(entry));
        return true;
      },
      &bytes, &failure);
}

TEST(ArchiveWalkTest, EntriesOfZipSevenZipAndCompressedTarAreFoundWithTheirFacts) {
  test::TempFolder folder;
  const struct {
    const char* name;
    test::Format format;
    test::Filter filter;
  } cases[] = {{"a.zip", test::Format::Zip, test::Filter::None},
               {"a.7z", test::Format::SevenZip, test::Filter::None},
               {"a.tar.gz", test::Format::Tar, test::Filter::Gzip}};
  for (const auto& c : cases) {
    const std::string path = folder.path(c.name);
    test::writeArchive(path, c.format, c.filter,
                       {{"logs/", "", true}, {"logs/app.log", "hello\n"}, {"b.txt", "xy"}});
    Walked walked;
    // Starts at a wrong value on purpose: the check for None below passes only if a successful
    // walk sets the reason itself.
    ArchiveFailure failure = ArchiveFailure::Damaged;
    const auto summary = walk(path, walked, failure);
    ASSERT_TRUE(summary) << c.name << " " << summary.error();
    EXPECT_EQ(failure, ArchiveFailure::None);
    EXPECT_FALSE(summary->truncated);
    std::size_t files = 0;
    for (const ArchiveEntryInfo& entry : walked.entries) {
      // The bool adds 1 or 0, so the folder entry "logs/" is not counted and the three entries
      // written give two files.
      files += entry.isFile;
      if (entry.name == u"logs/app.log") {
        // "hello\n" is 6 bytes, so the size wanted is that of the content, also in the compressed
        // containers.
        EXPECT_EQ(entry.size, 6u) << c.name;
      }
    }
    EXPECT_EQ(files, 2u) << c.name;
  }
}

TEST(ArchiveWalkTest, LimitsTruncateAndLongNamesAreSkipped) {
  test::TempFolder folder;
  const std::string path = folder.path("many.zip");
  std::vector<test::FixtureEntry> entries;
  // f0.log to f11.log are at most 7 units long, well under the name limit of 20, so for these
  // twelve only the entry limit counts.
  for (int i = 0; i < 12; ++i) entries.push_back({"f" + std::to_string(i) + ".log", "x"});
  entries.push_back({std::string(40, 'n') + ".log", "x"});
  test::writeArchive(path, test::Format::Zip, test::Filter::None, entries);
  ArchiveLimits limits;
  // Ten of the twelve short names fit, so the walk has to stop early and say so in truncated,
  // while still succeeding.
  limits.maxListedEntries = 10;
  limits.maxNameLength = 20;
  Walked walked;
  ArchiveFailure failure = ArchiveFailure::None;
  const auto summary = walk(path, walked, failure, limits);
  ASSERT_TRUE(summary);
  EXPECT_TRUE(summary->truncated);
  EXPECT_EQ(walked.entries.size(), 10u);

  // With room for 100 entries only the name limit is left to act: 13 entries are written and 12
  // arrive. The walk still succeeds, and it gets a fresh Walked because the helper appends.
  limits.maxListedEntries = 100;
  Walked all;
  ASSERT_TRUE(walk(path, all, failure, limits));
  EXPECT_EQ(all.entries.size(), 12u);  // the 44-unit name is left out
}

TEST(ArchiveWalkTest, ANameThatLiesAboutItsCompressionOrIsNoContainerFails) {
  test::TempFolder folder;
  // A bare tar under a .tar.gz name: the content is a sound archive, so only the missing gzip
  // layer can make the walk fail.
  const std::string plainTar = folder.path("plain.tar.gz");
  test::writeArchive(plainTar, test::Format::Tar, test::Filter::None, {{"a.log", "x"}});
  Walked walked;
  ArchiveFailure failure = ArchiveFailure::None;
  const auto mismatch = walk(plainTar, walked, failure);
  ASSERT_FALSE(mismatch);
  EXPECT_EQ(failure, ArchiveFailure::Unsupported);
  EXPECT_STREQ(mismatch.error().context, "not the compression its name says");
  // The mismatch has to be found before any entry is handed over, so the callback must not have
  // added one.
  EXPECT_TRUE(walked.entries.empty());

  folder.write("app.log", "x");
  const auto notContainer = walk(folder.path("app.log"), walked, failure);
  ASSERT_FALSE(notContainer);
  EXPECT_STREQ(notContainer.error().context, "not a container");
}

}  // namespace
}  // namespace qv
