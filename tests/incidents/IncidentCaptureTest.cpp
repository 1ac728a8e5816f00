// Captures run through the incident service without an executor, stepped with chosen times, on real
// files that the tests append to, truncate and rotate.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <tuple>

#include "alerts/metrics/MetricConditionResult.h"
#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "documents/index/KeptBytesSource.h"
#include "formats/probe/SourceProbe.h"
#include "formats/record/MultiLineRecord.h"
#include "incidents/capture/MetricHistoryAccess.h"
#include "incidents/report/IncidentReport.h"
#include "incidents/service/IncidentService.h"
#include "incidents/store/IncidentStore.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// Times in these tests count units of 100 ns, ten million to the second, so `2 * kSecond` is 2 s
// and `86'400 * kSecond` is a day.
constexpr std::int64_t kSecond = 10'000'000;
// Start of the tests' own clock. Expectations are written relative to it, such as `kT + 301 *
// kSecond` for just past a five-minute wait, so none depends on the machine's time.
constexpr std::int64_t kT = 134'000'000'000'000'000;

// Drives one service over a real store and a real log by hand. A test writes the log, takes an
// event and a capture file from it, passes both to `onAlert`, then alternates changes to the log
// or to `now` with `runNow`, and at last reads the manifest and payload back through `store`.
// Nothing is captured between those calls, so the order of the steps in a test is exactly the
// order the capture sees.
struct CaptureFixture : ::testing::Test {
  // Declared first because the initialisers of `logPath` and `store` use it. Members are destroyed
  // in reverse, so the service goes first, then the store, and the folder they work in last.
  test::TempFolder temp;
  std::string logPath = temp.path("app.log");
  // Shared with the service instead of owned by it: tests replace or reset the service and still
  // find their incidents here.
  std::shared_ptr<IncidentStore> store =
      std::make_shared<IncidentStore>(temp.wide("Incidents"), 1000, 90, 1 << 30, nullptr);
  std::int64_t now = kT;
  std::unique_ptr<IncidentService> service;

  void SetUp() override {
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a store that did
    // not open.
    ASSERT_TRUE(store->open());
    service = makeService();
  }

  // Builds a service on the fixture's store. Tests call it again to change the environment or to
  // act out a restart; assigning the result to `service` ends the previous one.
  std::unique_ptr<IncidentService> makeService(std::uint8_t preview = 0,
                                               std::function<void(CaptureEnvironment&)> more = {}) {
    CaptureEnvironment environment;
    environment.store = store;
    environment.previewMode = preview;
    // Runs last, so a test can override what was set above. The check is needed because calling an
    // empty std::function throws.
    if (more) more(environment);
    // The clock reads the member `now` at the time of the call, so a test moves time by assigning
    // to `now`, without building a new service.
    return std::make_unique<IncidentService>(
        environment, nullptr, [this] { return now; }, nullptr);
  }

  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the test's next step. Binary mode keeps "\n" one byte, which the offsets computed from string
  // lengths rely on.
  void append(std::string_view text) { std::ofstream(logPath, std::ios::binary | std::ios::app) << text; }

  // Describes the log as it is on disk at the moment of the call: identity, encoding and format
  // come from opening and probing it now. Whether a test calls this before or after it changes the
  // file is therefore part of what it tests.
  CaptureFile captureFile() {
    auto source = FileSource::open(utf8ToUtf16(logPath));
    EXPECT_TRUE(source);
    auto probe = probeSource(**source, utf8ToUtf16(logPath), ProbeOptions{});
    EXPECT_TRUE(probe);
    CaptureFile file;
    file.path = utf8ToUtf16(logPath);
    file.name = u"app.log";
    file.identity = *(*source)->identity();
    // Has to agree with `fileGeneration` in `eventAt`, so that the event and the file speak of the
    // same content.
    file.generation = 1;
    file.encoding = probe->encoding;
    file.format = probe->context;
    file.encodingName = u"UTF-8";
    return file;
  }

  // Makes the event an alert would raise for the first place `match` occurs in the log, so the
  // text must be in the file when this is called. In "a\nerror: disk full\n", "disk full" gives
  // offset 9 (2 bytes for the first line, 7 for "error: ") and length 9. Offsets are bytes from
  // the start of the file.
  AlertEvent eventAt(std::string_view match, std::uint64_t count = 1) {
    const std::string content = temp.read("app.log");
    AlertEvent event;
    // The same rule number that `alert` gives its definition; the two have to match.
    event.rule = 7;
    event.ruleName = u"Disk full";
    event.file = u"app.log";
    event.count = count;
    event.location.offset = content.find(match);
    event.location.length = static_cast<std::uint32_t>(match.size());
    event.location.time = now;
    event.location.fileGeneration = 1;
    // Taken from the file on disk now, so an event made before the log is replaced keeps the
    // identity of the old file.
    event.location.fileIdentity = captureFile().identity;
    return event;
  }

  // An alert on the log with one capture item that asks for `before` records ahead of the trigger
  // and `after` behind it. Tests look at that item as `items[0]`.
  AlertDefinition alert(std::uint32_t before, std::uint32_t after) {
    AlertDefinition definition = test::diskFullAlert(7, utf8ToUtf16(logPath));
    CaptureItem item;
    item.recordsBefore = before;
    item.recordsAfter = after;
    definition.capture.push_back(item);
    return definition;
  }

  // Steps every due capture until none is due at the current time.
  void runNow() {
    // A fixed number of passes instead of a loop until nothing is left, so a capture that keeps
    // coming due cannot hang the test. Work that needs more than 20 passes at one time would stay
    // unfinished.
    for (int i = 0; i < 20; ++i) service->runDue(now);
  }

  // Returns the records of a payload in payload order and drops other kinds of line, such as the
  // one that announces a new generation; tests that care about those read the lines themselves. A
  // failed read fails the test and gives an empty list.
  std::vector<KeptRecord> keptRecords(const std::u16string& id, const std::u16string& payload) {
    auto lines = store->readPayloadRecords(id, payload, 0, 1000, 1 << 20);
    EXPECT_TRUE(lines);
    std::vector<KeptRecord> records;
    if (lines)
      for (const PayloadLine& line : lines->lines)
        if (const auto* record = std::get_if<KeptRecord>(&line.content)) records.push_back(*record);
    return records;
  }
};

TEST_F(CaptureFixture, KeepsTheRecordsBeforeAndAfterTheTrigger) {
  temp.write("app.log", "one\ntwo\nthree\nerror: disk full on sda\n");
  bool started = false;
  // The 5 is expected back as the occurrence's `historyRecord` below.
  const std::u16string id = service->onAlert(alert(10, 2), eventAt("disk full"), captureFile(), 5, &started);
  ASSERT_TRUE(started);
  runNow();
  auto summary = store->find(id);
  ASSERT_TRUE(summary);
  // The three earlier records and the trigger are there, but two later records were asked for and
  // none has been written, so the incident has to stay open.
  EXPECT_EQ(summary->state, IncidentState::capturing);

  // One record more than the item asks for: "after three" must not appear in the payload.
  append("after one\nafter two\nafter three\n");
  // Without moving the clock, the next look at the file need not be due yet, and the appended
  // lines could go unread.
  now += 2 * kSecond;
  runNow();
  auto occurrence = store->readOccurrenceManifest(id);
  ASSERT_TRUE(occurrence);
  EXPECT_EQ(occurrence->state, IncidentState::complete);
  EXPECT_EQ(occurrence->historyRecord, 5u);
  EXPECT_EQ(occurrence->trigger.record.text, u"error: disk full on sda");
  ASSERT_EQ(occurrence->trigger.record.match.size(), 1u);
  // Positions count from the start of the record, with the end exclusive: "error: " takes 0 to 6
  // and "disk full" 7 to 15, hence 7 and 16.
  EXPECT_EQ(occurrence->trigger.record.match[0], (MatchRange{7, 16}));
  const OccurrenceItem& item = occurrence->items.at(0);
  EXPECT_EQ(item.state, ItemState::complete);
  EXPECT_EQ(item.payload, u"item-1.jsonl");
  // Ten records were asked for and three exist. Reaching the start of the file is a note, not a
  // shortfall, so the item is still complete.
  EXPECT_EQ(item.notes, std::vector<std::u16string>{u"the file starts 3 records before the trigger"});
  const std::vector<KeptRecord> records = keptRecords(id, item.payload);
  // Pairs each record's place relative to the trigger with its text: 0 is the trigger, negative
  // numbers lie before it and positive ones after.
  std::vector<std::pair<std::int32_t, std::u16string>> placed;
  for (const KeptRecord& record : records) placed.emplace_back(record.rel, record.text);
  EXPECT_EQ(placed, (std::vector<std::pair<std::int32_t, std::u16string>>{{-3, u"one"},
                                                                          {-2, u"two"},
                                                                          {-1, u"three"},
                                                                          {0, u"error: disk full on sda"},
                                                                          {1, u"after one"},
                                                                          {2, u"after two"}}));
  // The file that held the earlier records while the capture waited is gone once the payload is
  // finished. The shutdown test below checks that it exists during the wait.
  EXPECT_FALSE(std::filesystem::exists(temp.path("Incidents/" + utf16ToUtf8(id) + "/item-1.pre.jsonl")));
}

// A record before or after the trigger that is longer than the framing's 2,000 lines is kept as pieces,
// each once and none overlapping, and the records beyond it come next. Back from the trigger the pieces
// are framed back from their ends, after it forward from their starts.
TEST_F(CaptureFixture, ALongRecordBeforeOrAfterTheTriggerIsKeptPieceByPiece) {
  const std::string head = "2026-03-01T08:00:01Z WARN long trace\n";
  const std::string frame = "\tat frame\n";
  std::string trace = head;
  // With the head line this makes 2,101 lines, 101 more than one piece may hold, so the record
  // falls into two pieces.
  for (int i = 0; i < 2'100; ++i) trace += frame;
  const std::string first = "2026-03-01T08:00:00Z INFO first\n";
  // Probed before the trace is written, as the tab that raised the alert would have found it.
  temp.write("app.log", first);
  const CaptureFile file = captureFile();
  append(trace + "2026-03-01T08:00:02Z ERROR disk full\n");
  const std::u16string id = service->onAlert(alert(3, 3), eventAt("disk full"), file, 0, nullptr);
  runNow();
  // The file's size before the append is the offset where the next record will begin.
  const std::uint64_t laterStart = temp.read("app.log").size();
  // The two pieces of the trace and "after one" use up the three records asked for, so "after two"
  // must stay out.
  append(trace + "2026-03-01T08:00:03Z INFO after one\n2026-03-01T08:00:04Z INFO after two\n");
  now += 2 * kSecond;
  runNow();
  auto occurrence = store->readOccurrenceManifest(id);
  ASSERT_TRUE(occurrence);
  ASSERT_FALSE(occurrence->items.empty());
  EXPECT_EQ(occurrence->items[0].state, ItemState::complete);
  using Kept = std::tuple<std::int32_t, std::uint64_t, std::uint32_t>;  // rel, start, lines
  std::vector<Kept> kept;
  // The trigger itself, at 0, is left out, as the test is about its neighbours.
  for (const KeptRecord& record : keptRecords(id, occurrence->items[0].payload))
    if (record.rel != 0) kept.emplace_back(record.rel, record.start, record.lines);
  // Sorted by place, so the comparison does not depend on the order of the lines in the payload.
  std::sort(kept.begin(), kept.end());
  const std::uint64_t earlierStart = first.size();
  // Back from the trigger, the nearer piece is the last 2,000 lines, all frames, and the farther
  // one the head with the 100 frames left, 101 lines. Forward, the first piece is the head with
  // 1,999 frames and the second the remaining 101 frames. Each expected start is therefore the
  // trace's start plus the bytes of the lines ahead of the piece.
  EXPECT_EQ(kept, (std::vector<Kept>{{-3, 0, 1},
                                     {-2, earlierStart, 101},
                                     {-1, earlierStart + head.size() + 100 * frame.size(), 2'000},
                                     {1, laterStart, 2'000},
                                     {2, laterStart + head.size() + 1'999 * frame.size(), 101},
                                     {3, laterStart + trace.size(), 1}}));
}

// Back from a trigger just after a record over 4 MiB, each record kept before it is one piece framed back
// from the piece after it: the last piece as many lines as 4 MiB holds, then the record's head with the
// rest, then the record before. The pieces' text is longer than a payload line the store reads back, so
// the payload's own lines are read.
TEST_F(CaptureFixture, ARecordOverFourMegabytesBeforeTheTriggerIsCountedPieceByPiece) {
  const std::string head = "2026-03-01T08:00:01Z WARN long trace\n";
  // 4 + 3,000 + 1 = 3,005 bytes. The 1,500 frames come to 4,507,500 bytes, past 4 MiB, but fewer
  // than 2,000 lines, so it is the byte limit that splits the record and not the line limit.
  const std::string frame = "\tat " + std::string(3'000, 'x') + "\n";
  std::string trace = head;
  for (int i = 0; i < 1'500; ++i) trace += frame;
  const std::string first = "2026-03-01T08:00:00Z INFO first\n";
  temp.write("app.log", first);
  const CaptureFile file = captureFile();
  append(trace + "2026-03-01T08:00:02Z ERROR disk full\n");
  const std::u16string id = service->onAlert(alert(3, 0), eventAt("disk full"), file, 0, nullptr);
  runNow();
  auto occurrence = store->readOccurrenceManifest(id);
  ASSERT_TRUE(occurrence);
  ASSERT_FALSE(occurrence->items.empty());
  auto payload = store->readPayload(id, occurrence->items[0].payload);
  ASSERT_TRUE(payload);
  // A view into `payload`, which has to stay alive while the loop below searches it.
  const std::string_view text(reinterpret_cast<const char*>(payload->data()), payload->size());
  std::vector<std::pair<std::int64_t, std::uint64_t>> kept;  // rel, start
  // The key is 14 characters long, hence `at + 14` for the number after it; "start" with its
  // quotes and colon is 8. Stepping `at` by one past each hit keeps the search from finding the
  // same place again.
  for (std::size_t at = 0; (at = text.find("{\"rec\":{\"rel\":", at)) != std::string_view::npos; ++at) {
    const std::size_t start = text.find("\"start\":", at);
    ASSERT_NE(start, std::string_view::npos);
    // The number conversions stop at the first character that is not a digit, so a slice of 24
    // characters is enough for any 64-bit value and may run on into the next field.
    kept.emplace_back(std::stoll(std::string(text.substr(at + 14, 24))),
                      std::stoull(std::string(text.substr(start + 8, 24))));
  }
  // The division drops the remainder, so this steps back by whole frames: 4,194,304 / 3,005 gives
  // 1,395 frames, or 4,191,975 bytes, from the end of the trace. The other 105 frames stay with
  // the head in the piece before.
  const std::uint64_t lastPiece = first.size() + trace.size() - kMaxRecordBytes / frame.size() * frame.size();
  EXPECT_EQ(kept, (std::vector<std::pair<std::int64_t, std::uint64_t>>{
                      {-3, 0}, {-2, first.size()}, {-1, lastPiece}, {0, first.size() + trace.size()}}));
  // Every line reads back: a piece's text is cut where its line would pass what a line may hold.
  auto records = store->readPayloadRecords(id, occurrence->items[0].payload, 0, 100, 64u << 20);
  ASSERT_TRUE(records);
  EXPECT_EQ(records->unreadable, 0u);
  // The record before the trace, its two pieces and the trigger.
  ASSERT_EQ(records->lines.size(), 4u);
  for (const PayloadLine& line : records->lines) {
    const auto* record = std::get_if<KeptRecord>(&line.content);
    ASSERT_NE(record, nullptr);
    EXPECT_LT(record->text.size(), kPayloadLineCharacters);
    // The two pieces of the long record are cut, while the short records at -3 and 0 must keep
    // their whole text. The streamed number names the record if this fails.
    EXPECT_EQ(record->cut, record->rel == -2 || record->rel == -1) << record->rel;
  }
}

TEST_F(CaptureFixture, TooFewRecordsAfterByTheDeadlineMakeItPartial) {
  temp.write("app.log", "a\nerror: disk full\n");
  const std::u16string id = service->onAlert(alert(1, 10), eventAt("disk full"), captureFile(), 0, nullptr);
  runNow();
  append("b\nc\nd\ne\n");
  now += 2 * kSecond;
  runNow();
  // One second past the five minutes the capture waits for later records. It is set from `kT`, the
  // time of the trigger, and not from the last step.
  now = kT + 301 * kSecond;
  runNow();
  auto occurrence = store->readOccurrenceManifest(id);
  ASSERT_TRUE(occurrence);
  EXPECT_EQ(occurrence->state, IncidentState::partial);
  // What did arrive is still worth keeping, so a shortfall ends as partial and the reason gives
  // both counts: b, c, d and e against the ten asked for.
  EXPECT_EQ(occurrence->items[0].state, ItemState::partial);
  EXPECT_EQ(occurrence->items[0].reason, u"4 of 10 records after the trigger arrived within 5 min");
}

TEST_F(CaptureFixture, FollowsATruncatedFileWithANewGeneration) {
  temp.write("app.log", "a\nerror: disk full\n");
  const std::u16string id = service->onAlert(alert(0, 2), eventAt("disk full"), captureFile(), 0, nullptr);
  runNow();
  append("b\n");
  now += 2 * kSecond;
  runNow();
  // The log shrinks from 21 bytes, all read by now, to 4. The capture has to take up the new
  // content from its start instead of waiting for the file to grow past the old position.
  temp.write("app.log", "new\n");
  now += 2 * kSecond;
  runNow();
  auto occurrence = store->readOccurrenceManifest(id);
  ASSERT_TRUE(occurrence);
  EXPECT_EQ(occurrence->items[0].state, ItemState::complete);
  // The item's source names the generation the capture ended in, not the one that held the
  // trigger.
  EXPECT_EQ(occurrence->items[0].source.generation, 2u);
  auto lines = store->readPayloadRecords(id, occurrence->items[0].payload, 0, 100, 1 << 20);
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->lines.size(), 4u);  // trigger, b, the generation line, new
  const auto& generation = std::get<GenerationLine>(lines->lines[2].content);
  EXPECT_EQ(generation.generation, 2u);
  EXPECT_EQ(generation.note, u"the file was truncated - its new content follows");
  EXPECT_EQ(std::get<KeptRecord>(lines->lines[3].content).text, u"new");
  // A record carries the generation it came from, because offsets start again at 0 in the new
  // content and mean nothing without it.
  EXPECT_EQ(std::get<KeptRecord>(lines->lines[3].content).gen, 2u);
}

// A dated series: the records before the trigger go on in the file the series switched from, and those
// after it in the file it switched to.
TEST_F(CaptureFixture, ADatedSeriesIsFollowedIntoItsPreviousAndNextFiles) {
  const std::u16string previous = temp.wide("app-2026-12-16.log");
  const std::u16string next = temp.wide("app-2026-12-18.log");
  // The environment's callbacks read this by reference: the series has no next file until the test
  // sets it, after "b" has been read from the old one.
  bool switched = false;
  service = makeService(0, [&](CaptureEnvironment& environment) {
    // Answers for the alert's own log and for no other path, so the walk back ends after one
    // earlier file.
    environment.previousFileOfSeries = [&](std::u16string_view path) -> std::optional<std::u16string> {
      if (path == utf8ToUtf16(logPath)) return previous;
      return std::nullopt;
    };
    environment.currentFileOfSeries = [&](std::u16string_view path) -> std::optional<std::u16string> {
      if (switched && path == utf8ToUtf16(logPath)) return next;
      return std::nullopt;
    };
  });
  temp.write("app-2026-12-16.log", "p1\np2\n");
  temp.write("app.log", "a\nerror: disk full\n");
  // Three records before are "a", "p2" and "p1", which takes two files. Two after are "b" and
  // "n1", which leaves "n2" out.
  const std::u16string id = service->onAlert(alert(3, 2), eventAt("disk full"), captureFile(), 0, nullptr);
  runNow();
  append("b\n");
  now += 2 * kSecond;
  runNow();
  // Written before `switched` is set, so the next file exists by the time the environment names
  // it.
  temp.write("app-2026-12-18.log", "n1\nn2\n");
  switched = true;
  now += 2 * kSecond;
  runNow();

  auto occurrence = store->readOccurrenceManifest(id);
  ASSERT_TRUE(occurrence);
  const OccurrenceItem& item = occurrence->items.at(0);
  EXPECT_EQ(item.state, ItemState::complete);
  ASSERT_EQ(item.notes.size(), 2u);
  EXPECT_EQ(
      item.notes[0],
      u"generation 0: before the trigger: the previous file of the series, app-2026-12-16.log (2 records)");
  // The note is searched for this part, as more text comes ahead of it.
  EXPECT_NE(item.notes[1].find(u": the series continued in app-2026-12-18.log"), std::u16string::npos)
      << utf16ToUtf8(item.notes[1]);
  auto lines = store->readPayloadRecords(id, item.payload, 0, 100, 1 << 20);
  ASSERT_TRUE(lines);
  std::vector<std::u16string> seen;
  // Flattens both kinds of line into text, to check that a generation's line stands directly
  // before its records.
  for (const PayloadLine& line : lines->lines) {
    if (const auto* record = std::get_if<KeptRecord>(&line.content))
      seen.push_back(format(u"{} {} {}", record->gen, record->rel, record->text));
    else if (const auto* generation = std::get_if<GenerationLine>(&line.content))
      seen.push_back(format(u"gen {} {}", generation->generation, generation->path));
  }
  // The earlier file is generation 0, the log itself 1 and the next file 2. Generation 1 has no
  // line of its own, and the places relative to the trigger run on without a break from -3 to 2
  // across the files.
  const std::vector<std::u16string> expected = {
      u"gen 0 " + previous,    u"0 -3 p1", u"0 -2 p2",       u"1 -1 a",
      u"1 0 error: disk full", u"1 1 b",   u"gen 2 " + next, u"2 2 n1"};
  EXPECT_EQ(seen, expected);
}

TEST_F(CaptureFixture, FiringsJoinWithinTheCooldownOfTheSameVersion) {
  temp.write("app.log", "error: disk full\n");
  AlertDefinition definition = alert(1, 0);
  // 60 s, so the second firing, 30 s after the first, falls inside.
  definition.cooldownMs = 60'000;
  bool started = false;
  const std::u16string first =
      service->onAlert(definition, eventAt("disk full", 2), captureFile(), 0, &started);
  EXPECT_TRUE(started);
  now += 30 * kSecond;
  // Cleared because the first firing set it; otherwise the check after the next call would see the
  // old value.
  started = false;
  EXPECT_EQ(service->onAlert(definition, eventAt("disk full", 0), captureFile(), 0, &started), first);
  EXPECT_FALSE(started);
  runNow();
  auto occurrence = store->readOccurrenceManifest(first);
  ASSERT_TRUE(occurrence);
  EXPECT_EQ(occurrence->matchCount, 3u);  // 2 and a count of 0 taken as 1
  // Joining moves the time of the last match on to the second firing, though the incident was
  // started by the first.
  EXPECT_EQ(occurrence->lastMatch, now);

  // A record the alert could not test joins too, and the incident says which, once written again.
  AlertEvent untested = eventAt("disk full", 1);
  untested.location.untested = true;
  untested.location.text = u"1 record too large to test: line 3, 5.0 MiB";
  // The incident was already run and written by now, so this also shows that a firing can still
  // join it and have its manifest brought up to date.
  EXPECT_EQ(service->onAlert(definition, untested, captureFile(), 0, nullptr), first);
  runNow();
  occurrence = store->readOccurrenceManifest(first);
  ASSERT_TRUE(occurrence);
  EXPECT_EQ(occurrence->matchCount, 4u);
  // Compared by ending, since the diagnostic line has text in front of this part.
  EXPECT_TRUE(std::any_of(occurrence->diagnostics.begin(), occurrence->diagnostics.end(),
                          [](const std::u16string& line) {
                            return line.ends_with(u"untested: 1 record too large to test: line 3, 5.0 MiB");
                          }))
      << utf16ToUtf8(occurrence->diagnostics.empty() ? u"" : occurrence->diagnostics.back());

  // An edited alert, or a cooldown of 0, starts a new incident.
  definition.version = 2;
  // Still inside the cooldown of the first incident, so the changed version alone is what
  // separates them.
  const std::u16string second = service->onAlert(definition, eventAt("disk full"), captureFile(), 0, nullptr);
  EXPECT_NE(second, first);
  // Ids compare as text in the order the incidents were started.
  EXPECT_GT(second, first);
  definition.cooldownMs = 0;
  // The clock has not moved since `second` was started, so two incidents of the same rule at the
  // same time still have to get different ids.
  EXPECT_NE(service->onAlert(definition, eventAt("disk full"), captureFile(), 0, nullptr), second);
}

TEST_F(CaptureFixture, ACaptureStoppedByShutdownResumesFromItsPreFile) {
  temp.write("app.log", "x\ny\nerror: disk full\n");
  const std::u16string id = service->onAlert(alert(2, 1), eventAt("disk full"), captureFile(), 0, nullptr);
  runNow();
  // The records before the trigger are on disk already while the capture waits for the one after
  // it. This is what a later service can go on from.
  ASSERT_TRUE(std::filesystem::exists(temp.path("Incidents/" + utf16ToUtf8(id) + "/item-1.pre.jsonl")));
  service.reset();  // the window closed; the incident stays Capturing on disk

  service = makeService();
  std::vector<OccurrenceSummary> resumed;
  // The new service knows the incident solely from the shared store, and returns how many captures
  // it took up again.
  EXPECT_EQ(service->resumeUnfinished(&resumed), 1u);
  append("z\n");
  runNow();
  now += 2 * kSecond;
  runNow();
  auto occurrence = store->readOccurrenceManifest(id);
  ASSERT_TRUE(occurrence);
  EXPECT_EQ(occurrence->state, IncidentState::complete);
  std::vector<std::u16string> texts;
  for (const KeptRecord& record : keptRecords(id, occurrence->items[0].payload)) texts.push_back(record.text);
  // Each record once: what was kept before the stop is neither lost nor read a second time.
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"x", u"y", u"error: disk full", u"z"}));
  EXPECT_FALSE(std::filesystem::exists(temp.path("Incidents/" + utf16ToUtf8(id) + "/item-1.pre.jsonl")));
  EXPECT_NE(std::find_if(occurrence->diagnostics.begin(), occurrence->diagnostics.end(),
                         [](const std::u16string& line) {
                           return line.ends_with(u"capture resumed after Varnek restarted");
                         }),
            occurrence->diagnostics.end());
}

TEST_F(CaptureFixture, AnUnfinishedIncidentWhoseRecordIsUnreadableIsMarkedFailedAtTheNextStart) {
  temp.write("app.log", "x\nerror: disk full\n");
  const std::u16string id = service->onAlert(alert(1, 1), eventAt("disk full"), captureFile(), 0, nullptr);
  runNow();
  service.reset();
  // Broken off in the middle of the JSON, so it cannot be parsed. The service is reset first so
  // that it cannot write over the damaged file.
  temp.write("Incidents/" + utf16ToUtf8(id) + "/manifest.json", "{\"kind\":");

  service = makeService();
  // Nothing could be resumed, yet the incident must not stay open: the check below finds it
  // Failed, still listed by the store although its manifest cannot be read.
  EXPECT_EQ(service->resumeUnfinished(nullptr), 0u);
  const auto summary = store->find(id);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->state, IncidentState::failed);
  EXPECT_TRUE(store->unfinished().empty());
  // Failed, it can be deleted like any finished incident.
  service->remove({id});
  EXPECT_FALSE(store->find(id));
}

// With this preview mode the trigger's text shrinks to the match, "disk full" without the words
// around it, and is marked as withheld. The item's five records are refused altogether, so it has
// no payload, and the incident is partial because its trigger was still kept.
TEST_F(CaptureFixture, PreviewSettingsKeepOnlyTheMatchAndNoRecords) {
  service = makeService(1);
  temp.write("app.log", "a\nerror: disk full on sda\n");
  const std::u16string id = service->onAlert(alert(5, 0), eventAt("disk full"), captureFile(), 0, nullptr);
  runNow();
  auto occurrence = store->readOccurrenceManifest(id);
  ASSERT_TRUE(occurrence);
  EXPECT_EQ(occurrence->trigger.record.text, u"disk full");
  EXPECT_TRUE(occurrence->trigger.withheld);
  EXPECT_EQ(occurrence->items[0].state, ItemState::unavailable);
  EXPECT_EQ(occurrence->state, IncidentState::partial);
  EXPECT_TRUE(occurrence->items[0].payload.empty());
}

// The file is truncated (a copy-and-truncate rotation) or replaced before the capture reads the record:
// the line the alert read is what the incident keeps of its trigger.
TEST_F(CaptureFixture, ARecordGoneBeforeItWasReadLeavesTheLineTheAlertRead) {
  const struct {
    bool replace;
    std::u16string problem;
  } cases[] = {{false, u"the file was truncated before the record was read"},
               {true, u"the file was replaced before the record could be read"}};
  for (const auto& gone : cases) {
    SCOPED_TRACE(gone.replace ? "replaced" : "truncated");
    temp.write("app.log", "x\nerror: disk full on sda\n");
    // Event and capture file are both taken while the line is still in the log. The change comes
    // after them, as it would between the alert and the capture.
    AlertEvent event = eventAt("disk full");
    // The alert's own copy of the line, the one place it survives once the file is changed.
    event.location.text = u"error: disk full on sda";
    const CaptureFile file = captureFile();
    if (gone.replace) {
      // The old file is still there under another name when the new one is made, so the two have
      // different identities. It is deleted afterwards, so no copy of the line is left beside the
      // log to read it from.
      std::filesystem::rename(logPath, logPath + ".1");
      temp.write("app.log", "");
      std::filesystem::remove(logPath + ".1");
    } else {
      // Empties the log without replacing it, so the identity still matches and the missing bytes
      // are what gives the truncation away.
      temp.write("app.log", "");
    }
    const std::u16string id = service->onAlert(alert(1, 0), event, file, 0, nullptr);
    runNow();
    auto occurrence = store->readOccurrenceManifest(id);
    ASSERT_TRUE(occurrence);
    EXPECT_EQ(occurrence->trigger.readProblem, gone.problem);
    EXPECT_EQ(occurrence->trigger.record.text, u"error: disk full on sda");
    EXPECT_EQ(occurrence->state, IncidentState::partial);
    now += 86'400 * kSecond;  // the next firing is an incident of its own
  }
}

// A copy-and-truncate took the file's bytes after the alert kept them: the incident reads the records
// before the trigger from the kept bytes, and those after it from the file's new content.
TEST_F(CaptureFixture, ATruncatedFilesTriggerIsReadFromTheBytesTheAlertKept) {
  const std::string content = "one\ntwo\nthree\nerror: disk full\n";
  temp.write("app.log", content);
  const AlertEvent event = eventAt("disk full");
  CaptureFile file = captureFile();
  // 4, the offset of "two" behind "one\n". The first record is deliberately not among the kept
  // bytes.
  const std::uint64_t base = content.find("two");
  // The kept bytes are handed over with their place in the old file, 4 up to 31, so the event's
  // offset of 21 still points at "disk full" though the file itself is empty by the time it is
  // read.
  file.held = HeldGeneration{1,
                             file.identity,
                             file.encoding,
                             file.format,
                             nullptr,
                             std::make_shared<KeptBytesSource>(
                                 base, std::vector<std::uint8_t>(content.begin() + base, content.end())),
                             base,
                             content.size()};
  std::ofstream(logPath, std::ios::binary | std::ios::trunc).flush();
  // Asks for three records before the trigger, though the kept bytes hold two. The item is still
  // expected to be complete.
  const std::u16string id = service->onAlert(alert(3, 1), event, file, 0, nullptr);
  runNow();
  append("after one\n");
  now += 2 * kSecond;
  runNow();
  auto occurrence = store->readOccurrenceManifest(id);
  ASSERT_TRUE(occurrence);
  // No problem is reported, because the trigger came from the kept bytes; the empty log on disk
  // was not needed for it.
  EXPECT_EQ(occurrence->trigger.readProblem, u"");
  EXPECT_EQ(occurrence->trigger.record.text, u"error: disk full");
  ASSERT_FALSE(occurrence->items.empty());
  EXPECT_EQ(occurrence->items[0].state, ItemState::complete) << utf16ToUtf8(occurrence->items[0].reason);
  std::vector<std::u16string> texts;
  for (const KeptRecord& record : keptRecords(id, occurrence->items[0].payload)) texts.push_back(record.text);
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"two", u"three", u"error: disk full", u"after one"}));
}

// The log as a capture's reader sees it while logrotate's copytruncate runs: the first read that reaches
// below `below` finds the file copied (or not) and emptied.
class CopyTruncatedOnRead final : public FileSource {
 public:
  // The base class gets an empty handle, since the methods below pass their work on to `file_`.
  CopyTruncatedOnRead(std::unique_ptr<FileSource> file, std::function<void()> rotate, std::uint64_t below)
      : FileSource(UniqueHandle{}, false),
        file_(std::move(file)),
        rotate_(std::move(rotate)),
        below_(below) {}

  Result<std::uint64_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    // The rotation runs before the read, so this read already meets the emptied file. Taking the
    // function out of `rotate_` before calling it makes it run once: later reads find it empty and
    // go straight to the file.
    if (rotate_ && offset < below_) std::exchange(rotate_, {})();
    return file_->readAt(offset, buffer);
  }
  // A duplicate is of the wrapped file, so reads through it do not set off the rotation.
  Result<std::unique_ptr<FileSource>> duplicate() override { return file_->duplicate(); }
  Result<std::uint64_t> size() override { return file_->size(); }
  Result<FileIdentity> identity() override { return file_->identity(); }
  Result<std::u16string> currentPath() override { return file_->currentPath(); }
  Result<std::int64_t> creationTime() override { return file_->creationTime(); }
  Result<std::int64_t> lastWriteTime() override { return file_->lastWriteTime(); }

 private:
  std::unique_ptr<FileSource> file_;
  std::function<void()> rotate_;
  // Compared with the offset where a read begins. UINT64_MAX makes the first read set the rotation
  // off, whatever its offset.
  std::uint64_t below_;
};

// A copy-and-truncate landing while the capture reads the records around the trigger: what was read stays,
// the rest comes from the rotation's copy when it is there, and without it the item says what it lost
// instead of failing with the read.
TEST_F(CaptureFixture, ACopyAndTruncateDuringTheReadFinishesFromTheCopyOrKeepsWhatWasRead) {
  const struct {
    bool before;  // the records before the trigger are being read, else those after it
    bool copied;
    ItemState state;
    std::u16string reason;
  } cases[] = {
      {true, true, ItemState::complete, u""},
      {true, false, ItemState::partial,
       u"the file was truncated while the records before the trigger were read: only those read before are "
       u"kept"},
      {false, true, ItemState::complete, u""},
      {false, false, ItemState::partial,
       u"the file was truncated while the records after the trigger were read: those it held after them are "
       u"not "
       u"kept; 0 of 3 records after the trigger arrived within 5 min"},
  };
  for (const auto& when : cases) {
    SCOPED_TRACE(std::string(when.before ? "before" : "after") + " the trigger, " +
                 (when.copied ? "copied" : "not copied"));
    // A copy left by the case before would make `copy_file` fail, and would give the cases without
    // a copy something to read.
    std::filesystem::remove(logPath + ".1");
    std::string content;
    // Long lines, so that the records asked for before the trigger span several blocks of the reader.
    for (int i = 0; i < 1'000; ++i) {
      const std::string number = std::to_string(i);
      // The number is padded to six digits, so each line is 313 bytes, and the 500 records asked
      // for span 156,500 bytes back from the trigger.
      content += "line " + std::string(6 - number.size(), '0') + number + " " + std::string(300, 'x') + "\n";
    }
    content += "error: disk full\nafter 1\nafter 2\nafter 3\n";
    temp.write("app.log", content);
    // The last 70,000 bytes before this hold about 223 lines, so the rotation comes well before
    // the 500th record is reached.
    const std::uint64_t trigger = content.find("error: disk full");
    // Reading back, the capture has read more than a block of records when the file is emptied.
    const std::uint64_t below = when.before ? trigger - 70'000 : UINT64_MAX;
    // Counts successful opens of the log through the environment. `eventAt` and `captureFile` open
    // it directly and do not count, and neither does the copy, whose path differs.
    int opens = 0;
    service = makeService(0, [&](CaptureEnvironment& environment) {
      environment.openFile = [&](std::u16string_view path) -> Result<std::unique_ptr<FileSource>> {
        auto file = FileSource::open(path);
        // The second reader of the log is the item's; the first read the trigger.
        if (!file || path != utf8ToUtf16(logPath) || ++opens != 2) return file;
        // Copy first, then empty: the other way round the copy would have nothing in it.
        // `resize_file` keeps the same file, so its identity does not change.
        const auto rotate = [&] {
          if (when.copied) std::filesystem::copy_file(logPath, logPath + ".1");
          std::filesystem::resize_file(logPath, 0);
        };
        return std::unique_ptr<FileSource>(
            std::make_unique<CopyTruncatedOnRead>(std::move(*file), rotate, below));
      };
    });
    const std::u16string id = service->onAlert(alert(when.before ? 500 : 0, when.before ? 0 : 3),
                                               eventAt("disk full"), captureFile(), 0, nullptr);
    runNow();
    // Past the five-minute wait, so the case whose later records are lost for good ends too,
    // instead of staying open.
    now += 301 * kSecond;
    runNow();
    auto occurrence = store->readOccurrenceManifest(id);
    ASSERT_TRUE(occurrence);
    EXPECT_EQ(occurrence->trigger.record.text, u"error: disk full");
    ASSERT_EQ(occurrence->items.size(), 1u);
    const OccurrenceItem& item = occurrence->items[0];
    EXPECT_EQ(item.state, when.state) << utf16ToUtf8(item.reason);
    EXPECT_EQ(item.reason, when.reason);
    const std::vector<KeptRecord> records = keptRecords(id, item.payload);
    ASSERT_FALSE(records.empty());
    if (when.copied) {
      EXPECT_EQ(
          item.notes.front(),
          u"the file was emptied while it was read (copy and truncate): the rest was read from app.log.1");
      // The 500 records asked for and the trigger, or the trigger and its three followers.
      EXPECT_EQ(records.size(), when.before ? 501u : 4u);
      EXPECT_TRUE(records.front().text.starts_with(when.before ? u"line 000500 " : u"error: disk full"));
      EXPECT_EQ(records.back().text, when.before ? u"error: disk full" : u"after 3");
    } else if (when.before) {
      // The records of the blocks read before the file was emptied, up to the trigger, with no gap.
      EXPECT_GT(records.size(), 1u);
      EXPECT_LT(records.size(), 501u);
      EXPECT_EQ(records.back().text, u"error: disk full");
      // The record next to the trigger is the last numbered line. Reading went backwards, so what
      // is missing has to be at the far end.
      EXPECT_TRUE(records[records.size() - 2].text.starts_with(u"line 000999 "));
    }
    now += 86'400 * kSecond;  // the next firing is an incident of its own
  }
}

// The log rewritten in place (the same file, longer new content) between the trigger and the read of the
// records before it: those records come from the rotation's copy when it is there, and are never the new
// content's lines passed off as the lines before the trigger.
TEST_F(CaptureFixture, ALogRewrittenBeforeItsEarlierRecordsWereReadGivesNoNewLinesAsThem) {
  for (const bool copied : {true, false}) {
    SCOPED_TRACE(copied ? "copied" : "not copied");
    std::filesystem::remove(logPath + ".1");
    const std::string content = "first record\nsecond record\nerror: disk full\n";
    temp.write("app.log", content);
    int opens = 0;
    service = makeService(0, [&](CaptureEnvironment& environment) {
      environment.openFile = [&](std::u16string_view path) -> Result<std::unique_ptr<FileSource>> {
        // The second reader of the log is the item's; the first read the trigger.
        if (path == utf8ToUtf16(logPath) && ++opens == 2) {
          if (copied) std::filesystem::copy_file(logPath, logPath + ".1");
          // The new content is 72 bytes and the old one 44, so the file's size does not show that
          // it was truncated; it has to be noticed some other way.
          std::ofstream(logPath, std::ios::binary | std::ios::trunc)
              << "a rewritten log, line 0\na rewritten log, line 1\na rewritten log, line 2\n";
        }
        return FileSource::open(path);
      };
    });
    const std::u16string id = service->onAlert(alert(2, 0), eventAt("disk full"), captureFile(), 0, nullptr);
    runNow();
    auto occurrence = store->readOccurrenceManifest(id);
    ASSERT_TRUE(occurrence);
    ASSERT_EQ(occurrence->items.size(), 1u);
    const OccurrenceItem& item = occurrence->items[0];
    std::vector<std::u16string> texts;
    for (const KeptRecord& record : keptRecords(id, item.payload)) texts.push_back(record.text);
    if (copied) {
      EXPECT_EQ(texts, (std::vector<std::u16string>{u"first record", u"second record", u"error: disk full"}));
      EXPECT_EQ(
          item.notes.front(),
          u"the file was emptied while it was read (copy and truncate): the rest was read from app.log.1");
    } else {
      // Losing the earlier records is the right outcome here: the new lines are not kept in their
      // place, and the reason says so.
      EXPECT_EQ(texts, (std::vector<std::u16string>{u"error: disk full"}));
      EXPECT_NE(item.reason.find(
                    u"the file was rewritten before the records before the trigger were read: they are "
                    u"not kept"),
                std::u16string::npos)
          << utf16ToUtf8(item.reason);
    }
    now += 86'400 * kSecond;  // the next firing is an incident of its own
  }
}

// Records written after the trigger and then taken by a copy-and-truncate before the capture read them
// are read from the copy; then the file's new content follows.
TEST_F(CaptureFixture, RecordsACopyAndTruncateTookBetweenReadsComeFromTheCopy) {
  // Three records are wanted after the trigger, and they have to come from two places: "b" and "c"
  // from the copy, then "new" from the emptied log.
  temp.write("app.log", "a\nerror: disk full\n");
  const std::u16string id = service->onAlert(alert(0, 3), eventAt("disk full"), captureFile(), 0, nullptr);
  runNow();
  append("b\nc\n");
  // Done between two runs, not during a read: the capture last saw the file ending with the
  // trigger and has read neither of the two new records.
  std::filesystem::copy_file(logPath, logPath + ".1");
  std::filesystem::resize_file(logPath, 0);
  now += 2 * kSecond;
  runNow();
  append("new\n");
  now += 2 * kSecond;
  runNow();
  auto occurrence = store->readOccurrenceManifest(id);
  ASSERT_TRUE(occurrence);
  const OccurrenceItem& item = occurrence->items.at(0);
  EXPECT_EQ(item.state, ItemState::complete) << utf16ToUtf8(item.reason);
  std::vector<std::u16string> texts;
  for (const KeptRecord& record : keptRecords(id, item.payload)) texts.push_back(record.text);
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"error: disk full", u"b", u"c", u"new"}));
  EXPECT_EQ(item.notes.front(),
            u"the file was emptied while it was read (copy and truncate): the rest was read from app.log.1");
}

TEST_F(CaptureFixture, WithoutItsFileTheTriggerOnlyIncidentFails) {
  temp.write("app.log", "error: disk full\n");
  const AlertEvent event = eventAt("disk full");
  // Neither a file nor the alert's copy of the line is passed, so nothing can be kept and the
  // incident is Failed, where the earlier tests that saved the line end as partial.
  const std::u16string id = service->onAlert(alert(1, 0), event, std::nullopt, 0, nullptr);
  runNow();
  auto occurrence = store->readOccurrenceManifest(id);
  ASSERT_TRUE(occurrence);
  EXPECT_EQ(occurrence->trigger.readProblem, u"the file was not available when the alert fired");
  EXPECT_EQ(occurrence->items[0].reason, u"the alert's file was not available");
  EXPECT_EQ(occurrence->state, IncidentState::failed);
}

// A metric alert whose item keeps "its own file" has none: the item says to name the file, and the first
// diagnostic names what held.
TEST_F(CaptureFixture, AMetricTriggerHasNoFileOfItsOwn) {
  // Built by hand, since `eventAt` searches the log and this test writes none.
  AlertEvent event;
  event.rule = 7;
  event.ruleName = u"Disk full";
  event.location.time = now;
  auto hit = std::make_shared<AlertMetricHit>();
  hit->text = u"Available memory below 100 MB";
  hit->metric.object = u"Memory";
  hit->metric.counter = u"Available Bytes";
  hit->metricName = u"Available memory";
  // The hit is what makes this a metric trigger; the event has no match in a file.
  event.location.hit = hit;
  const std::u16string id = service->onAlert(alert(1, 0), event, std::nullopt, 0, nullptr);
  runNow();
  ASSERT_FALSE(id.empty());
  auto occurrence = store->readOccurrenceManifest(id);
  ASSERT_TRUE(occurrence) << utf16ToUtf8(occurrence.problem());
  EXPECT_TRUE(occurrence->trigger.metric);
  EXPECT_EQ(occurrence->items[0].reason, u"a metric alert has no file of its own - name the file");
  ASSERT_FALSE(occurrence->diagnostics.empty());
  EXPECT_NE(occurrence->diagnostics.front().find(u"triggered: Available memory below 100 MB"),
            std::u16string::npos)
      << utf16ToUtf8(occurrence->diagnostics.front());
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Replaces the condition with "error" AND ("disk" OR "memory"). The traces below number the texts
// C1 to C3 in that order, with G1 for the whole and G2 for the inner group.
AlertDefinition nestedAlert(AlertDefinition definition) {
  definition.condition.predicate =
      PredicateNode::group({PredicateNode::textNode(u"error", false),
                            PredicateNode::anyGroup({PredicateNode::textNode(u"disk", false),
                                                     PredicateNode::textNode(u"memory", false)})});
  return definition;
}

// Finds a condition of the trace by its id. The result refers into `trace`, which must outlive it.
// A missing id fails the test without stopping it and gives an empty condition, so the caller
// still has something to compare.
const TraceCondition& conditionById(const AlertEvaluationTrace& trace, std::u16string_view id) {
  static const TraceCondition none;
  for (const TraceCondition& condition : trace.conditions)
    if (condition.id == id) return condition;
  ADD_FAILURE() << "no condition " << utf16ToUtf8(std::u16string(id));
  return none;
}

TEST_F(CaptureFixture, TheTriggerLineExplainsWhichConditionsHeld) {
  temp.write("app.log", "one\nerror: disk full on sda\n");
  const std::u16string id =
      service->onAlert(nestedAlert(alert(1, 0)), eventAt("disk full"), captureFile(), 5, nullptr);
  runNow();
  auto occurrence = store->readOccurrenceManifest(id);
  ASSERT_TRUE(occurrence);
  ASSERT_TRUE(occurrence->trace);
  const AlertEvaluationTrace& trace = *occurrence->trace;
  EXPECT_EQ(trace.expression, u"C1 AND (C2 OR C3)");
  EXPECT_TRUE(trace.complete) << utf16ToUtf8(trace.gaps.empty() ? u"" : trace.gaps.front());
  // The inner group holds through "disk" alone, so both groups, C1 and C2 are true and count as
  // having contributed.
  for (std::u16string_view held : {u"G1", u"C1", u"G2", u"C2"}) {
    SCOPED_TRACE(utf16ToUtf8(std::u16string(held)));
    EXPECT_EQ(conditionById(trace, held).result, TraceResult::trueResult);
    EXPECT_TRUE(conditionById(trace, held).contributed);
  }
  // "memory" is not in the line. It is reported as false, which does not make the trace
  // incomplete, because the other side of the OR held.
  EXPECT_EQ(conditionById(trace, u"C3").result, TraceResult::falseResult);
  EXPECT_FALSE(conditionById(trace, u"C3").contributed);
  const TraceCondition& first = conditionById(trace, u"C1");
  ASSERT_TRUE(first.range);
  // The range counts from the start of the record with an exclusive end, so cutting it out of the
  // kept text must give the matched word back.
  EXPECT_EQ(occurrence->trigger.record.text.substr(first.range->begin, first.range->end - first.range->begin),
            u"error");
  EXPECT_EQ(first.source, u"app.log");
  EXPECT_EQ(occurrence->state, IncidentState::complete);
}

TEST_F(CaptureFixture, ALineChangedBeforeTheCaptureReadItLeavesTheIncidentPartial) {
  temp.write("app.log", "one\nerror: disk full on sda\n");
  const AlertEvent event = eventAt("disk full");
  // "error" is still there, but "disk" is gone and "memory" was not there, so the inner group no
  // longer holds at the place the event points to.
  temp.write("app.log", "one\nerror: fine now on sda\n");
  // The capture file is taken after the rewrite, so it describes the new content, while the event
  // describes the old.
  const std::u16string id = service->onAlert(nestedAlert(alert(1, 0)), event, captureFile(), 5, nullptr);
  runNow();
  auto occurrence = store->readOccurrenceManifest(id);
  ASSERT_TRUE(occurrence && occurrence->trace);
  EXPECT_FALSE(occurrence->trace->complete);
  EXPECT_NE(
      std::find(occurrence->trace->gaps.begin(), occurrence->trace->gaps.end(),
                u"the trigger line, decided again, does not satisfy the condition - the file changed at "
                u"that place before it was read"),
      occurrence->trace->gaps.end());
  EXPECT_EQ(occurrence->state, IncidentState::partial);
}

// This preview mode still lets the condition be decided on the line, but leaves out where each
// part matched.
TEST_F(CaptureFixture, WithoutPreviewTextResultsAreDecidedButNoRangeIsKept) {
  service = makeService(2);
  temp.write("app.log", "one\nerror: disk full on sda\n");
  const std::u16string id =
      service->onAlert(nestedAlert(alert(1, 0)), eventAt("disk full"), captureFile(), 5, nullptr);
  runNow();
  auto occurrence = store->readOccurrenceManifest(id);
  ASSERT_TRUE(occurrence && occurrence->trace);
  EXPECT_EQ(conditionById(*occurrence->trace, u"C1").result, TraceResult::trueResult);
  for (const TraceCondition& condition : occurrence->trace->conditions) EXPECT_FALSE(condition.range);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Two metrics made with this differ in counter and name and share the object; no instance is set.
MetricDefinition counterNamed(std::u16string name, std::u16string counter) {
  MetricDefinition metric;
  metric.object = u"Processor";
  metric.counter = std::move(counter);
  metric.name = std::move(name);
  return metric;
}

TEST_F(CaptureFixture, AMetricsItemKeepsTheSamplesAroundTheTriggerAndNamesWhatWasNotCollected) {
  const MetricDefinition cpu = counterNamed(u"CPU", u"% Processor Time");
  const MetricDefinition idle = counterNamed(u"Idle", u"% Idle Time");
  // CPU was collected from 30 s before the trigger, every 5 s; Idle never.
  std::vector<MetricSample> history;
  // 147 samples, running on past the end of the item's window at 600 s, so the test also shows
  // that later ones are left out. The value varies a little with the time.
  for (std::int64_t at = -30; at <= 700; at += 5)
    history.push_back({kT + at * kSecond, 40.0 + static_cast<double>(at % 7), 1, MetricQuality::Valid, 0});
  CaptureEnvironment environment;
  environment.store = store;
  // Gives both metrics to the item, though the history below answers for CPU alone.
  environment.metricDefinitions = [&](const CaptureItem&) { return CaptureItemMetrics{{cpu, idle}, {}}; };
  environment.metricHistory =
      std::make_shared<MetricHistoryAccess>([&](std::u16string_view key, std::int64_t from, std::int64_t to) {
        MetricReadResult read;
        // For Idle the result goes back as constructed, without the code that says samples were
        // read, and the item reports that metric as not collected.
        if (key != instanceIdentity(cpu)) return read;
        read.code = MetricReadResult::kRead;
        read.intervalMs = 5'000;
        // Both ends of the asked range are included, so the sample exactly at the trigger can be
        // returned by a read on either side of it. The counts below show that it is kept once.
        for (const MetricSample& sample : history)
          if (from <= sample.time && sample.time <= to) read.samples.push_back(sample);
        return read;
      });
  service = std::make_unique<IncidentService>(
      environment, nullptr, [this] { return now; }, nullptr);

  temp.write("app.log", "error: disk full on sda\n");
  AlertDefinition definition = alert(0, 0);
  CaptureItem metrics;
  metrics.kind = CaptureKind::metrics;
  // Five minutes are asked for and the history starts 30 s before the trigger, so the item also
  // has a gap to report for CPU.
  metrics.beforeMs = 300'000;
  metrics.afterMs = 600'000;
  metrics.metrics = {cpu, idle};
  // Replaces the records item that `alert` added, so the metrics item is the only one.
  definition.capture = {metrics};
  const std::u16string id = service->onAlert(definition, eventAt("disk full"), captureFile(), 5, nullptr);
  ASSERT_FALSE(id.empty());
  runNow();
  EXPECT_EQ(store->find(id)->state, IncidentState::capturing);
  // The part after the trigger is read once its window has passed, 2 s later.
  now = kT + 601 * kSecond;
  runNow();
  EXPECT_EQ(store->find(id)->state, IncidentState::capturing);
  // The window ends at 600 s and is read 2 s after that, so 601 s was still too early and this is
  // the first whole second at which it is due.
  now = kT + 602 * kSecond;
  runNow();
  auto occurrence = store->readOccurrenceManifest(id);
  ASSERT_TRUE(occurrence) << utf16ToUtf8(occurrence.problem());
  const OccurrenceItem& item = occurrence->items.at(0);
  // Idle has no samples and CPU starts late, so the item cannot be complete, but CPU's samples are
  // kept.
  EXPECT_EQ(item.state, ItemState::partial);
  // Named after both metrics, in the bundle's readable copy too.
  EXPECT_EQ(item.source.name, u"2 metrics");
  EXPECT_EQ(readableItemFileName(item), u"item-1 2 metrics.csv");
  ASSERT_EQ(item.metrics.size(), 2u);
  EXPECT_EQ(item.metrics[1].problem, u"not collected before the trigger");
  // The reason is searched part by part, since it names several gaps in one text.
  EXPECT_NE(item.reason.find(u" - 30 s before the trigger: CPU"), std::u16string::npos)
      << utf16ToUtf8(item.reason);
  EXPECT_NE(item.reason.find(u"not collected before the trigger: Idle"), std::u16string::npos);
  EXPECT_NE(item.reason.find(u"not collected after the trigger: Idle"), std::u16string::npos);
  // 7 samples from -30 s to the trigger, then 120 after it up to the window's end.
  EXPECT_EQ(item.samples, 127u);
  auto lines = store->readPayloadRecords(id, item.payload, 0, 1000, 1 << 20);
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->lines.size(), 127u);
  // Seven samples, at -30, -25 and so on up to 0, fill places 0 to 6, so place 7 is the first
  // after the trigger, at 5 s.
  const auto* firstAfter = std::get_if<KeptSample>(&lines->lines[7].content);
  ASSERT_NE(firstAfter, nullptr);
  EXPECT_EQ(firstAfter->sample.time, kT + 5 * kSecond);
  // An index into the item's metrics: 0 is CPU, and 1 is Idle, checked above for its problem.
  EXPECT_EQ(firstAfter->metric, 0u);

  // The details chart each metric of the item, the one without samples too.
  const std::u16string details = incidentDetailText(*store, id);
  EXPECT_NE(details.find(u"     CPU: min "), std::u16string::npos) << utf16ToUtf8(details);
  EXPECT_NE(details.find(u"     Idle: no valid sample"), std::u16string::npos);
}

}  // namespace
}  // namespace qv
