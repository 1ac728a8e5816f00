/*
 * Checks the two ways an analysis gets its rows. In the live way a file scan offers matching lines
 * to a SessionAnalysis while it runs, including those beyond the storage limit. In the other an
 * AnalysisTask takes the stored hits of a finished search and reads their lines again through a
 * reopener. Both work on the same generated log, so both must arrive at the same 60 rows.
 * runGetSearch drives the scan for either way, and TaskFixture builds on it to supply the hits and
 * the callbacks a task needs.
 */
#include "search/analysis/SessionAnalysis.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/text/utf/Utf.h"
#include "formats/profile/FormatContext.h"
#include "search/analysis/AnalysisTask.h"
#include "search/analysis/ValidateAnalysisRequest.h"
#include "search/definition/PredicateNode.h"
#include "search/filescan/FileScan.h"
#include "search/predicates/CompiledPredicate.h"
#include "search/service/SearchSession.h"
#include "sources/archive/ArchiveFailure.h"
#include "sources/file/FileSource.h"
#include "support/files/TempFolder.h"
#include "support/protocol/ParsedJson.h"
#include "support/search/AnalysisJson.h"
#include "support/sources/BusyOnceSource.h"

namespace qv {
namespace {

using scan::Counter;
using scan::FileScan;
using scan::ScanContext;
using scan::ScanOutcome;

constexpr std::uint64_t kAnalysisTestLineLimit = 65'536;
// One minute in ticks of 100 nanoseconds: 60 * 10'000'000.
constexpr std::int64_t kAnalysisTestMinute = 600'000'000;

// 60 requests over three minutes: users ann, bob and cy in turn, "GET" twice on every fifth line,
// and lines without "GET" between them.
std::string analysisTestLog() {
  std::string log = "time,user,status,ms,request\n";
  const char* users[] = {"ann", "bob", "cy"};
  for (int i = 0; i < 60; ++i) {
    const int minute = i / 20;
    const int second = i % 20;
    log += "2024-05-01T10:0" + std::to_string(minute) + ":" + (second < 10 ? "0" : "") +
           std::to_string(second) + "Z," + users[i % 3] + "," + (i % 4 == 0 ? "500" : "200") + "," +
           std::to_string(i) + "," + (i % 5 == 0 ? "GET /a GET /b" : "GET /a") + "\n";
    // This line is dated and has every column, so if the search let it through it would show up as
    // a user "system" and raise the row counts.
    log += "2024-05-01T10:0" + std::to_string(minute) + ":30Z,system,0,0,tick\n";
  }
  return log;
}

// The format is made from the log's own text, header line included. The scan and the reopener both
// get theirs from here, so a line reads the same the first time and when it is read again.
std::shared_ptr<const FormatContext> csvFormatOf(const std::string& log) {
  return makeSharedFormatContext(makeFormatContext(kFormatCsv, utf8ToUtf16(log), {}));
}

// A search over the log file as a job runs it, storing at most `maxStored` hits: for "GET" unless the
// context already has a predicate.
struct LiveSearchTotals {
  std::vector<scan::Stored> stored;
  scan::ScanCounters counters;
};

// The context goes in and the totals come out: a test sets the predicate or the analysis on the
// context before it calls runGetSearch.
struct LiveSearch {
  ScanContext context;
  LiveSearchTotals totals;
};

// The fatal assertions in here return from this helper alone, so after a failure the calling test
// goes on with empty totals.
void runGetSearch(const std::string& path, const std::string& log, std::uint64_t maxStored,
                  LiveSearch& search) {
  ScanContext& context = search.context;
  SourceRecord record;
  record.displayName = u"app.csv";
  record.path = utf8ToUtf16(path);
  // The source must be in the table before the scan, since hits refer to it by index; this one is
  // the scan's source 0.
  context.sourceTable->addSource(record);
  // With a predicate in place no text matcher is made, so the predicate alone decides which lines
  // match.
  if (!context.predicate) {
    context.query.text = u"GET";
    context.matcher = std::move(*makeTextMatcher(context.query));
  }
  // The same limit is given to the scan here and to the session below.
  context.resultAllowance = maxStored;
  auto source = FileSource::open(utf8ToUtf16(path));
  ASSERT_TRUE(source);
  FileScan scan(std::move(*source), {}, log.size(), kAnalysisTestLineLimit, csvFormatOf(log), nullptr, 1, 0,
                u"app.csv");
  SearchSession session;
  session.maxStored = maxStored;
  ScanOutcome outcome = ScanOutcome::more;
  // The step limit keeps a scan that makes no progress from hanging the test: the outcome is then
  // still "more" and the assertion after the loop fails. Merging after every step, the last one
  // included, brings that step's hits and counters into the session.
  for (int steps = 0; outcome == ScanOutcome::more && steps < 10'000; ++steps) {
    outcome = scan.step(context);
    session.mergeStep(context);
  }
  ASSERT_EQ(outcome, ScanOutcome::done) << toUtf8(scan.message);
  search.totals.stored = session.hits;
  search.totals.counters = session.totals.counters;
}

// Fits analyses with a single key. With two keys, groups that share the first value would
// overwrite one another here, and without keys there is no first value to read.
std::map<std::u16string, std::uint64_t> countsByFirstKey(const AnalysisResult& result) {
  std::map<std::u16string, std::uint64_t> counts;
  for (const AnalysisGroup& group : result.groups) counts[group.keyValues[0]] = group.count;
  return counts;
}

TEST(SessionAnalysisTest, AFileScanOffersEveryMatchingLineAlsoBeyondTheStoredHits) {
  test::TempFolder folder;
  const std::string log = analysisTestLog();
  const std::string path = folder.write("app.csv", log);
  LiveSearch search;
  auto analysis = std::make_shared<SessionAnalysis>(
      test::aggregationFromJson(uR"({"groupBy":["user"],"number":"ms","bucket":"1m","order":"sum"})"),
      LocalToUtc{});
  // The analysis has to be attached before the search starts, because rows are offered while the
  // scan runs.
  search.context.analysis = analysis;
  search.context.analysisNeedsFields = analysis->needsFields();
  runGetSearch(path, log, 3, search);

  EXPECT_EQ(search.totals.stored.size(), 3u);
  EXPECT_EQ(search.totals.counters[Counter::matches], 72u);  // 12 lines match twice
  const AnalysisResult result = analysis->result();
  // Each line once, although its second "GET" is a match of its own.
  EXPECT_EQ(result.rowsSeen, 60u);
  EXPECT_EQ(analysis->rows(), 60u);
  EXPECT_EQ(countsByFirstKey(result),
            (std::map<std::u16string, std::uint64_t>{{u"ann", 20}, {u"bob", 20}, {u"cy", 20}}));
  // ms is the line number: cy has 2 + 5 + ... + 59.
  EXPECT_EQ(result.groups[0].keyValues[0], u"cy");
  EXPECT_DOUBLE_EQ(result.groups[0].number.sum, 610);
  // The numbers 0 to 59 add up to 59 * 60 / 2 = 1770. The 20 values of cy, from 2 to 59 in steps
  // of 3, give (2 + 59) * 20 / 2 = 610, the largest share, which puts cy first when ordering by
  // sum.
  EXPECT_DOUBLE_EQ(result.number.sum, 1770);
  ASSERT_EQ(result.buckets.size(), 3u);
  EXPECT_EQ(result.buckets[1].start - result.buckets[0].start, kAnalysisTestMinute);
  EXPECT_EQ(result.buckets[0].count, 20u);
  EXPECT_EQ(result.rowsWithoutTime, 0u);

  // Every group keeps the row that made it, with where it lies in the file.
  for (const AnalysisGroup& group : result.groups) {
    const auto sample = analysis->sample(group.firstRow);
    ASSERT_TRUE(sample);
    // The commas on both sides tie the match to a whole column, so a name inside another value
    // would not pass.
    EXPECT_NE(sample->text.find(u"," + group.keyValues[0] + u","), std::u16string::npos)
        << toUtf8(sample->text);
    // The hit's offsets are byte positions in the file, so they cut the line out of the original
    // UTF-8 log, without its line break.
    EXPECT_EQ(log.substr(sample->hit.lineStart, sample->hit.end - sample->hit.lineStart),
              toUtf8(sample->text));
    EXPECT_EQ(sample->hit.recordStart, sample->hit.lineStart);
  }
}

// The predicate needs only the status column and the analysis needs user. If the scan parsed just
// what the predicate reads, the user would be absent and the rows would count as missing their
// key.
TEST(SessionAnalysisTest, APredicateOverSomeColumnsStillParsesTheColumnsTheAnalysisReads) {
  test::TempFolder folder;
  const std::string log = analysisTestLog();
  const std::string path = folder.write("app.csv", log);
  LiveSearch search;
  FieldCondition condition;
  condition.field = u"status";
  condition.op = FieldConditionOp::Equals;
  condition.value = u"500";
  auto predicate = CompiledPredicate::compile(PredicateNode::fromCondition(condition));
  ASSERT_TRUE(predicate);
  search.context.predicate = std::make_shared<CompiledPredicate>(std::move(*predicate));
  auto analysis =
      std::make_shared<SessionAnalysis>(test::aggregationFromJson(uR"({"groupBy":["user"]})"), LocalToUtc{});
  search.context.analysis = analysis;
  search.context.analysisNeedsFields = true;
  runGetSearch(path, log, 1, search);

  const AnalysisResult result = analysis->result();
  // Status 500 is on every fourth line, which makes 60 / 4 = 15 rows. Since 4 and 3 share no
  // factor, the three users get 5 each.
  EXPECT_EQ(result.rowsSeen, 15u);
  EXPECT_EQ(result.rowsMissingKey, 0u);
  EXPECT_EQ(countsByFirstKey(result),
            (std::map<std::u16string, std::uint64_t>{{u"ann", 5}, {u"bob", 5}, {u"cy", 5}}));
}

TEST(SessionAnalysisTest, TheRepeatFilterTurnsAwayTheSameLineOrEventOfferedTwiceInARow) {
  SessionAnalysis analysis(test::aggregationFromJson(u"{}"), LocalToUtc{});
  EXPECT_TRUE(analysis.isNew(0, 10, 0));
  EXPECT_FALSE(analysis.isNew(0, 10, 0));
  EXPECT_TRUE(analysis.isNew(1, 10, 0));  // another source
  // Events have no line offset, so they share one marker position and are told apart by the third
  // argument, the event's own number.
  EXPECT_TRUE(analysis.isNew(1, RepeatFilter::kEventPosition, 7));
  EXPECT_TRUE(analysis.isNew(1, RepeatFilter::kEventPosition, 8));
  EXPECT_FALSE(analysis.isNew(1, RepeatFilter::kEventPosition, 8));
  EXPECT_TRUE(analysis.isNew(0, 10, 0));  // only the last offer is remembered
  EXPECT_EQ(analysis.repeats(), 2u);
}

TEST(SessionAnalysisTest, LocalTimesGoThroughTheConverterAndUndatedRowsAreCounted) {
  const LocalToUtc minusOneHour = [](std::int64_t local) -> std::optional<std::int64_t> {
    // 36'000'000'000 ticks are one hour, so the converter stands for a zone one hour ahead of UTC.
    return local - 36'000'000'000;
  };
  SessionAnalysis analysis(test::aggregationFromJson(uR"({"bucket":"1h"})"), minusOneHour);
  // The same clock value is added as a local time and as an instant. Only the local one is
  // converted and lands at 0, while the instant stays at one hour, which gives two buckets. A time
  // of day without a date and an absent time cannot be placed and are counted apart.
  analysis.add(nullptr, u"a", RecordTime{TimeKind::local, 36'000'000'000});
  analysis.add(nullptr, u"b", RecordTime{TimeKind::instant, 36'000'000'000});
  analysis.add(nullptr, u"c", RecordTime{TimeKind::timeOfDay, 5});
  analysis.add(nullptr, u"d", RecordTime{});
  const AnalysisResult result = analysis.result();
  ASSERT_EQ(result.buckets.size(), 2u);
  EXPECT_EQ(result.buckets[0].start, 0);
  EXPECT_EQ(result.buckets[1].start, 36'000'000'000);
  EXPECT_EQ(result.rowsWithoutTime, 2u);
}

// Opens the log file again, as the rereading of result records does; counts its calls.
struct AnalysisTestReopener : scan::IRefineReopener {
  std::string path;
  std::shared_ptr<const FormatContext> format;
  std::uint64_t size = 0;
  int calls = 0;
  int waitsLeft = 0;
  const char* busyContext = nullptr;  // each offset's first read answers busy, as an archive entry's may
  Result<scan::RefineReader> reopen(std::size_t, const std::atomic<bool>*, bool& wait) override {
    ++calls;
    // A refused call is counted too, and it reports the wait through the flag as well as through
    // the error. A test with one wait therefore expects two calls in total.
    if (waitsLeft > 0) {
      --waitsLeft;
      wait = true;
      return makeError(ErrorKind::ShareBusy, "not yet");
    }
    auto source = FileSource::open(utf8ToUtf16(path));
    if (!source) return source.error();
    scan::RefineReader reader;
    reader.source = std::move(*source);
    if (busyContext != nullptr)
      reader.source = std::make_unique<test::BusyOnceSource>(std::move(reader.source), busyContext);
    // The end of the data is the size at the time of the search, so the reread covers the same
    // bytes as the scan did.
    reader.dataEnd = size;
    reader.format = format;
    return reader;
  }
};

// The order of the members matters: path is initialised from folder and log, so both must be
// declared before it. The callbacks given to a task hold a pointer to the fixture, so the fixture
// must outlive its tasks.
struct TaskFixture {
  test::TempFolder folder;
  std::string log = analysisTestLog();
  std::string path = folder.write("app.csv", log);
  LiveSearch search;
  std::shared_ptr<AnalysisTestReopener> reopener = std::make_shared<AnalysisTestReopener>();
  int changes = 0;
  std::vector<std::uint32_t> delays;

  TaskFixture() {
    // The limit lies far above the 72 matches, so each match is stored and a task can see the
    // whole result.
    runGetSearch(path, log, 1'000, search);
    reopener->path = path;
    reopener->format = csvFormatOf(log);
    reopener->size = log.size();
  }
  std::unique_ptr<AnalysisTask> task(std::u16string_view json) {
    AnalysisTaskInputs inputs;
    inputs.id = 4;
    inputs.title = u"GET";
    // The hits are taken from the totals when the task is built, so a test that wants other hits
    // changes the stored ones before calling this.
    inputs.hits = search.totals.stored;
    inputs.storage = search.context.sourceTable;
    inputs.sources.resize(1);
    inputs.sources[0].name = u"app.csv";
    inputs.sources[0].rereadable = true;
    inputs.reopener = reopener;
    inputs.sessionComplete = true;
    inputs.changed = [this] { ++changes; };
    inputs.postAgain = [this](std::uint32_t delay) { delays.push_back(delay); };
    return std::make_unique<AnalysisTask>(std::move(inputs), test::aggregationFromJson(json));
  }
  // Runs the task's slices as the executor does, a posted run included.
  static void runToEnd(AnalysisTask& task) {
    for (int runs = 0; !task.done() && runs < 1'000; ++runs) {
      // A slice returns false when the task has ended and also when it must wait. The outer loop
      // tells the two apart and starts the next run at once instead of sleeping for the posted
      // delay; its limit stops a task that waits for ever.
      while (task.slice()) {
      }
    }
  }
};

TEST(SessionAnalysisTest, ATaskReadsTheStoredHitsAgainAndCountsEachLineOnce) {
  TaskFixture fixture;
  ASSERT_EQ(fixture.search.totals.stored.size(), 72u);
  fixture.reopener->waitsLeft = 1;  // the share is not readable at first
  auto task = fixture.task(uR"({"groupBy":["user"],"number":"ms","top":2})");
  EXPECT_FALSE(task->slice());
  // A source that is not ready ends the slice with a posted delay, not with a failure, and leaves
  // the task unfinished.
  EXPECT_EQ(fixture.delays, (std::vector<std::uint32_t>{AnalysisTask::kWaitMs}));
  EXPECT_FALSE(task->done());
  TaskFixture::runToEnd(*task);

  const AnalysisSnapshot snapshot = task->snapshot();
  EXPECT_TRUE(snapshot.finished);
  EXPECT_FALSE(snapshot.cancelled);
  EXPECT_TRUE(snapshot.complete);
  EXPECT_EQ(snapshot.id, 4u);
  EXPECT_EQ(snapshot.keyNames, (std::vector<std::u16string>{u"user"}));
  EXPECT_TRUE(snapshot.hasNumber);
  EXPECT_EQ(snapshot.storedHits, 72u);
  EXPECT_EQ(snapshot.hitsDone, 72u);
  EXPECT_EQ(snapshot.repeats, 12u);
  EXPECT_EQ(snapshot.unreadable, 0u);
  EXPECT_EQ(snapshot.result.rowsSeen, 60u);
  EXPECT_EQ(snapshot.result.groupCount, 3u);
  // There are three groups of 20 rows and the request keeps the top 2, so the third group's 20
  // rows are reported as lying outside.
  EXPECT_EQ(snapshot.result.rowsOutsideTop, 20u);
  EXPECT_DOUBLE_EQ(snapshot.result.number.sum, 1770);
  ASSERT_EQ(snapshot.entries.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const ResultEntry& entry = snapshot.entries[i];
    // An entry's index points into the stored hits, so the shown line can be traced back to the
    // hit that first made its group.
    EXPECT_EQ(entry.index, snapshot.result.groups[i].firstRow);
    EXPECT_EQ(entry.lineStart, fixture.search.totals.stored[entry.index].lineStart);
    EXPECT_NE(entry.text.find(u"GET"), std::u16string::npos);
  }
  ASSERT_EQ(snapshot.sources.size(), 1u);
  EXPECT_EQ(snapshot.sources[0].displayName, u"app.csv");
  EXPECT_EQ(fixture.changes, 1);
  // One call was turned away and the next one succeeded; that one reader then served the remaining
  // reading.
  EXPECT_EQ(fixture.reopener->calls, 2);
}

// A reread source whose archive readers are busy, or still decoding toward the line, is waited for: its
// rows are read again, none is counted unreadable, and the result is the one a free source gives.
TEST(SessionAnalysisTest, ABusySourceIsReadAgainAndNoRowIsUnreadable) {
  for (const char* context : {kArchiveReadersBusy, kArchiveDecodingAhead}) {
    TaskFixture fixture;
    fixture.reopener->busyContext = context;
    auto task = fixture.task(uR"({"groupBy":["user"],"number":"ms","top":2})");
    TaskFixture::runToEnd(*task);
    const AnalysisSnapshot snapshot = task->snapshot();
    EXPECT_TRUE(snapshot.finished) << context;
    EXPECT_EQ(snapshot.hitsDone, 72u) << context;
    EXPECT_EQ(snapshot.unreadable, 0u) << context;
    EXPECT_EQ(snapshot.result.rowsSeen, 60u) << context;
    EXPECT_EQ(snapshot.result.groupCount, 3u) << context;
    EXPECT_DOUBLE_EQ(snapshot.result.number.sum, 1770) << context;
    // A posted delay shows that the busy answer really occurred; without this check the test would
    // also pass if the source had been free throughout.
    EXPECT_FALSE(fixture.delays.empty()) << context;
  }
}

// Counting into a histogram takes the times from the stored hits, so no line has to be opened.
// Repeats are still dropped, hence 60 rows from 72 hits, and without groups there are no sample
// entries.
TEST(SessionAnalysisTest, ATaskThatOnlyCountsNeverReadsASource) {
  TaskFixture fixture;
  auto task = fixture.task(uR"({"bucket":"1m"})");
  TaskFixture::runToEnd(*task);
  const AnalysisSnapshot snapshot = task->snapshot();
  EXPECT_EQ(fixture.reopener->calls, 0);
  EXPECT_EQ(snapshot.result.rowsSeen, 60u);
  ASSERT_EQ(snapshot.result.buckets.size(), 3u);
  EXPECT_EQ(snapshot.result.buckets[2].count, 20u);
  EXPECT_TRUE(snapshot.entries.empty());
}

TEST(SessionAnalysisTest, HitsInADeletedFileCountAsUnreadable) {
  TaskFixture fixture;
  std::filesystem::remove(fixture.path);
  auto task = fixture.task(uR"({"groupBy":["status"]})");
  TaskFixture::runToEnd(*task);
  const AnalysisSnapshot snapshot = task->snapshot();
  EXPECT_TRUE(snapshot.finished);
  // The 72 hits split into 60 unreadable lines and 12 repeats. A repeat is recognised by its
  // position without reading the line, so it is not counted as unreadable a second time.
  EXPECT_EQ(snapshot.unreadable, 60u);
  EXPECT_EQ(snapshot.repeats, 12u);
  EXPECT_EQ(snapshot.result.rowsSeen, 0u);
}

TEST(SessionAnalysisTest, AStoppedTaskFinishesCancelledAndSequenceMembersAreNeverRepeats) {
  TaskFixture fixture;
  // Two members of one sequence on the same line: both are rows.
  fixture.search.totals.stored.resize(2);
  // The copy has the same source and position as the first hit, which would make it a repeat if
  // the two were not members of a sequence.
  fixture.search.totals.stored[1] = fixture.search.totals.stored[0];
  fixture.search.totals.stored[0].group = 0;
  fixture.search.totals.stored[1].group = 0;
  fixture.search.totals.stored[1].step = 1;
  auto task = fixture.task(uR"({"groupBy":["user"]})");
  TaskFixture::runToEnd(*task);
  EXPECT_EQ(task->snapshot().repeats, 0u);
  EXPECT_EQ(task->snapshot().result.rowsSeen, 2u);

  auto stopped = fixture.task(uR"({"groupBy":["user"]})");
  // Stopping before the first slice shows that the flag is looked at before any work: the slice
  // handles no hit and still leaves a finished snapshot.
  stopped->stop();
  EXPECT_FALSE(stopped->slice());
  const AnalysisSnapshot snapshot = stopped->snapshot();
  EXPECT_TRUE(stopped->done());
  EXPECT_TRUE(snapshot.finished);
  EXPECT_TRUE(snapshot.cancelled);
  EXPECT_EQ(snapshot.hitsDone, 0u);
}

}  // namespace
}  // namespace qv
