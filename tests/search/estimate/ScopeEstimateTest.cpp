/*
 * Builds small folders with known sizes and checks what estimateScope counts in them before a
 * search is run. Plain files and zip entries add known bytes, while compressed files whose content
 * size cannot be listed add unknown bytes, which estimateWeight counts at ten times their size.
 * Other tests cover the file limit, the stop flag, a run on the executor that reports through a
 * shared job, and the JSON written from an estimate.
 */
#include "search/estimate/ScopeEstimate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "search/definition/SearchDefinition.h"
#include "search/scan/FileAccessFilter.h"
#include "sources/archive/ArchiveFixtures.h"
#include "support/files/TempFolder.h"
#include "support/search/SearchSources.h"

namespace qv {
namespace {

constexpr std::uint64_t kEstimateGiB = 1'073'741'824ull;

// The limits are inclusive: 5 GiB is the first moderate size and 50 GiB is heavy. For 6 GiB of
// unknown bytes the sum is 6 x 10 = 60 GiB, hence heavy, while the same size known stays moderate.
// The last row holds the largest inputs to the heavy result as well.
TEST(ScopeEstimateTest, WeightsCountUnknownCompressedBytesTenTimes) {
  struct Case {
    std::uint64_t known, unknown;
    ScopeWeight weight;
  };
  const Case cases[] = {
      {0, 0, ScopeWeight::light},
      {5 * kEstimateGiB - 1, 0, ScopeWeight::light},
      {5 * kEstimateGiB, 0, ScopeWeight::moderate},
      {6 * kEstimateGiB, 0, ScopeWeight::moderate},  // a 6 GiB plain file
      {0, 6 * kEstimateGiB, ScopeWeight::heavy},     // a 6 GiB .gz file
      {50 * kEstimateGiB, 0, ScopeWeight::heavy},
      {UINT64_MAX, UINT64_MAX, ScopeWeight::heavy},
  };
  for (const Case& c : cases)
    EXPECT_EQ(estimateWeight(c.known, c.unknown), c.weight) << c.known << " " << c.unknown;
}

void writeEstimateTree(const test::TempFolder& folder) {
  std::filesystem::create_directories(folder.path("sub"));
  folder.write("a.log", std::string(100, 'a'));
  folder.write("sub/b.log", std::string(50, 'b'));
  folder.write("c.txt", "not taken");
  test::writeCompressed(folder.path("c.log.gz"), test::Filter::Gzip, std::string(1'000, 'c'));
  test::writeArchive(folder.path("logs.zip"), test::Format::Zip, test::Filter::None,
                     {{"api/api.log", std::string(300, 'x')}, {"notes.txt", std::string(70, 'y')}});
  test::writeArchive(folder.path("bundle.tar.gz"), test::Format::Tar, test::Filter::Gzip, {{"t.log", "t"}});
}

// Compressed sizes depend on the compression library, so they are taken from disk instead of being
// written into the expectations.
std::uint64_t sizeOfEstimateFile(const test::TempFolder& folder, const char* name) {
  return std::filesystem::file_size(folder.path(name));
}

TEST(ScopeEstimateTest, AFolderIsCountedFromNamesSizesAndDirectories) {
  test::TempFolder folder;
  writeEstimateTree(folder);
  const std::uint64_t gz = sizeOfEstimateFile(folder, "c.log.gz");
  const std::uint64_t zip = sizeOfEstimateFile(folder, "logs.zip");
  const std::uint64_t tgz = sizeOfEstimateFile(folder, "bundle.tar.gz");
  // The same tree is estimated with compressed files and archives switched on and off. The archive
  // totals must not change between the passes, so that a caller can tell what switching archives
  // on would add.
  for (const bool switchesOn : {true, false}) {
    SCOPED_TRACE(switchesOn);
    SearchDefinition definition;
    SearchSource& source =
        definition.sources.emplace_back(test::searchSourceOf(SourceKind::folder, folder.wide()));
    // The mask does not keep out c.log.gz or the two archives: they are counted below although
    // their names do not end in .log. Entries inside archives have their own mask, entryInclude.
    source.include = u"*.log";
    source.compressed = switchesOn;
    source.archives = switchesOn;
    source.entryInclude = u"*.log";
    const ScopeEstimate e = estimateScope(definition);
    EXPECT_EQ(e.files, 2u);
    // The 300 bytes are api/api.log, whose size the zip directory gives. The 1,000 bytes inside
    // c.log.gz are not here, as only its compressed size is known.
    EXPECT_EQ(e.knownLogicalBytes, 150u + (switchesOn ? 300u : 0u));
    EXPECT_EQ(e.compressedSources, switchesOn ? 1u : 0u);
    // With the switch off the .gz file moves to this counter, so it is reported as left out and
    // does not vanish from the estimate.
    EXPECT_EQ(e.compressedSourcesExcludedByScope, switchesOn ? 0u : 1u);
    EXPECT_EQ(e.archivesFound, 2u);
    EXPECT_EQ(e.archivesInScope, switchesOn ? 2u : 0u);
    EXPECT_EQ(e.eligibleEntries, 1u);
    EXPECT_EQ(e.notListedWithoutDecompressing, 1u);  // a compressed tar is known only by reading it
    EXPECT_EQ(e.archivePhysicalBytes, zip + tgz);
    EXPECT_EQ(e.archiveKnownLogicalBytes, 300u);
    EXPECT_EQ(e.physicalBytes, 150u + (switchesOn ? gz + zip + tgz : 0u));
    // The zip is missing from this sum because its entry sizes are known.
    EXPECT_EQ(e.unknownCompressedBytes, switchesOn ? gz + tgz : 0u);
    EXPECT_FALSE(e.truncated);
    EXPECT_FALSE(e.cancelled);
  }
}

TEST(ScopeEstimateTest, HistoriesArchivesAndRefusedPathsFollowTheScanRules) {
  test::TempFolder folder;
  folder.write("app.log", std::string(10, 'a'));
  folder.write("app.log.1", std::string(20, 'a'));
  folder.write("app.log.1.gz", std::string(5, 'a'));  // a copy of generation 1: counted once
  folder.write("app.log.2", std::string(40, 'a'));
  test::writeArchive(folder.path("logs.zip"), test::Format::Zip, test::Filter::None,
                     {{"api/api.log", std::string(300, 'x')}, {"web/web.log", std::string(70, 'y')}});
  // Refuses exactly one path, so the difference in the totals comes from that file alone.
  struct RefusesSecondGeneration final : FileAccessFilter {
    std::u16string refused;
    bool mayRead(std::u16string_view path) const override { return path != refused; }
  };
  RefusesSecondGeneration filter;
  filter.refused = folder.wide("app.log.2");
  SearchDefinition definition;
  definition.sources.push_back(test::searchSourceOf(SourceKind::history, folder.wide("app.log")));
  definition.sources.push_back(test::searchSourceOf(SourceKind::archive, folder.wide("logs.zip")));
  // Naming an entry narrows the archive to it: the 300 bytes of api/api.log must not be counted.
  definition.sources.back().entry = u"web/web.log";
  const ScopeEstimate e = estimateScope(definition, nullptr, &filter);
  EXPECT_EQ(e.files, 2u);
  // From the history come app.log (10) and app.log.1 (20); app.log.2 (40) is refused by the
  // filter. The archive adds the 70 bytes of web/web.log, which raises the bytes but not the file
  // count.
  EXPECT_EQ(e.knownLogicalBytes, 30u + 70u);
  EXPECT_EQ(e.archivesInScope, 1u);
  EXPECT_EQ(e.eligibleEntries, 1u);
}

TEST(ScopeEstimateTest, ADatedHistoryCountsEachGenerationOnceAndTheChosenPatternDecides) {
  test::TempFolder folder;
  folder.write("app-2026-12-01.log", std::string(10, 'a'));
  folder.write("app-2026-12-02.log", std::string(20, 'a'));
  folder.write("app-2026-12-02.log.gz", std::string(5, 'a'));  // a copy of the second day
  folder.write("app-2026-12-03.log", std::string(40, 'a'));
  folder.write("app-notes.log", std::string(80, 'a'));
  SearchDefinition definition;
  definition.sources.push_back(test::searchSourceOf(SourceKind::history, folder.wide("app-2026-12-03.log")));
  const ScopeEstimate dated = estimateScope(definition, nullptr, nullptr);
  EXPECT_EQ(dated.files, 3u);
  // The three days give 10 + 20 + 40 = 70. The 5-byte copy and the 80 bytes of app-notes.log,
  // which has no date in its name, are left out.
  EXPECT_EQ(dated.knownLogicalBytes, 70u);

  // A chosen pattern replaces what the names read as: one that no name fits takes nothing.
  definition.sources[0].series = u"app-{YYYY-MM-DD}.log.none";
  EXPECT_EQ(estimateScope(definition, nullptr, nullptr).files, 0u);
}

TEST(ScopeEstimateTest, MoreThanTenThousandFilesAreTruncated) {
  test::TempFolder folder;
  // The loop includes its upper bound and writes 10,001 files, one more than the limit.
  for (int i = 0; i <= 10'000; ++i) folder.write("f" + std::to_string(i) + ".log", "x");
  SearchDefinition definition;
  definition.sources.push_back(test::searchSourceOf(SourceKind::folder, folder.wide()));
  const ScopeEstimate e = estimateScope(definition);
  EXPECT_TRUE(e.truncated);
  EXPECT_EQ(e.files, 10'000u);
}

TEST(ScopeEstimateTest, APostedEstimateRunsOnTheExecutorAndHonoursItsStopFlag) {
  test::TempFolder folder;
  folder.write("a.log", "12345");
  SearchDefinition definition;
  definition.sources.push_back(test::searchSourceOf(SourceKind::folder, folder.wide()));
  TaskExecutor executor(1, false);
  auto job = std::make_shared<ScopeEstimateJob>();
  postScopeEstimate(&executor, definition, nullptr, job);
  // The deadline turns an estimate that does not finish into a failed assertion below, not an
  // endless loop.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!job->done.load() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The result is read only once `done` has been seen true; until then the executor's thread may
  // still be writing it. ASSERT leaves the test before those reads if the wait ran out.
  ASSERT_TRUE(job->done.load());
  EXPECT_EQ(job->result.files, 1u);
  EXPECT_EQ(job->result.knownLogicalBytes, 5u);
  EXPECT_FALSE(job->result.cancelled);

  const std::atomic<bool> stopped{true};
  // The flag is set before the call, so the estimate stops before counting its first file.
  const ScopeEstimate stoppedEstimate = estimateScope(definition, &stopped);
  EXPECT_TRUE(stoppedEstimate.cancelled);
  EXPECT_EQ(stoppedEstimate.files, 0u);
}

TEST(ScopeEstimateTest, TheJsonWordsAreThoseTheToolsWrite) {
  ScopeEstimate e;
  e.files = 3;
  e.compressedSources = 1;
  e.archivesFound = 2;
  e.archivesInScope = 1;
  e.eligibleEntries = 4;
  e.notListedWithoutDecompressing = 1;
  e.physicalBytes = 1'000;
  e.archivePhysicalBytes = 600;
  e.knownLogicalBytes = 900;
  e.archiveKnownLogicalBytes = 400;
  e.unknownCompressedBytes = 100;
  // Both weights are set by hand and written as they stand. Computed from the bytes above they
  // would be light, as 900 + 100 x 10 is far below 5 GiB.
  e.weight = ScopeWeight::moderate;
  e.expandedWeight = ScopeWeight::heavy;
  // The whole string is compared, so the order of the keys counts too. The number of compressed
  // sources left out by the scope has not been set here, and its key is absent.
  EXPECT_EQ(toUtf8(scopeEstimateJson(e)),
            R"({"currentScope":{"weight":"moderate","files":3,"compressedSources":1,"archivesInScope":1,)"
            R"("physicalBytes":1000,"knownLogicalBytes":900,"unknownCompressedBytes":100},)"
            R"("archives":{"found":2,"inScope":1,"eligibleEntries":4,"notListedWithoutDecompressing":1,)"
            R"("physicalBytes":600,"knownLogicalBytes":400},"expandedArchiveScope":{"weight":"heavy"},)"
            R"("truncated":false})");
  e.compressedSourcesExcludedByScope = 2;
  e.truncated = true;
  // Once that number is not zero its key appears, right before `truncated`.
  EXPECT_NE(toUtf8(scopeEstimateJson(e)).find(R"("compressedSourcesExcludedByScope":2,"truncated":true})"),
            std::string::npos);
}

}  // namespace
}  // namespace qv
