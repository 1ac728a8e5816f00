#include "search/folderscan/FolderScan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/base/Format.h"
#include "core/files/FolderListing.h"
#include "core/text/utf/Utf.h"
#include "formats/folderconfig/LocalConfigStore.h"
#include "search/definition/SearchDefinition.h"
#include "search/ledger/ScopeLedger.h"
#include "search/service/SearchSession.h"
#include "sources/archive/ArchiveFixtures.h"
#include "sources/archive/ArchiveStreamSource.h"
#include "sources/file/FileSource.h"
#include "support/files/TempFolder.h"
#include "support/search/SearchSources.h"

namespace qv::scan {
namespace {

struct FolderScanRun {
  ScanOutcome outcome = ScanOutcome::more;
  std::u16string message;
  SessionTotals totals;
  std::vector<ScopeEntry> entries;
  std::vector<ScopeTarget> targets;
  std::vector<SourceRecord> sources;

  // Ledger entries by path (member references for archive entries), and searched sources likewise.
  std::map<std::string, ScopeEntry> entryByPath() const {
    std::map<std::string, ScopeEntry> byPath;
    for (const ScopeEntry& e : entries) {
      const std::u16string path = e.entry.empty() ? e.path : e.path + u"::" + e.entry;
      byPath[toUtf8(path)] = e;
    }
    return byPath;
  }
  std::map<std::string, std::uint64_t> matchesBySource() const {
    std::map<std::string, std::uint64_t> byPath;
    for (std::size_t i = 0; i < sources.size(); ++i) {
      const SourceRecord& s = sources[i];
      const std::u16string path = s.entryName.empty() ? s.path : s.path + u"::" + s.entryName;
      byPath[toUtf8(path)] = i < targets.size() ? targets[i].matches : 0;
    }
    return byPath;
  }
};

void setFolderScanQuery(ScanContext& context, std::u16string text) {
  context.resultAllowance = 1'000'000;
  context.query.text = std::move(text);
  context.matcher = std::move(*makeTextMatcher(context.query));
  context.ledger = std::make_shared<ScopeLedger>();
}

// Steps the scan as its job would, merging after every step.
FolderScanRun runFolderScan(FolderScan& scan, ScanContext& context) {
  SearchSession session;
  session.maxStored = 1'000'000;
  FolderScanRun run;
  for (int steps = 0; steps < 100'000; ++steps) {
    run.outcome = scan.step(context);
    session.mergeStep(context);
    if (run.outcome != ScanOutcome::more && run.outcome != ScanOutcome::wait) break;
  }
  run.message = scan.message;
  run.totals = session.totals;
  run.entries = context.ledger->entries();
  run.targets = context.ledger->targets();
  run.sources = context.sourceTable->sources();
  return run;
}

FolderScanRun scanDefinition(const SearchDefinition& definition, DecompressionBudget budget = folderLimits) {
  FolderScan scan(diskScopeRoots(definition), budget);
  ScanContext context;
  setFolderScanQuery(context, u"timeout");
  return runFolderScan(scan, context);
}

// The matches a file scan of its own finds in one source: the reference a folder scan must agree with.
std::uint64_t matchesOfOwnFileScan(const SourceRecord& record, std::u16string_view query) {
  ScanContext context;
  setFolderScanQuery(context, std::u16string(query));
  std::unique_ptr<FileScan> scan;
  if (record.isArchiveMember()) {
    ArchiveReadOptions options;
    options.entry = record.entryName;
    auto stream = ArchiveStreamSource::open(record.archivePath, options);
    EXPECT_TRUE(stream);
    if (!stream) return 0;
    scan = FileScan::overStream(std::move(*stream), {}, 16'384, nullptr, 0, record.displayName);
  } else {
    auto source = FileSource::open(record.path);
    EXPECT_TRUE(source);
    if (!source) return 0;
    const std::uint64_t size = *(*source)->size();
    scan = std::make_unique<FileScan>(std::move(*source), TextEncoding{}, size, 16'384, nullptr, nullptr, 0,
                                      0, record.displayName);
  }
  SearchSession session;
  session.maxStored = 1'000'000;
  for (int steps = 0; steps < 100'000; ++steps) {
    const ScanOutcome outcome = scan->step(context);
    session.mergeStep(context);
    if (outcome != ScanOutcome::more) break;
  }
  return session.totals.counters[Counter::matches];
}

class RefusesOnePath final : public FileAccessFilter {
 public:
  explicit RefusesOnePath(std::u16string path) : path_(std::move(path)) {}
  bool mayRead(std::u16string_view path) const override { return path != path_; }

 private:
  std::u16string path_;
};

SearchSource folderSourceOf(const test::TempFolder& folder, std::u16string include, std::u16string exclude) {
  SearchSource source;
  source.kind = SourceKind::folder;
  source.path = folder.wide() + u"/";
  source.include = std::move(include);
  source.exclude = std::move(exclude);
  return source;
}

// A tree with every kind of file a folder source meets.
void writeScanTree(const test::TempFolder& folder) {
  std::filesystem::create_directories(folder.path("sub/deeper"));
  folder.write("a.log", "start\ntimeout one\nmiddle\ntimeout two\n");
  folder.write("refused.log", "timeout never read\n");
  folder.write("b.txt", "timeout but not a log\n");
  folder.write(".hidden.log", "timeout hidden\n");
  folder.write("skip-me.log", "timeout excluded\n");
  folder.write("sub/c.log", "timeout below\n");
  folder.write("sub/deeper/d.log", "a\nTIMEOUT deeper\n");
  folder.write("bin.log", std::string("\x00\x01\x02timeout\x00\x00\x00\x00", 14) + std::string(4'000, '\0'));
  test::writeCompressed(folder.path("app.log.2.gz"), test::Filter::Gzip, "timeout in gzip\nplain\ntimeout\n");
  test::writeArchive(folder.path("logs.zip"), test::Format::Zip, test::Filter::None,
                     {{"api/api.log", "timeout in zip\n"}, {"notes.txt", "timeout in notes\n"}});
  ::symlink(folder.path().c_str(), folder.path("sub/loop").c_str());  // a link back up the tree
  ::symlink(folder.path("a.log").c_str(), folder.path("linked.log").c_str());
  ::symlink(folder.path("gone.log").c_str(), folder.path("dangling.log").c_str());
  ::mkfifo(folder.path("pipe.log").c_str(), 0600);  // would block if it were opened
}

TEST(FolderScanTest, AFolderTreeIsSearchedAsItsMasksAndSwitchesSay) {
  test::TempFolder folder;
  writeScanTree(folder);
  const std::string d = folder.path() + "/";
  struct Case {
    bool recursive, compressed, archives, skipLinks;
    std::set<std::string> searched;
    std::map<std::string, ScopeOutcome> entries;  // ledger entries besides the searched sources
  };
  const std::map<std::string, ScopeOutcome> always = {{d + "bin.log", ScopeOutcome::skipped},
                                                      {d + "dangling.log", ScopeOutcome::failed}};
  const auto with = [&](std::map<std::string, ScopeOutcome> more) {
    more.insert(always.begin(), always.end());
    return more;
  };
  const Case cases[] = {
      {true,
       true,
       true,
       false,
       {d + "a.log", d + "linked.log", d + "sub/c.log", d + "sub/deeper/d.log", d + "app.log.2.gz",
        d + "logs.zip::api/api.log"},
       with({})},
      {false,
       true,
       false,
       false,
       {d + "a.log", d + "linked.log", d + "app.log.2.gz"},
       with({{d + "logs.zip", ScopeOutcome::excluded}})},
      {true,
       false,
       false,
       false,
       {d + "a.log", d + "linked.log", d + "sub/c.log", d + "sub/deeper/d.log"},
       with({{d + "logs.zip", ScopeOutcome::excluded}, {d + "app.log.2.gz", ScopeOutcome::excluded}})},
      // Links are not taken at all: neither the good one nor the dangling one.
      {false,
       true,
       false,
       true,
       {d + "a.log", d + "app.log.2.gz"},
       {{d + "bin.log", ScopeOutcome::skipped}, {d + "logs.zip", ScopeOutcome::excluded}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.recursive << c.compressed << c.archives << c.skipLinks);
    SearchDefinition definition;
    definition.sources.push_back(folderSourceOf(folder, u"*.log", u"skip*"));
    definition.sources.back().recursive = c.recursive;
    definition.sources.back().compressed = c.compressed;
    definition.sources.back().archives = c.archives;
    definition.sources.back().entryInclude = u"*.log";
    FolderScan scan(diskScopeRoots(definition));
    scan.accessFilter = std::make_shared<RefusesOnePath>(folder.wide("refused.log"));
    scan.skipReparsePoints = c.skipLinks;
    ScanContext context;
    setFolderScanQuery(context, u"timeout");
    const FolderScanRun run = runFolderScan(scan, context);

    const auto matches = run.matchesBySource();
    std::set<std::string> searched;
    for (const auto& [path, count] : matches) searched.insert(path);
    EXPECT_EQ(searched, c.searched);
    for (const SourceRecord& record : run.sources) {
      EXPECT_EQ(
          matches.at(toUtf8(record.entryName.empty() ? record.path : record.path + u"::" + record.entryName)),
          matchesOfOwnFileScan(record, u"timeout"))
          << toUtf8(record.displayName);
    }
    for (const ScopeTarget& target : run.targets) {
      EXPECT_TRUE(target.finished && target.outcome == ScopeOutcome::searched);
    }
    std::map<std::string, ScopeOutcome> outcomes;
    for (const auto& [path, entry] : run.entryByPath()) outcomes[path] = entry.outcome;
    EXPECT_EQ(outcomes, c.entries);
    EXPECT_EQ(run.totals.counters[Counter::files], c.searched.size());
    EXPECT_EQ(run.totals.counters[Counter::archivesOff], c.archives ? 0u : 1u);
    EXPECT_EQ(run.totals.counters[Counter::compressedLogsOff], c.compressed ? 0u : 1u);
    // The dangling link is the one unreadable file, and the scan says so.
    const std::uint64_t unreadable = c.skipLinks ? 0 : 1;
    EXPECT_EQ(run.totals.counters[Counter::unreadableFiles], unreadable);
    EXPECT_EQ(run.outcome, unreadable == 0 ? ScanOutcome::done : ScanOutcome::failed);
    EXPECT_EQ(run.message.find(u"1 file not searched (") != std::u16string::npos, unreadable == 1)
        << toUtf8(run.message);
  }
}

TEST(FolderScanTest, FilesAndEntriesTakeTheFormatTheUsersFolderRulesGive) {
  test::TempFolder folder;
  folder.write(".varnek", R"({"rules": [{"match": "*.log", "format": "builtin:jsonl"}], "root": true})");
  folder.write("a.log", "timeout in plain words\n");
  test::writeArchive(folder.path("logs.zip"), test::Format::Zip, test::Filter::None,
                     {{"api.log", "timeout in the zip\n"}});
  for (const bool withRules : {true, false}) {
    SCOPED_TRACE(withRules ? "with the folder's rules" : "without a store");
    SearchDefinition definition;
    definition.sources.push_back(folderSourceOf(folder, u"*.log;*.zip", u""));
    definition.sources.back().archives = true;
    FolderScan scan(diskScopeRoots(definition));
    if (withRules) scan.openOptions.probe.folderConfiguration = makeLocalConfigStore();
    ScanContext context;
    setFolderScanQuery(context, u"timeout");
    const FolderScanRun run = runFolderScan(scan, context);
    ASSERT_EQ(run.sources.size(), 2u);
    for (const SourceRecord& record : run.sources) {
      EXPECT_EQ(record.formatId, withRules ? u"builtin:jsonl" : u"builtin:text")
          << toUtf8(record.displayName);
    }
  }
}

TEST(FolderScanTest, ABusyArchiveReaderMakesTheScanWaitAndTryAgain) {
  test::TempFolder folder;
  const std::string archive = folder.path("logs.zip");
  test::writeArchive(archive, test::Format::Zip, test::Filter::None, {{"a.log", "timeout\n"}});
  SearchDefinition definition;
  definition.sources.push_back(test::searchSourceOf(SourceKind::archive, utf8ToUtf16(archive)));
  FolderScan scan(diskScopeRoots(definition));
  ScanContext context;
  setFolderScanQuery(context, u"timeout");
  {
    // Every place of the search pool is taken, as by two other searches reading archives.
    ArchiveReaderSlot first(ArchivePool::Search);
    ArchiveReaderSlot second(ArchivePool::Search);
    ASSERT_TRUE(first.taken() && second.taken());
    ASSERT_EQ(scan.step(context), ScanOutcome::wait);
    EXPECT_EQ(scan.resumeDelayMs, 50u);
    EXPECT_EQ(scan.queueLength(), 1u);
  }
  const FolderScanRun run = runFolderScan(scan, context);
  EXPECT_EQ(run.outcome, ScanOutcome::done) << toUtf8(run.message);
  EXPECT_EQ(run.totals.counters[Counter::matches], 1u);
}

struct HistoryGenerationSeen {
  const char* name;
  const char16_t* rotationKey;
};

// The sources a history scan searched, oldest first, each with the provenance its ledger target keeps.
void expectHistoryProvenance(const FolderScanRun& run, std::u16string_view series,
                             std::initializer_list<HistoryGenerationSeen> generations) {
  ASSERT_EQ(run.sources.size(), generations.size());
  std::size_t i = 0;
  for (const HistoryGenerationSeen& seen : generations) {
    EXPECT_EQ(toUtf8(run.sources[i].displayName), seen.name);
    EXPECT_EQ(run.targets[i].series, series);
    EXPECT_EQ(run.targets[i].rotationKey, seen.rotationKey);
    EXPECT_EQ(run.targets[i].generation, i + 1);
    EXPECT_EQ(run.targets[i].current, i + 1 == generations.size());
    ++i;
  }
}

TEST(FolderScanTest, ARotatedLogIsSearchedOldestFirstWithEachGenerationOnce) {
  test::TempFolder folder;
  folder.write("app.log", "timeout now\n");
  folder.write("app.log.1", "timeout one\n");
  test::writeCompressed(folder.path("app.log.1.gz"), test::Filter::Gzip, "timeout one\n");
  test::writeCompressed(folder.path("app.log.2.gz"), test::Filter::Gzip, "timeout two\ntimeout\n");
  folder.write("other.log", "timeout other\n");
  SearchDefinition definition;
  definition.sources.push_back(test::searchSourceOf(SourceKind::history, folder.wide("app.log")));
  const FolderScanRun run = scanDefinition(definition);

  EXPECT_EQ(run.outcome, ScanOutcome::done) << toUtf8(run.message);
  expectHistoryProvenance(run, u"app.log", {{"app.log.2.gz", u"2"}, {"app.log.1", u"1"}, {"app.log", u"0"}});
  EXPECT_EQ(run.targets[0].matches, 2u);
  EXPECT_EQ(run.totals.counters[Counter::compressedCopies], 1u);
}

TEST(FolderScanTest, ADatedHistoryKeysEachGenerationByItsDate) {
  test::TempFolder folder;
  folder.write("app-2026-12-01.log", "timeout first\n");
  test::writeCompressed(folder.path("app-2026-12-02.log.gz"), test::Filter::Gzip, "timeout second\n");
  folder.write("app-2026-12-03.log", "timeout third\ntimeout\n");
  folder.write("app-2026-12-03.txt", "timeout not of the series\n");
  SearchDefinition definition;
  definition.sources.push_back(test::searchSourceOf(SourceKind::history, folder.wide("app-2026-12-03.log")));
  const FolderScanRun run = scanDefinition(definition);

  EXPECT_EQ(run.outcome, ScanOutcome::done) << toUtf8(run.message);
  expectHistoryProvenance(run, u"app-{YYYY-MM-DD}.log",
                          {{"app-2026-12-01.log", u"2026-12-01"},
                           {"app-2026-12-02.log.gz", u"2026-12-02"},
                           {"app-2026-12-03.log", u"2026-12-03"}});
  EXPECT_EQ(run.targets[2].matches, 2u);
}

TEST(FolderScanTest, AHistoryCutToItsNewestGenerationsSaysSo) {
  test::TempFolder folder;
  folder.write("app.log", "timeout\n");
  for (int n = 1; n <= 2'000; ++n) folder.write("app.log." + std::to_string(n), "");
  SearchDefinition definition;
  definition.sources.push_back(test::searchSourceOf(SourceKind::history, folder.wide("app.log")));
  const FolderScanRun run = scanDefinition(definition);

  EXPECT_EQ(run.outcome, ScanOutcome::failed);
  EXPECT_EQ(run.message, u"a log's history has more than 2,000 generations - the newest were searched");
  ASSERT_EQ(run.sources.size(), 2'000u);
  EXPECT_EQ(toUtf8(run.sources.front().displayName), "app.log.1999");
  EXPECT_EQ(run.targets.back().matches, 1u);
}

TEST(FolderScanTest, AHistoryWhoseFolderCannotBeListedQueuesNothing) {
  test::TempFolder folder;
  folder.write("plain.txt", "timeout\n");
  SearchDefinition definition;
  definition.sources.push_back(test::searchSourceOf(SourceKind::history, folder.wide("plain.txt/app.log")));
  const FolderScanRun run = scanDefinition(definition);

  EXPECT_EQ(run.outcome, ScanOutcome::failed);
  EXPECT_TRUE(run.sources.empty());
  const auto entries = run.entryByPath();
  ASSERT_EQ(entries.count(folder.path("plain.txt")), 1u);
  EXPECT_EQ(entries.at(folder.path("plain.txt")).kind, ScopeEntryKind::folder);
  EXPECT_EQ(entries.at(folder.path("plain.txt")).reason, u"the log's folder could not be listed");
  EXPECT_EQ(run.message, u"folder not found: " + folder.wide("plain.txt"));
}

TEST(FolderScanTest, OfTwoCompressedCopiesTheEarlierCompressionIsSearched) {
  test::TempFolder folder;
  test::writeCompressed(folder.path("x.log.1.gz"), test::Filter::Gzip, "timeout\n");
  test::writeCompressed(folder.path("x.log.1.zst"), test::Filter::Zstd, "timeout\n");
  SearchDefinition definition;
  definition.sources.push_back(folderSourceOf(folder, u"", u""));
  const FolderScanRun run = scanDefinition(definition);

  EXPECT_EQ(run.outcome, ScanOutcome::done) << toUtf8(run.message);
  ASSERT_EQ(run.sources.size(), 1u);
  EXPECT_EQ(toUtf8(run.sources[0].displayName), "x.log.1.gz");
  const auto entries = run.entryByPath();
  ASSERT_EQ(entries.count(folder.path("x.log.1.zst")), 1u);
  EXPECT_EQ(entries.at(folder.path("x.log.1.zst")).outcome, ScopeOutcome::skipped);
  EXPECT_EQ(run.totals.counters[Counter::compressedCopies], 1u);
}

TEST(FolderScanTest, AStreamedArchiveIsReadOnceForAllItsEntries) {
  test::TempFolder folder;
  const std::string archive = folder.path("bundle.tar.gz");
  test::writeArchive(archive, test::Format::Tar, test::Filter::Gzip,
                     {{"one.log", test::numberedLines(200'000) + "timeout 1\n"},
                      {"skipped.txt", "timeout\n"},
                      {"two.log", "timeout 2\n"},
                      {"three.log", test::numberedLines(100'000) + "timeout 3\n"}});
  SearchDefinition definition;
  definition.sources.push_back(test::searchSourceOf(SourceKind::archive, utf8ToUtf16(archive)));
  definition.sources.back().include = u"*.log";
  const FolderScanRun run = scanDefinition(definition);

  EXPECT_EQ(run.outcome, ScanOutcome::done) << toUtf8(run.message);
  ASSERT_EQ(run.sources.size(), 3u);
  EXPECT_EQ(run.sources[0].displayName, u"bundle.tar.gz :: one.log");
  EXPECT_EQ(run.sources[2].displayName, u"bundle.tar.gz :: three.log");
  EXPECT_EQ(run.totals.counters[Counter::matches], 3u);
  EXPECT_EQ(run.totals.counters[Counter::archiveEntries], 3u);
  // Read once from its start: never more compressed bytes than the file holds.
  EXPECT_LE(run.totals.counters[Counter::compressedBytesRead], std::filesystem::file_size(archive));
  EXPECT_GT(run.totals.counters[Counter::decodedBytes], 300'000u);  // every entry charged to the budget
}

TEST(FolderScanTest, ASpentDecompressionBudgetLeavesTheRestUnread) {
  struct Case {
    const char* name;
    DecompressionBudget budget;
  };
  const Case cases[] = {
      {"decoded bytes", {100'000, 1'000, 268'435'456}},
      {"expansion ratio", {1'099'511'627'776ull, 2, 50'000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempFolder folder;
    for (const char* name : {"a.log.gz", "b.log.gz", "c.log.gz"}) {
      test::writeCompressed(folder.path(name), test::Filter::Gzip,
                            test::numberedLines(300'000) + "timeout\n");
    }
    SearchDefinition definition;
    definition.sources.push_back(folderSourceOf(folder, u"*.log", u""));
    const FolderScanRun run = scanDefinition(definition, c.budget);

    EXPECT_TRUE(run.totals.decompressionStopped);
    EXPECT_EQ(run.sources.size(), 1u);
    std::size_t unread = 0;
    for (const ScopeEntry& e : run.entries) {
      EXPECT_EQ(e.outcome, ScopeOutcome::notRead);
      EXPECT_EQ(e.reason, u"the search's decompression budget was spent before it (a safety limit)");
      ++unread;
    }
    EXPECT_EQ(unread, 2u);
    EXPECT_EQ(run.outcome, ScanOutcome::failed);
    EXPECT_NE(run.message.find(u"decompress to more than an operation may"), std::u16string::npos);
  }
}

TEST(FolderScanTest, TheEndMessageNamesWhatWasMissing) {
  test::TempFolder folder;
  SearchDefinition definition;
  definition.sources.push_back(test::searchSourceOf(SourceKind::folder, folder.wide("none")));
  definition.sources.push_back(test::searchSourceOf(SourceKind::archive, folder.wide("gone.zip")));
  definition.sources.push_back(test::searchSourceOf(SourceKind::history, folder.wide("missing.log")));
  const FolderScanRun run = scanDefinition(definition);

  EXPECT_EQ(run.outcome, ScanOutcome::failed);
  EXPECT_EQ(run.message,
            u"folder not found: " + folder.wide("none") +
                u"; 1 file not searched (the archive is not there (gone.zip)); 1 file not searched "
                u"(the log is not there (missing.log))");
  const auto entries = run.entryByPath();
  EXPECT_EQ(entries.at(folder.path("none")).kind, ScopeEntryKind::folder);
  EXPECT_EQ(entries.at(folder.path("none")).reason, u"folder not found");
  EXPECT_EQ(entries.at(folder.path("gone.zip")).reason, u"the archive is not there");
  EXPECT_EQ(entries.at(folder.path("missing.log")).reason, u"the log is not there");
}

TEST(FolderScanTest, ANinthProblemIsCountedUnderTheEighth) {
  FolderScan scan;
  for (int i = 1; i <= 9; ++i) scan.noteProblem(format(u"problem {}", i));
  scan.noteProblem(u"problem 2");
  ASSERT_EQ(scan.problems().size(), 8u);
  EXPECT_EQ(scan.problems()[1].count, 2u);
  EXPECT_EQ(scan.problems()[7].text, u"problem 8");
  EXPECT_EQ(scan.problems()[7].count, 2u);
}

TEST(FolderScanTest, PathsStillQueuedWhenTheSearchEndsAreRecordedAsNotRead) {
  test::TempFolder folder;
  for (int i = 0; i < 100; ++i) folder.write("f" + std::to_string(i) + ".log", "timeout\n");
  // One thread leaves paths in the queue; with lanes they are handed over as they are listed.
  for (const unsigned threads : {1u, 4u}) {
    SearchDefinition definition;
    definition.sources.push_back(folderSourceOf(folder, u"", u""));
    FolderScan scan(diskScopeRoots(definition));
    scan.searchThreads = threads;
    ScanContext context;
    setFolderScanQuery(context, u"timeout");
    ASSERT_EQ(scan.step(context), ScanOutcome::more);
    const std::size_t queued = scan.queueLength();
    if (threads == 1) {
      ASSERT_GT(queued, 0u);
    }
    scan.noteUnreached(*context.ledger, u"stopped");
    EXPECT_EQ(scan.queueLength(), 0u);
    // Files handed to the lanes and not merged were not taken either.
    const auto entries = context.ledger->entries();
    ASSERT_GE(entries.size(), queued);
    for (const ScopeEntry& e : entries) {
      EXPECT_EQ(e.outcome, ScopeOutcome::notRead);
      EXPECT_EQ(e.reason, u"the search ended before it reached this file (stopped)");
    }
    EXPECT_EQ(context.sourceTable->sourceCount() + entries.size(), 100u) << threads;
  }
}

TEST(FolderScanTest, TheTenThousandAndFirstPathIsNotQueued) {
  test::TempFolder folder;
  for (std::uint64_t i = 0; i <= FolderScan::kMaxQueued; ++i)
    folder.write("f" + std::to_string(i) + ".log", "");
  SearchDefinition definition;
  definition.sources.push_back(folderSourceOf(folder, u"", u""));
  const FolderScanRun run = scanDefinition(definition);
  EXPECT_EQ(run.outcome, ScanOutcome::failed);
  EXPECT_EQ(run.message, u"more than 10,000 files - narrow the folders or the file masks");
  EXPECT_EQ(run.totals.counters[Counter::files], FolderScan::kMaxQueued);
  EXPECT_EQ(run.sources.size(), FolderScan::kMaxQueued);
}

TEST(FolderScanTest, FilesProbedAheadAreTakenInTheOrderTheyWereListed) {
  test::TempFolder folder;
  // Enough files that the helpers probe many ahead, with binary ones and a compressed log among them.
  for (int i = 0; i < 80; ++i) {
    const std::string name = (i < 10 ? "f0" : "f") + std::to_string(i) + ".log";
    std::string text;
    for (int line = 0; line < 40; ++line) text += line % (i % 5 + 1) == 0 ? "a timeout here\n" : "quiet\n";
    folder.write(name, i % 9 == 4 ? std::string("\0\0\0\1binary\0\0", 12) : text);
  }
  test::writeCompressed(folder.path("z.log.gz"), test::Filter::Gzip, "timeout in gzip\nquiet\n");
  SearchDefinition definition;
  definition.sources.push_back(folderSourceOf(folder, u"*.log", u""));
  const FolderScanRun run = scanDefinition(definition);
  ASSERT_EQ(run.outcome, ScanOutcome::done) << toUtf8(run.message);

  // The ledger's skipped entries and the searched sources, merged back, are the listing in its order.
  std::vector<std::u16string> taken;
  std::size_t entry = 0;
  std::size_t source = 0;
  auto listing = listDirectory(folder.wide(), false);
  ASSERT_TRUE(listing);
  for (const FileEntry& file : *listing) {
    const std::u16string path = folder.wide(toUtf8(file.name));
    if (entry < run.entries.size() && run.entries[entry].path == path) {
      EXPECT_EQ(run.entries[entry++].outcome, ScopeOutcome::skipped) << toUtf8(path);
    } else if (source < run.sources.size()) {
      EXPECT_EQ(run.sources[source++].path, path);
    }
  }
  EXPECT_EQ(entry, 9u);
  EXPECT_EQ(source, 72u);
  EXPECT_EQ(run.sources.size(), 72u);
  const auto matches = run.matchesBySource();
  for (const SourceRecord& record : run.sources) {
    EXPECT_EQ(matches.at(toUtf8(record.path)), matchesOfOwnFileScan(record, u"timeout"))
        << toUtf8(record.displayName);
  }
}

// A folder of many plain files (CRLF, no final newline, empty, binary, one the pattern gives up on) with
// compressed logs (one of them cut short, one binary, one a copy of a plain file, one the pattern gives
// up on), a large file, a file that cannot be opened and an archive among them, searched with `threads`
// threads.
struct BatchRun {
  FolderScanRun run;
  std::vector<Stored> hits;
  std::vector<std::u16string> excerpts;
  bool truncated = false;
};

void writeMixedFolder(const test::TempFolder& folder) {
  std::filesystem::create_directories(folder.path("sub"));
  for (int i = 0; i < 120; ++i) {
    std::string text;
    for (int line = 0; line < i % 37; ++line)
      text +=
          line % (i % 4 + 2) == 0 ? "x ERROR timeout after " + std::to_string(line) + "ms\r\n" : "quiet\n";
    if (i % 11 == 3) text += "last timeout without end";
    if (i == 70) text = std::string(900, 'a') + "!\naaab timeout\n";  // the pattern gives up on a line
    folder.write((i % 3 == 0 ? "sub/f" : "f") + std::to_string(1000 + i) + ".log",
                 i % 29 == 5 ? std::string("\0\0\0\1binary\0\0", 12) : text);
    if (i % 20 == 7) {
      // Enough to decode that lanes work on several at once.
      std::string big = test::numberedLines(200'000 + i * 1'000);
      big += "x ERROR timeout after " + std::to_string(i) + "ms\n" + test::numberedLines(50'000);
      if (i == 47) big += std::string(900, 'a') + "!\n";
      test::writeCompressed(folder.path("f" + std::to_string(1000 + i) + "z.log.gz"), test::Filter::Gzip,
                            big);
    }
  }
  test::writeCompressed(folder.path("f1100.log.gz"), test::Filter::Gzip, "timeout in gzip\nquiet\n");
  test::writeCompressed(folder.path("f1001.log.gz"), test::Filter::Gzip, "a copy: never searched\n");
  test::writeCompressed(folder.path("f1101.log.gz"), test::Filter::Gzip,
                        std::string("\0\0\1\2", 4) + "timeout");
  {
    test::writeCompressed(
        folder.path("cut.log.gz"), test::Filter::Gzip,
        test::numberedLines(300'000) + "timeout after 1ms\n" + test::numberedLines(300'000));
    std::filesystem::resize_file(folder.path("cut.log.gz"),
                                 std::filesystem::file_size(folder.path("cut.log.gz")) / 2);
  }
  // Long lines: few to test.
  std::string large;
  for (std::size_t line = 0; large.size() < FolderScan::kAloneBytes; ++line)
    large += std::to_string(line) + std::string(1'000, 'x') + (line % 997 == 5 ? " timeout\n" : "\n");
  folder.write("f1150-large.log", large + "ERROR timeout after 9ms\n");
  ::mkfifo(folder.path("f1160.log").c_str(), 0600);  // not a plain file: never opened
  ::symlink(folder.path("gone.log").c_str(), folder.path("f1170.log").c_str());
  test::writeArchive(folder.path("f1200.zip"), test::Format::Zip, test::Filter::None,
                     {{"api.log", "timeout after 5ms in zip\n"}});
}

BatchRun scanFolderWith(const test::TempFolder& folder, unsigned threads, std::u16string query, bool regex,
                        std::uint64_t slots, DecompressionBudget budget = folderLimits) {
  SearchDefinition definition;
  definition.sources.push_back(folderSourceOf(folder, u"", u""));
  FolderScan scan(diskScopeRoots(definition), budget);
  scan.searchThreads = threads;
  ScanContext context;
  setFolderScanQuery(context, std::move(query));
  context.query.regex = regex;
  context.matcher = std::move(*makeTextMatcher(context.query));
  context.resultAllowance = slots;
  SearchSession session;
  session.maxStored = 1'000'000;
  BatchRun batch;
  for (int steps = 0; steps < 100'000; ++steps) {
    batch.run.outcome = scan.step(context);
    session.mergeStep(context);
    if (batch.run.outcome != ScanOutcome::more && batch.run.outcome != ScanOutcome::wait) break;
  }
  batch.run.message = scan.message;
  batch.run.totals = session.totals;
  batch.run.entries = context.ledger->entries();
  batch.run.targets = context.ledger->targets();
  batch.run.sources = context.sourceTable->sources();
  batch.hits = session.hits;
  batch.truncated = session.truncated;
  for (const Stored& s : session.hits) batch.excerpts.push_back(context.sourceTable->text(s.textId));
  return batch;
}

void expectSameRun(const BatchRun& one, const BatchRun& many, const std::string& label) {
  EXPECT_EQ(one.run.outcome, many.run.outcome) << label;
  EXPECT_EQ(one.run.message, many.run.message) << label;
  EXPECT_EQ(one.run.totals.counters.values, many.run.totals.counters.values) << label;
  EXPECT_EQ(one.run.totals.decompressionStopped, many.run.totals.decompressionStopped) << label;
  EXPECT_EQ(one.truncated, many.truncated) << label;
  ASSERT_EQ(one.run.sources.size(), many.run.sources.size()) << label;
  for (std::size_t i = 0; i < one.run.sources.size(); ++i) {
    const SourceRecord& a = one.run.sources[i];
    const SourceRecord& b = many.run.sources[i];
    EXPECT_TRUE(a.path == b.path && a.displayName == b.displayName && a.formatId == b.formatId &&
                a.size == b.size && a.sourcesMask == b.sourcesMask && a.archivePath == b.archivePath &&
                a.identity == b.identity)
        << label << " source " << toUtf8(a.path);
  }
  ASSERT_EQ(one.run.targets.size(), many.run.targets.size()) << label;
  for (std::size_t i = 0; i < one.run.targets.size(); ++i) {
    const ScopeTarget& a = one.run.targets[i];
    const ScopeTarget& b = many.run.targets[i];
    EXPECT_TRUE(a.matches == b.matches && a.finished == b.finished && a.outcome == b.outcome &&
                a.reason == b.reason && a.started == b.started)
        << label << " target " << i << " " << toUtf8(a.reason) << " / " << toUtf8(b.reason);
  }
  ASSERT_EQ(one.run.entries.size(), many.run.entries.size()) << label;
  for (std::size_t i = 0; i < one.run.entries.size(); ++i) {
    const ScopeEntry& a = one.run.entries[i];
    const ScopeEntry& b = many.run.entries[i];
    EXPECT_TRUE(a.path == b.path && a.outcome == b.outcome && a.reason == b.reason)
        << label << " entry " << toUtf8(a.path) << " / " << toUtf8(b.path);
  }
  ASSERT_EQ(one.hits.size(), many.hits.size()) << label;
  for (std::size_t i = 0; i < one.hits.size(); ++i) {
    EXPECT_TRUE(one.hits[i].source == many.hits[i].source && one.hits[i].begin == many.hits[i].begin &&
                one.hits[i].lineStart == many.hits[i].lineStart)
        << label << " hit " << i;
    EXPECT_EQ(one.excerpts[i], many.excerpts[i]) << label << " hit " << i;
  }
}

TEST(FolderScanTest, FilesSearchedAtOnceMergeAsOneThreadSearchesThem) {
  test::TempFolder folder;
  writeMixedFolder(folder);
  struct Case {
    std::u16string query;
    bool regex;
    std::uint64_t slots;
  };
  const Case cases[] = {{u"timeout", false, 25},
                        {u"(a|aa)+$|timeout after [0-9]+ms", true, 1'000'000},
                        {u"ERROR.*timeout", true, 0}};
  for (const Case& c : cases) {
    const std::string label = toUtf8(c.query) + " slots " + std::to_string(c.slots);
    const BatchRun one = scanFolderWith(folder, 1, c.query, c.regex, c.slots);
    const BatchRun many = scanFolderWith(folder, 4, c.query, c.regex, c.slots);
    ASSERT_GT(one.run.sources.size(), 100u) << label;
    EXPECT_EQ(one.run.outcome, ScanOutcome::failed) << label;  // the cut log and the files not opened
    EXPECT_GE(one.run.totals.counters[Counter::decodedBytes], 2'000'000u) << label;
    expectSameRun(one, many, label);
  }
}

TEST(FolderScanTest, CompressedLogsSearchedAtOnceSpendTheBudgetAsOneThreadDoes) {
  test::TempFolder folder;
  for (int i = 0; i < 9; ++i) {
    folder.write("p" + std::to_string(i) + ".log", "timeout plain\n");
    test::writeCompressed(folder.path("z" + std::to_string(i) + ".log.gz"), test::Filter::Gzip,
                          test::numberedLines(200'000 + i * 10'000) + "timeout\n");
  }
  const DecompressionBudget budgets[] = {{700'000, 1'000, 268'435'456}, {1'099'511'627'776ull, 2, 500'000}};
  for (const DecompressionBudget& budget : budgets) {
    const std::string label = "budget " + std::to_string(budget.maxDecodedBytes);
    const BatchRun one = scanFolderWith(folder, 1, u"timeout", false, 1'000, budget);
    const BatchRun many = scanFolderWith(folder, 4, u"timeout", false, 1'000, budget);
    EXPECT_TRUE(one.run.totals.decompressionStopped) << label;
    std::size_t unread = 0;
    for (const ScopeEntry& e : one.run.entries) unread += e.outcome == ScopeOutcome::notRead ? 1 : 0;
    EXPECT_GE(unread, 3u) << label;
    expectSameRun(one, many, label);
  }
}

TEST(FolderScanTest, SmallFilesBehindACompressedLogAreSearchedAheadAndMergedInOrder) {
  // More small files than may wait open: those searched close and wait with their hits.
  test::TempFolder folder;
  test::writeCompressed(folder.path("a.log.gz"), test::Filter::Gzip,
                        test::numberedLines(400'000) + "timeout in gzip\n");
  const int files = static_cast<int>(FolderScan::kBatchOpenFiles) * 2 + 17;
  for (int i = 0; i < files; ++i)
    folder.write("f" + std::to_string(10'000 + i) + ".log", i % 5 == 0 ? "quiet\n" : "timeout\nquiet\n");
  const BatchRun one = scanFolderWith(folder, 1, u"timeout", false, 1'000'000);
  const BatchRun many = scanFolderWith(folder, 4, u"timeout", false, 1'000'000);
  ASSERT_EQ(one.run.sources.size(), static_cast<std::size_t>(files) + 1);
  EXPECT_EQ(one.hits.size(), static_cast<std::size_t>(files - (files + 4) / 5) + 1);
  expectSameRun(one, many, "behind a compressed log");
}

TEST(FolderScanTest, CompressedLogsDecodedFarAheadOfTheMergeMergeInQueueOrder) {
  // Many small files around many compressed logs: the decoders run ahead of the merge by more logs than
  // there are lanes. Files of mixed sizes and one that cannot be read.
  struct Case {
    const char* label;
    std::uint64_t slots;
    DecompressionBudget budget;
    bool budgetSpent;
  };
  const Case cases[] = {{"every hit kept", 1'000'000, folderLimits, false},
                        {"a few hits kept", 40, folderLimits, false},
                        {"budget spent on the way", 1'000'000, {2'000'000, 1'000, 268'435'456}, true}};
  test::TempFolder folder;
  for (int i = 0; i < 240; ++i) {
    std::string text = i % 4 == 0 ? test::numberedLines(60'000) + "late timeout\n" : "timeout\nquiet\n";
    if (i % 13 == 4) text = "quiet only\n";
    folder.write("p" + std::to_string(1000 + i) + ".log", text);
  }
  for (int i = 0; i < 14; ++i) {
    test::writeCompressed(folder.path("z" + std::to_string(100 + i) + ".log.gz"), test::Filter::Gzip,
                          "timeout first\n" + test::numberedLines(150'000 + i * 20'000) + "timeout last\n");
  }
  ::symlink(folder.path("gone.log").c_str(), folder.path("p3000.log").c_str());
  for (const Case& c : cases) {
    const BatchRun one = scanFolderWith(folder, 1, u"timeout", false, c.slots, c.budget);
    const BatchRun many = scanFolderWith(folder, 4, u"timeout", false, c.slots, c.budget);
    EXPECT_GE(one.run.sources.size(), 240u) << c.label;
    EXPECT_EQ(one.run.outcome, ScanOutcome::failed) << c.label;  // the file that cannot be read
    EXPECT_EQ(one.run.totals.decompressionStopped, c.budgetSpent) << c.label;
    expectSameRun(one, many, c.label);
  }
}

TEST(FolderScanTest, FilesOfABatchNotMergedWhenTheSearchEndsAreNotRead) {
  test::TempFolder folder;
  for (int i = 0; i < 100; ++i) {
    folder.write("f" + std::to_string(100 + i) + ".log", "timeout\n");
    if (i % 10 == 0) {
      test::writeCompressed(folder.path("f" + std::to_string(100 + i) + "z.log.gz"), test::Filter::Gzip,
                            test::numberedLines(250'000) + "timeout\n");
    }
  }
  const std::vector<SourceRecord> inOrder = scanFolderWith(folder, 1, u"timeout", false, 1'000).run.sources;
  ASSERT_EQ(inOrder.size(), 110u);
  SearchDefinition definition;
  definition.sources.push_back(folderSourceOf(folder, u"", u""));
  FolderScan scan(diskScopeRoots(definition));
  scan.searchThreads = 4;
  std::atomic<bool> stop{false};
  ScanContext context;
  setFolderScanQuery(context, u"timeout");
  context.stopFlag = &stop;
  // The first steps list the folder and admit files; the search stops before every file is merged.
  for (int i = 0; i < 3 && context.counters[Counter::files] == 0; ++i) scan.step(context);
  stop = true;
  EXPECT_EQ(scan.step(context), ScanOutcome::more);
  scan.noteUnreached(*context.ledger, u"cancelled");
  // What was merged is what one thread searches first, each searched to its end; the rest was not read.
  const auto sources = context.sourceTable->sources();
  const auto targets = context.ledger->targets();
  ASSERT_EQ(targets.size(), sources.size());
  ASSERT_LT(sources.size(), inOrder.size());
  for (std::size_t i = 0; i < sources.size(); ++i) {
    EXPECT_EQ(sources[i].path, inOrder[i].path);
    EXPECT_TRUE(targets[i].finished && targets[i].outcome == ScopeOutcome::searched) << i;
  }
  EXPECT_EQ(context.counters[Counter::files], sources.size());
  const auto entries = context.ledger->entries();
  EXPECT_EQ(sources.size() + entries.size(), inOrder.size());
  for (const ScopeEntry& e : entries) {
    EXPECT_EQ(e.outcome, ScopeOutcome::notRead);
    EXPECT_EQ(e.reason, u"the search ended before it reached this file (cancelled)");
  }
}

}  // namespace
}  // namespace qv::scan
