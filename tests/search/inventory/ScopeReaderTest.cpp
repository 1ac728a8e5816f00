#include "search/inventory/ScopeReader.h"

#include <gtest/gtest.h>

#include <memory>

#include "search/ledger/ScopeLedger.h"
#include "search/scan/Storage.h"

namespace qv {
namespace {

// A session of four sources (a plain file, an event log, a zip entry, a gzip log) whose ledger holds
// their targets in every state, two extra entries and, when asked, entries beyond its cap.
struct InventorySession {
  std::shared_ptr<Storage> storage = std::make_shared<Storage>();
  std::shared_ptr<ScopeLedger> ledger = std::make_shared<ScopeLedger>();

  explicit InventorySession(ScopeKind kind = ScopeKind::plain) {
    ledger->setScopeKind(kind);
    SourceRecord file;
    file.displayName = u"app.log";
    file.path = u"/var/log/app.log";
    file.formatId = u"builtin:text";
    file.identity.fileId[0] = 7;
    file.size = 1'000;
    file.sourcesMask = 1;
    storage->addSource(file);

    SourceRecord events;
    events.event = true;
    events.displayName = u"System";
    events.path = u"eventlog://local/System";
    events.sourcesMask = 2;
    storage->addSource(events);

    SourceRecord zipped;
    zipped.displayName = u"bundle.zip :: api/api.log";
    zipped.path = u"/logs/bundle.zip";
    zipped.archivePath = u"/logs/bundle.zip";
    zipped.entryName = u"api/api.log";
    zipped.archiveKind = ArchiveKind::Zip;
    storage->addSource(zipped);

    SourceRecord gzipped;
    gzipped.displayName = u"app.log.2.gz";
    gzipped.path = u"/logs/app.log.2.gz";
    gzipped.archivePath = u"/logs/app.log.2.gz";
    gzipped.archiveKind = ArchiveKind::Gzip;
    storage->addSource(gzipped);

    for (std::int32_t i = 0; i < 4; ++i) ledger->markInScope(i);
    ledger->markStarted(0);
    ledger->addMatches(0, 12);
    ledger->finishTarget(0, true, u"");
    ledger->setFileHistoryInfo(0, u"app.log", 3, u"app", true);
    ledger->markStarted(1);
    ledger->addMatches(1, 2);
    ledger->finishTarget(1, false, u"System: the tab has 1 gap in its events");
    ledger->markStarted(2);  // started, never finished
    // 3 never started

    ScopeEntry skipped = makeScopeEntry(u"/logs/big.bin", ScopeOutcome::skipped, u"binary", 1);
    ledger->add(skipped);
    ledger->add(makeScopeEntry(u"/logs/old.tar.gz", ScopeOutcome::excluded, u"archives off", 1));
  }

  std::shared_ptr<ScopeReader> reader(std::vector<std::int32_t> listed,
                                      std::unordered_map<std::int32_t, std::uint64_t> hits = {},
                                      bool exact = true, bool completed = true) const {
    return makeScopeReader(storage, ledger, std::move(listed), std::move(hits), exact, completed,
                           u"stopped after 5 s");
  }
};

TEST(ScopeReaderTest, APlainSearchListsItsTargetsFromTheLedgerThenItsExtraEntries) {
  const InventorySession session;
  const auto reader = session.reader({0, 1, 2, 3});
  EXPECT_EQ(reader->coverage(), u"complete");
  ASSERT_EQ(reader->size(), 6u);
  const std::vector<InventoryEntry> page = reader->read(0, 100);
  ASSERT_EQ(page.size(), 6u);

  struct Expected {
    std::int32_t source;
    ScopeEntryKind kind;
    ScopeOutcome outcome;
    std::u16string_view path, entry, storage, archiveFormat;
    std::uint64_t matches;
  };
  const Expected expected[] = {
      {0, ScopeEntryKind::file, ScopeOutcome::searched, u"/var/log/app.log", u"", u"plainFile", u"", 12},
      {1, ScopeEntryKind::eventLog, ScopeOutcome::incomplete, u"eventlog://local/System", u"", u"", u"", 2},
      {2, ScopeEntryKind::archiveEntry, ScopeOutcome::incomplete, u"/logs/bundle.zip", u"api/api.log",
       u"zipEntry", u"zip", 0},
      {3, ScopeEntryKind::compressed, ScopeOutcome::notRead, u"/logs/app.log.2.gz", u"", u"gzipStream",
       u"gzip", 0},
      {-1, ScopeEntryKind::file, ScopeOutcome::skipped, u"/logs/big.bin", u"", u"plainFile", u"", 0},
      {-1, ScopeEntryKind::archive, ScopeOutcome::excluded, u"/logs/old.tar.gz", u"", u"", u"tar.gz", 0},
  };
  for (std::size_t i = 0; i < page.size(); ++i) {
    const ScopeEntry& e = page[i].entry;
    const Expected& x = expected[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(page[i].source, x.source);
    EXPECT_EQ(e.kind, x.kind);
    EXPECT_EQ(e.outcome, x.outcome);
    EXPECT_EQ(e.path, x.path);
    EXPECT_EQ(e.entry, x.entry);
    EXPECT_EQ(e.storage, x.storage);
    EXPECT_EQ(e.archiveFormat, x.archiveFormat);
    EXPECT_EQ(e.matches, x.matches);
  }
  const ScopeEntry& file = page[0].entry;
  EXPECT_EQ(file.name, u"app.log");
  EXPECT_EQ(file.formatId, u"builtin:text");
  EXPECT_EQ(file.fileId.fileId[0], 7);
  EXPECT_EQ(file.searchedBytes, 1'000u);
  EXPECT_EQ(file.scopes, 1u);
  EXPECT_TRUE(file.matchesExact);
  EXPECT_EQ(file.series, u"app.log");
  EXPECT_EQ(file.generation, 3u);
  EXPECT_EQ(file.rotationKey, u"app");
  EXPECT_TRUE(file.current);
  EXPECT_EQ(page[1].entry.reason, u"System: the tab has 1 gap in its events");
  EXPECT_EQ(page[4].entry.reason, u"binary");
}

TEST(ScopeReaderTest, PagesAreCutAtTheSizeAndEmptyBeyondIt) {
  const InventorySession session;
  const auto reader = session.reader({0, 1, 2, 3});
  struct Case {
    std::uint64_t first, count;
    std::vector<std::int32_t> sources;
  };
  const Case cases[] = {
      {0, 2, {0, 1}}, {3, 2, {3, -1}}, {5, 10, {-1}}, {6, 1, {}}, {100, 5, {}}, {2, 0, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::int32_t> sources;
    for (const InventoryEntry& e : reader->read(c.first, c.count)) sources.push_back(e.source);
    EXPECT_EQ(sources, c.sources) << c.first << "+" << c.count;
  }
  // The second extra entry, on its own page.
  EXPECT_EQ(reader->read(5, 1).front().entry.path, u"/logs/old.tar.gz");
}

TEST(ScopeReaderTest, ASearchToldByItsHitsTakesCountsFromTheHitsAndOutcomeFromTheSession) {
  struct Case {
    ScopeKind kind;
    bool exact, completed;
    ScopeOutcome outcome;
    std::u16string_view reason;
  };
  const Case cases[] = {
      {ScopeKind::sequenceOrFileName, true, true, ScopeOutcome::searched, u""},
      {ScopeKind::withinResults, false, false, ScopeOutcome::incomplete, u"stopped after 5 s"},
  };
  for (const Case& c : cases) {
    const InventorySession session(c.kind);
    // Sources 1 and 3 hold hits; the ledger's own counts do not matter here.
    const auto reader = session.reader({1, 3}, {{1, 40}, {3, 5}}, c.exact, c.completed);
    EXPECT_EQ(reader->coverage(), u"results");
    const std::vector<InventoryEntry> page = reader->read(0, 2);
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].source, 1);
    EXPECT_EQ(page[0].entry.kind, ScopeEntryKind::eventLog);
    EXPECT_EQ(page[0].entry.matches, 40u);
    EXPECT_EQ(page[1].entry.matches, 5u);
    for (const InventoryEntry& e : page) {
      EXPECT_EQ(e.entry.matchesExact, c.exact);
      EXPECT_EQ(e.entry.outcome, c.outcome);
      EXPECT_EQ(e.entry.reason, c.reason);
    }
  }
}

TEST(ScopeReaderTest, EntriesTheLedgerDroppedAreCountedAndNeverRead) {
  const InventorySession session;
  for (std::size_t i = session.ledger->entryCount(); i < ScopeLedger::kMaxEntries + 3; ++i)
    session.ledger->add(makeScopeEntry(u"/logs/x.log", ScopeOutcome::skipped, u"", 1));
  const auto reader = session.reader({0});
  EXPECT_EQ(reader->dropped(), 3u);
  EXPECT_EQ(reader->size(), 1u + ScopeLedger::kMaxEntries);
  EXPECT_EQ(reader->read(reader->size() - 1, 10).size(), 1u);
  EXPECT_TRUE(reader->read(reader->size(), 10).empty());
}

TEST(ScopeReaderTest, ATargetWithoutARecordOrLedgerEntryIsAnUnreadDefault) {
  const InventorySession session;
  const auto reader = session.reader({9});
  const InventoryEntry e = reader->read(0, 1).front();
  EXPECT_EQ(e.source, 9);
  EXPECT_EQ(e.entry.kind, ScopeEntryKind::file);
  EXPECT_EQ(e.entry.outcome, ScopeOutcome::notRead);
  EXPECT_TRUE(e.entry.name.empty());
}

}  // namespace
}  // namespace qv
