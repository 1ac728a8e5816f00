/*
 * Exercises the store that keeps one folder per incident, with its manifest and item files, beside
 * a journal in index.jsonl. Tests create stores through the fixture, all on the same temporary
 * folder. Only one store can have that folder open at a time, so a test ends the first store, by a
 * scope or reset(), before it edits files or opens the next. Reopening is how the tests prove what
 * really reached the disk.
 */
#include "incidents/store/IncidentStore.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/Format.h"
#include "core/json/JsonWriter.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "incidents/store/IndexLine.h"
#include "support/files/FullDisk.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// 86'400 seconds of 10'000'000 ticks each, so times count in steps of 100 ns.
constexpr std::int64_t kDay = 864'000'000'000;
// A fixed present, handed to prune() as an argument, keeps ages independent of the clock.
constexpr std::int64_t kNow = 134'000'000'000'000'000;

// Incidents made here share one trigger time unless a caller passes another, so the id decides
// their order wherever a test expects one.
AlertOccurrence incident(std::uint64_t number, IncidentState state, std::int64_t triggered = kNow) {
  AlertOccurrence occurrence;
  // Sixteen lower-case hex digits with leading zeros: 10 gives "000000000000000a". The padding
  // makes text order equal number order.
  occurrence.id = format(u"{:016x}", number);
  occurrence.alertId = u"alert";
  occurrence.alertNumber = 1;
  occurrence.alertName = format(u"Alert {}", number);
  occurrence.state = state;
  occurrence.triggered = triggered;
  occurrence.trigger.record.text = u"disk full on sda";
  occurrence.trigger.record.lines = 1;
  return occurrence;
}

// Holds the folder and the change counter that the stores of one test share. temp has to stay
// declared before folder, whose initializer uses it.
struct StoreFixture : ::testing::Test {
  test::TempFolder temp;
  std::u16string folder = temp.wide("Incidents");
  int changes = 0;

  // The callback captures the fixture and counts into changes, so a store must not outlive the
  // test that made it.
  std::unique_ptr<IncidentStore> makeStore(std::uint64_t maxCount = 1000, std::uint64_t maxBytes = 1 << 30) {
    return std::make_unique<IncidentStore>(folder, maxCount, 90, maxBytes, [this] { ++changes; });
  }
  // Reads the file from disk instead of asking a store, so it shows what the next opening will
  // find.
  std::string journal() const { return temp.read("Incidents/index.jsonl"); }
};

TEST_F(StoreFixture, OpeningRebuildsFromTheJournalAndTheFolders) {
  std::filesystem::create_directories(temp.path("Incidents"));
  // One listed incident with its folder, one deleted one, one whose folder is gone, a garbage line, and a
  // folder without a journal line whose record is readable.
  {
    auto writer = makeStore();
    ASSERT_TRUE(writer->open());
    ASSERT_TRUE(writer->writeManifest(incident(1, IncidentState::complete)));
    ASSERT_TRUE(writer->writeManifest(incident(2, IncidentState::complete)));
  }
  // The journal line of incident 2 stays while its folder goes, so opening has to notice the
  // missing folder.
  std::filesystem::remove_all(temp.path("Incidents/0000000000000002"));
  // The deletion names an id the journal never listed. Neither it nor the garbage line may keep
  // the next writer from opening.
  temp.write("Incidents/index.jsonl", journal() + deletionLineJson(u"0000000000000009") + "\ngarbage\n");
  {
    auto writer = makeStore();
    ASSERT_TRUE(writer->open());
    ASSERT_TRUE(writer->writeManifest(incident(3, IncidentState::complete)));
  }
  std::string journalWithoutThree = journal();
  // Cuts the journal just before the last line for incident 3 and leaves its folder in place. If
  // lines began differently, rfind would return npos and resize would throw.
  journalWithoutThree.resize(journalWithoutThree.rfind("{\"t\":\"occ\",\"id\":\"0000000000000003\""));
  temp.write("Incidents/index.jsonl", journalWithoutThree + "garbage\n");
  // An id has lower-case digits; this empty folder with "AB" must not be counted as an incident.
  std::filesystem::create_directories(temp.path("Incidents/00000000000000AB"));

  // Reset so that the check at the end covers this opening alone: rebuilding does not call the
  // change callback.
  changes = 0;
  auto store = makeStore();
  ASSERT_TRUE(store->open());
  EXPECT_EQ(store->count(), 2u);
  EXPECT_TRUE(store->find(u"0000000000000001"));
  EXPECT_TRUE(store->find(u"0000000000000003"));  // recovered from its record
  EXPECT_FALSE(store->find(u"0000000000000002"));
  // The bad line made the journal be rewritten: one line per incident, in id order.
  EXPECT_EQ(store->journalLines(), 2u);
  // Two line ends for two incidents show that the garbage, the deletion and the line for incident
  // 2 are gone.
  const std::string rewritten = journal();
  EXPECT_EQ(std::count(rewritten.begin(), rewritten.end(), '\n'), 2);
  EXPECT_LT(rewritten.find("0000000000000001"), rewritten.find("0000000000000003"));
  EXPECT_EQ(changes, 0);
}

TEST_F(StoreFixture, AnIncidentThatCouldNotBeWrittenLeavesNoFolder) {
  auto store = makeStore();
  ASSERT_TRUE(store->open());
  {
    // Writes fail for as long as this object lives, so the scope marks exactly which calls meet
    // the full disk.
    test::FullDisk full(0);
    ASSERT_TRUE(full.active());
    EXPECT_FALSE(store->writeManifest(incident(1, IncidentState::capturing)));
    // A payload the capture writes after a refused first manifest makes no folder either.
    EXPECT_FALSE(store->writePayload(u"0000000000000001", u"item-0.pre.jsonl", {"{\"line\":1}"}));
    EXPECT_FALSE(store->writeManifest(incident(1, IncidentState::complete)));
  }
  EXPECT_FALSE(std::filesystem::exists(temp.path("Incidents/0000000000000001")));
  EXPECT_FALSE(store->find(u"0000000000000001"));
  // A refused rewrite keeps the incident that was written.
  ASSERT_TRUE(store->writeManifest(incident(3, IncidentState::capturing)));
  {
    test::FullDisk full(0);
    EXPECT_FALSE(store->writeManifest(incident(3, IncidentState::complete)));
  }
  EXPECT_TRUE(std::filesystem::exists(temp.path("Incidents/0000000000000003/manifest.json")));

  // Folders an earlier run began without a manifest (a cut temporary, a payload written before the
  // manifest was refused) go at the next opening; one holding a file the store never writes stays.
  store.reset();
  // Three folders without a manifest: 2 holds a cut temporary, 4 an orphaned payload, 5 a foreign
  // file.
  for (const char* id : {"0000000000000002", "0000000000000004", "0000000000000005"})
    std::filesystem::create_directories(temp.path("Incidents/") + id);
  temp.write("Incidents/0000000000000002/manifest.json.2147483600-4.tmp", "{\"id\":");
  temp.write("Incidents/0000000000000004/item-0.pre.jsonl", "{\"line\":1}\n");
  temp.write("Incidents/0000000000000005/notes.txt", "the user's own\n");
  // The store lives only for this statement; opening alone does the cleaning.
  ASSERT_TRUE(makeStore()->open());
  EXPECT_FALSE(std::filesystem::exists(temp.path("Incidents/0000000000000002")));
  EXPECT_FALSE(std::filesystem::exists(temp.path("Incidents/0000000000000004")));
  EXPECT_TRUE(std::filesystem::exists(temp.path("Incidents/0000000000000005/notes.txt")));
  EXPECT_TRUE(std::filesystem::exists(temp.path("Incidents/0000000000000003/manifest.json")));
}

TEST_F(StoreFixture, ASecondRunCannotOpenTheStore) {
  auto first = makeStore();
  ASSERT_TRUE(first->open());
  auto second = makeStore();
  const Status opened = second->open();
  ASSERT_FALSE(opened);
  EXPECT_STREQ(opened.error().context, "open the incident index (another Varnek may write this history)");
  // Destroying the first store frees the index, and the object that was refused can simply try
  // again.
  first.reset();
  EXPECT_TRUE(second->open());
}

TEST_F(StoreFixture, AcknowledgementAndPinSurviveALaterSave) {
  auto store = makeStore();
  ASSERT_TRUE(store->open());
  ASSERT_TRUE(store->writeManifest(incident(1, IncidentState::capturing)));
  // The new incident counts once, in the first of four slots; acknowledging it brings all four
  // back to zero.
  EXPECT_EQ(store->countUnacknowledged(), (std::array<std::uint64_t, 4>{1, 0, 0, 0}));
  ASSERT_TRUE(store->acknowledge(u"0000000000000001", kNow + 5));
  ASSERT_TRUE(store->setPinned(u"0000000000000001", true));
  // This occurrence is built afresh and carries neither mark. The store keeps its own marks and
  // puts them into the new manifest, as a capture that finishes after the user's click requires.
  ASSERT_TRUE(store->writeManifest(incident(1, IncidentState::complete)));
  const auto summary = store->find(u"0000000000000001");
  ASSERT_TRUE(summary);
  EXPECT_TRUE(summary->acknowledged);
  EXPECT_EQ(summary->acknowledgedAt, kNow + 5);
  EXPECT_TRUE(summary->pinned);
  auto record = store->readOccurrenceManifest(u"0000000000000001");
  ASSERT_TRUE(record);
  EXPECT_TRUE(record->acknowledged && record->pinned);
  EXPECT_EQ(store->countUnacknowledged(), (std::array<std::uint64_t, 4>{}));
  EXPECT_FALSE(store->acknowledge(u"00000000000000ff", kNow));
  // Two manifests, one acknowledgement and one pin make 4; the refused acknowledgement of an
  // unknown id adds nothing.
  EXPECT_EQ(changes, 4);
}

TEST_F(StoreFixture, QueriesPageNewestFirstAndFilterByText) {
  auto store = makeStore();
  ASSERT_TRUE(store->open());
  for (std::uint64_t n = 1; n <= 10; ++n) {
    AlertOccurrence occurrence = incident(n, IncidentState::complete);
    // Incident 4 matches by its alert name and 5 by its record text, both in other letter cases
    // than the query.
    if (n == 4) occurrence.alertName = u"database DOWN";
    if (n == 5) occurrence.trigger.record.text = u"the Database went away";
    ASSERT_TRUE(store->writeManifest(occurrence));
  }
  IncidentQuery page;
  page.offset = 2;
  page.limit = 3;
  const IncidentPage result = store->summaries(page);
  // The total counts every match, not the page. Newest first the ids run a, 9, 8, 7, 6, so
  // skipping two and taking three gives 8 to 6.
  EXPECT_EQ(result.total, 10u);
  ASSERT_EQ(result.summaries.size(), 3u);
  EXPECT_EQ(result.summaries[0].id, u"0000000000000008");
  EXPECT_EQ(result.summaries[2].id, u"0000000000000006");

  IncidentQuery text;
  text.text = u"DATABASE";
  const IncidentPage found = store->summaries(text);
  ASSERT_EQ(found.total, 2u);
  EXPECT_EQ(found.summaries[0].id, u"0000000000000005");
  EXPECT_EQ(found.summaries[1].id, u"0000000000000004");
}

TEST_F(StoreFixture, RetentionSparesPinnedAndCapturingIncidents) {
  auto store = makeStore(10, 1 << 30);
  ASSERT_TRUE(store->open());
  // By age this incident and the capturing one would go first, as both lie 100 days before the
  // others.
  AlertOccurrence old = incident(1, IncidentState::complete, kNow - 100 * kDay);
  ASSERT_TRUE(store->writeManifest(old));
  ASSERT_TRUE(store->setPinned(old.id, true));
  AlertOccurrence capturing = incident(2, IncidentState::capturing, kNow - 100 * kDay);
  ASSERT_TRUE(store->writeManifest(capturing));
  // Writing past the limit of 10 removes nothing by itself; all 14 are still there when prune()
  // runs.
  for (std::uint64_t n = 3; n <= 14; ++n)
    ASSERT_TRUE(store->writeManifest(incident(n, IncidentState::complete)));
  // 14 incidents, 10 kept: the two protected ones count but stay, so the four oldest others go.
  const std::vector<std::u16string> removed = store->prune(kNow);
  EXPECT_EQ(removed, (std::vector<std::u16string>{u"0000000000000003", u"0000000000000004",
                                                  u"0000000000000005", u"0000000000000006"}));
  EXPECT_TRUE(store->find(old.id));
  EXPECT_TRUE(store->find(capturing.id));
  EXPECT_FALSE(std::filesystem::exists(temp.path("Incidents/0000000000000003")));
  EXPECT_EQ(store->count(), 10u);
}

TEST_F(StoreFixture, ItemFilesKeepToTheirNamesAndBudget) {
  auto store = makeStore();
  ASSERT_TRUE(store->open());
  const std::u16string id = u"0000000000000001";
  // Refused are a four-digit number, another extension, a path out of the folder and a missing
  // number.
  for (const char16_t* name : {u"item-1234.jsonl", u"item-1.json", u"../x.jsonl", u"item-.jsonl"})
    EXPECT_FALSE(store->writePayload(id, name, {"x"})) << utf16ToUtf8(name);
  KeptRecord longRecord;
  longRecord.text = std::u16string(200, u'a');
  KeptRecord shortRecord;
  shortRecord.text = u"b";
  // No manifest was written before, and the payload is still accepted.
  ASSERT_TRUE(store->writePayload(id, u"item-1.pre.jsonl",
                                  {recordLineJson(longRecord), "", "not json", recordLineJson(shortRecord)}));
  // The budget is 100: the record with 200 letters cannot fit, the one with a single letter does.
  auto read = store->readPayloadRecords(id, u"item-1.pre.jsonl", 0, 10, 100);
  ASSERT_TRUE(read);
  // The blank line is not counted. The line that is not JSON counts here and as unreadable, the
  // long one only here.
  EXPECT_EQ(read->nonEmptyLines, 3u);
  EXPECT_EQ(read->unreadable, 1u);
  ASSERT_EQ(read->lines.size(), 1u);  // the long line is over the budget and passed over
  EXPECT_EQ(std::get<KeptRecord>(read->lines[0].content).text, u"b");
}

TEST_F(StoreFixture, RemovingAndClearingKeepTheJournalInStep) {
  auto store = makeStore();
  ASSERT_TRUE(store->open());
  ASSERT_TRUE(store->writeManifest(incident(1, IncidentState::complete)));
  ASSERT_TRUE(store->writeManifest(incident(2, IncidentState::failed)));
  ASSERT_TRUE(store->writeManifest(incident(3, IncidentState::capturing)));
  ASSERT_TRUE(store->setPinned(u"0000000000000002", true));
  ASSERT_TRUE(store->remove(u"0000000000000001"));
  // With true the pinned incident 2 is spared; with false it goes, since a failed capture counts
  // as finished. Incident 3 is still capturing and survives both calls.
  EXPECT_EQ(store->clearFinished(true), 0u);
  EXPECT_EQ(store->clearFinished(false), 1u);
  EXPECT_EQ(store->count(), 1u);
  // Reopening shows that the removals reached the journal and the folders, not just memory.
  store.reset();
  auto reopened = makeStore();
  ASSERT_TRUE(reopened->open());
  EXPECT_EQ(reopened->count(), 1u);
  EXPECT_TRUE(reopened->find(u"0000000000000003"));
  EXPECT_EQ(reopened->unfinished().size(), 1u);
}

}  // namespace
}  // namespace qv
