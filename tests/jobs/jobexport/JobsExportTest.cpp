/*
 * Checks the CSV and JSON exports of a list of jobs, written into a MemorySink and compared as
 * text. The JobExportContext supplies all that depends on the surroundings: the time of the
 * export, the running instance and the conversion to local time. With these fixed, the expected
 * times and durations can be worked out by hand.
 */
#include "jobs/jobexport/JobsExport.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

constexpr std::int64_t kExportNow = 134'000'000'000'000'000;
// 3600 seconds of 10,000,000 ticks each.
constexpr std::int64_t kHourTicks = 36'000'000'000;

JobExportContext contextAtNow() {
  JobExportContext context;
  context.exportedAt = kExportNow;
  context.instanceId = u"this";
  context.productVersion = u"1.0";
  // A fixed shift of one hour replaces the time zone of the machine, so the local times read
  // +01:00 everywhere.
  context.toLocal = [](std::int64_t utc) { return std::optional<std::int64_t>(utc + kHourTicks); };
  return context;
}

// Started 2 s and finished 0.5 s before the export, which gives a duration of 1.5 s. Its instance
// is not the one in the context, so it counts as a job of an earlier session. The title begins
// like a spreadsheet formula and the description holds a semicolon, to test the guarding and the
// quoting.
Job finishedJob() {
  Job job;
  job.number = 7;
  job.instance = u"earlier";
  job.type = JobType::Export;
  job.title = u"=SUM(A1)";
  job.description = u"rows; all";
  job.status = JobStatus::Failed;
  job.outcome = u"disk full";
  job.created = kExportNow - 20'000'000;
  job.started = kExportNow - 20'000'000;
  job.finished = kExportNow - 5'000'000;
  return job;
}

// Splits at CRLF without regard to quotes, which is enough as long as no field contains a line
// break.
std::vector<std::string> csvLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

TEST(JobsExportTest, CsvGuardsFormulasQuotesSeparatorsAndMarksEarlierSessions) {
  MemorySink sink;
  ASSERT_TRUE(writeJobsCsv({finishedJob()}, contextAtNow(), sink, nullptr));
  // The file starts with the three bytes of the UTF-8 byte order mark, which are cut off before
  // the lines are split. rfind(text, 0) == 0 tests for a prefix.
  ASSERT_EQ(sink.bytes().rfind("\xEF\xBB\xBF", 0), 0u);
  const std::vector<std::string> lines = csvLines(sink.bytes().substr(3));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("JobId,Type,Title,Description,DescriptionSource,Status,Created,", 0), 0u);
  // The apostrophe keeps a spreadsheet from running the title as a formula. The time is 14:13:20
  // less 2 s, plus the hour of toLocal: 15:13:18.
  EXPECT_EQ(
      lines[1].rfind("7,Export,'=SUM(A1),\"rows; all\",generated,Failed,2025-08-18 15:13:18 +01:00,", 0), 0u)
      << lines[1];
  EXPECT_NE(lines[1].find(",1.500,"), std::string::npos) << lines[1];
  // A failed job repeats its outcome as the reason of the failure.
  EXPECT_NE(lines[1].find(",disk full,disk full,"), std::string::npos) << lines[1];
  EXPECT_TRUE(lines[1].ends_with(",earlier,earlier-7,previous")) << lines[1];
}

TEST(JobsExportTest, JsonHoldsTheHeadAndOneObjectPerJobAndAnEmptySelectionEndsCleanly) {
  Job running;
  running.number = 8;
  running.instance = u"this";
  running.type = JobType::Search;
  running.status = JobStatus::Running;
  // With no finished time, the elapsed time runs up to the export: 10,000,000 ticks are 1000 ms.
  running.started = kExportNow - 10'000'000;
  running.progress = 0.25;
  running.statusText = u"reading";
  MemorySink sink;
  ASSERT_TRUE(writeJobsJson({finishedJob(), running}, contextAtNow(), sink, nullptr));
  const std::string& json = sink.bytes();
  EXPECT_EQ(
      json.rfind("{\"kind\":\"varnek.jobs\",\"schemaVersion\":1,\"exportedAt\":\"2025-08-18T14:13:20.000Z\"",
                 0),
      0u)
      << json;
  EXPECT_NE(
      json.find(
          "\"history\":{\"runtimeOnly\":true,\"persisted\":false,\"finishedKept\":500,\"maxAgeHours\":168}"),
      std::string::npos);
  EXPECT_NE(json.find("\"status\":\"failed\""), std::string::npos);
  EXPECT_NE(json.find("\"outcome\":\"disk full\",\"failureReason\":\"disk full\""), std::string::npos);
  EXPECT_NE(json.find("\"elapsedMs\":1000,\"progress\":0.25,\"detail\":\"reading\""), std::string::npos)
      << json;
  EXPECT_EQ(json.substr(json.size() - 4), "\n]}\n");

  // Without jobs the array still opens and closes, so the output stays valid JSON.
  MemorySink empty;
  ASSERT_TRUE(writeJobsJson({}, contextAtNow(), empty, nullptr));
  EXPECT_TRUE(empty.bytes().ends_with("\"jobs\":[\n]}\n")) << empty.bytes();
}

TEST(JobsExportTest, ASetCancelFlagStopsBeforeTheNextJob) {
  // Set before the call, so the writer has to look at the flag before the first job. The other
  // tests pass null and cannot be cancelled.
  std::atomic<bool> cancel{true};
  MemorySink sink;
  const Status written = writeJobsCsv({finishedJob()}, contextAtNow(), sink, &cancel);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind, ErrorKind::Cancelled);
}

}  // namespace
}  // namespace qv
