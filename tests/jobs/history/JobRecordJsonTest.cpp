/*
 * Checks both directions of the JSON line that stores one job. writeJobRecordJson() turns a Job
 * into text, with secrets redacted and search descriptions optionally replaced, and
 * readJobRecordJson() gives a Job back or nothing when the line breaks a rule. fullJob() supplies
 * a job with most members set for the writing tests, while lineWith() builds small lines by hand
 * so that the reader can be given input the writer would not produce. Values that belong to a
 * running session, such as the id and the progress, are not in the record, and the reader fills
 * them in.
 */
#include "jobs/history/JobRecordJson.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// In 100-ns ticks; the writer shows it as 2025-08-18T14:13:20.0000000Z.
constexpr std::int64_t kRecordCreated = 134'000'000'000'000'000;
constexpr std::u16string_view kRecordInstance = u"0123456789abcdef0123456789abcdef";

// The id 7 and the number 24 differ on purpose, so a record that mixed them up would show. The
// times lie one tick and one second (10,000,000 ticks) after the creation, which tests all seven
// decimals. Three warnings are counted but two texts kept, as happens when a job has more warnings
// than it stores.
Job fullJob() {
  Job job;
  job.id = 7;
  job.number = 24;
  job.instance = std::u16string(kRecordInstance);
  job.type = JobType::Export;
  job.title = u"Export \"rows\"\tnow";
  job.description = u"for the audit";
  job.descriptionGiven = true;
  job.status = JobStatus::Completed;
  job.created = kRecordCreated;
  job.started = kRecordCreated + 1;
  job.finished = kRecordCreated + 10'000'000;
  job.origin.kind = JobRequester::AiClient;
  job.origin.via = u"mcp-stdio";
  // The empty name is left out of the written object, while the result below has a name and writes
  // it.
  job.origin.object = {JobRefKind::Search, u"3", u""};
  job.origin.request = u"varnek_export";
  job.scope = {JobScopeKind::SearchResults, u"3 sources", u"/var/log", 3};
  job.result = {JobRefKind::File, u"/tmp/out.tsv", u"out.tsv"};
  job.outcome = u"12 rows";
  job.warnings = {u"one", u"two"};
  job.warningCount = 3;
  return job;
}

// Takes a new redactor for each record, so no test depends on what another one wrote.
std::string recordOf(const Job& job, bool keepSearchText = true) {
  JobTextRedactor redactor;
  return writeJobRecordJson(job, redactor, keepSearchText);
}

// Compares the whole line, so a new, renamed or moved member fails here. The quote and the tab in
// the title come out as \" and \t.
TEST(JobRecordJsonTest, WritesTheMembersInOrderWithTheirEscapes) {
  EXPECT_EQ(
      recordOf(fullJob()),
      "{\"v\":1,\"uid\":\"0123456789abcdef0123456789abcdef-24\",\"instance\":"
      "\"0123456789abcdef0123456789abcdef\",\"number\":24,\"type\":\"export\","
      "\"title\":\"Export \\\"rows\\\"\\tnow\",\"description\":\"for the audit\",\"descriptionSource\":"
      "\"given\",\"status\":\"completed\",\"created\":\"2025-08-18T14:13:20.0000000Z\",\"started\":"
      "\"2025-08-18T14:13:20.0000001Z\",\"finished\":\"2025-08-18T14:13:21.0000000Z\",\"origin\":{\"kind\":"
      "\"aiClient\",\"via\":\"mcp-stdio\",\"object\":{\"kind\":\"search\",\"id\":\"3\"},\"request\":"
      "\"varnek_export\"},\"scope\":{\"kind\":\"searchResults\",\"summary\":\"3 sources\",\"path\":"
      "\"/var/log\",\"sources\":3},\"result\":{\"kind\":\"file\",\"id\":\"/tmp/out.tsv\",\"name\":"
      "\"out.tsv\"},\"outcome\":\"12 rows\",\"warningCount\":3,\"warnings\":[\"one\",\"two\"]}");
}

// Changes the status to an interrupted failure, because an interrupted job needs its last known
// state as well and both must survive the round trip.
TEST(JobRecordJsonTest, AJobReadBackIsTheJobWritten) {
  Job written = fullJob();
  written.status = JobStatus::Failed;
  written.interrupted = true;
  written.lastKnownState = JobStatus::Queued;
  const std::optional<Job> read = readJobRecordJson(recordOf(written));
  ASSERT_TRUE(read.has_value());
  // The id holds within one session only. A read job has 0 until a list gives it a new one.
  EXPECT_EQ(read->id, 0u);
  EXPECT_EQ(read->number, 24u);
  EXPECT_EQ(read->instance, kRecordInstance);
  EXPECT_EQ(read->title, written.title);
  EXPECT_TRUE(read->descriptionGiven);
  EXPECT_EQ(read->status, JobStatus::Failed);
  EXPECT_TRUE(read->interrupted);
  EXPECT_EQ(read->lastKnownState, JobStatus::Queued);
  EXPECT_EQ(read->created, written.created);
  EXPECT_EQ(read->started, written.started);
  EXPECT_EQ(read->finished, written.finished);
  EXPECT_EQ(read->origin.object.id, u"3");
  EXPECT_EQ(read->origin.request, u"varnek_export");
  EXPECT_EQ(read->scope.sources, 3u);
  EXPECT_EQ(read->result.name, u"out.tsv");
  EXPECT_EQ(read->warnings.size(), 2u);
  EXPECT_EQ(read->warningCount, 3u);
  // Progress is not stored. A job that did not complete reads back as -1, meaning unknown, while a
  // completed one gets 1.
  EXPECT_EQ(read->progress, -1.0);
}

// Numbers start again in each instance, so the uid needs both parts. Without an instance there is
// no dash: "24", not "-24".
TEST(JobRecordJsonTest, TheUidIsTheInstanceAndNumberOrTheNumberAlone) {
  Job job;
  job.number = 24;
  EXPECT_EQ(jobUid(job), u"24");
  job.instance = u"abc";
  EXPECT_EQ(jobUid(job), u"abc-24");
}

// A minimal valid line with one member replaced or added.
std::string lineWith(std::string_view members) {
  // The added members follow the origin, so a non-empty argument has to begin with its own comma.
  return "{\"v\":1,\"uid\":\"5\",\"number\":5,\"type\":\"search\",\"status\":\"completed\","
         "\"origin\":{\"kind\":\"user\"}" +
         std::string(members) + "}";
}

// Each refused line differs from an accepted one in a single point, which keeps the cause of a
// failure clear. The table pairs near cases: interrupted needs a last state only when true, and a
// created time may be empty but not a word.
TEST(JobRecordJsonTest, RefusesALineThatBreaksAnyRule) {
  struct Case {
    const char* why;
    std::string line;
    bool accepted;
  };
  // Lines that change a required member are written out in full, because lineWith() can only add
  // and would leave the same key twice. For number 0 the uid is "0" too, so the two agree and the
  // number itself is the reason. Six warnings are one more than a job keeps. The torn line is the
  // first 40 characters of the minimal one, which leaves its object open.
  const Case cases[] = {
      {"minimal", lineWith(""), true},
      {"another version",
       "{\"v\":2,\"uid\":\"5\",\"number\":5,\"type\":\"search\",\"status\":\"completed\","
       "\"origin\":{\"kind\":\"user\"}}",
       false},
      {"uid of another number",
       "{\"v\":1,\"uid\":\"6\",\"number\":5,\"type\":\"search\",\"status\":"
       "\"completed\",\"origin\":{\"kind\":\"user\"}}",
       false},
      {"number 0",
       "{\"v\":1,\"uid\":\"0\",\"number\":0,\"type\":\"search\",\"status\":\"completed\","
       "\"origin\":{\"kind\":\"user\"}}",
       false},
      {"capital status",
       "{\"v\":1,\"uid\":\"5\",\"number\":5,\"type\":\"search\",\"status\":\"Completed\","
       "\"origin\":{\"kind\":\"user\"}}",
       false},
      {"no origin", "{\"v\":1,\"uid\":\"5\",\"number\":5,\"type\":\"search\",\"status\":\"completed\"}",
       false},
      {"unknown requester",
       "{\"v\":1,\"uid\":\"5\",\"number\":5,\"type\":\"search\",\"status\":\"completed\","
       "\"origin\":{\"kind\":\"robot\"}}",
       false},
      {"interrupted without last state", lineWith(",\"interrupted\":true"), false},
      {"not interrupted without last state", lineWith(",\"interrupted\":false"), true},
      {"empty created", lineWith(",\"created\":\"\""), true},
      {"created not a time", lineWith(",\"created\":\"soon\""), false},
      {"six warnings", lineWith(",\"warnings\":[\"1\",\"2\",\"3\",\"4\",\"5\",\"6\"]"), false},
      {"scope of empty kind", lineWith(",\"scope\":{\"kind\":\"\",\"summary\":\"x\"}"), true},
      {"title a number", lineWith(",\"title\":3"), false},
      {"torn", lineWith("").substr(0, 40), false},
      {"empty", "", false},
      {"an array", "[1]", false},
  };
  for (const Case& c : cases) EXPECT_EQ(readJobRecordJson(c.line).has_value(), c.accepted) << c.why;
  // A title this long refuses the whole line, whereas one of 200 characters is merely cut to its
  // limit.
  EXPECT_FALSE(readJobRecordJson(lineWith(",\"title\":\"" + std::string(70'000, 'x') + "\"")).has_value());
}

// A title of 200 characters comes back as its first 160, with no "..." at the end, unlike the cut
// a JobList makes for a new job.
TEST(JobRecordJsonTest, ReadingCutsLongTextsWithoutAMarkerAndCountsWarningTexts) {
  const std::optional<Job> read =
      readJobRecordJson(lineWith(",\"title\":\"" + std::string(200, 't') +
                                 "\",\"warningCount\":1,\"warnings\":[\"a\",\"b\"],\"created\":\"\""));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->title, std::u16string(160, u't'));
  // The line claims one warning but holds two texts, so the count is raised to 2. A count above
  // the number of texts stays, as the 3 in fullJob() does.
  EXPECT_EQ(read->warningCount, 2u);
  EXPECT_EQ(read->created, 0);
  EXPECT_EQ(read->progress, 1.0);
}

// Two separate protections. The fixed text replaces the description of a search when texts are not
// kept, and redaction applies to the descriptions that are written.
TEST(JobRecordJsonTest, SearchTextsAreReplacedUnlessKeptAndSecretsAreRedacted) {
  Job search = fullJob();
  search.type = JobType::Search;
  search.description = u"error AND user=bob";
  const std::optional<Job> hidden = readJobRecordJson(recordOf(search, false));
  ASSERT_TRUE(hidden.has_value());
  EXPECT_EQ(hidden->description, kSearchTextNotKept);
  // The job had a given description, but the fixed text is not the user's, so the flag is cleared
  // with it.
  EXPECT_FALSE(hidden->descriptionGiven);

  Job exported = fullJob();
  exported.description = u"login with password=hunter2secret";
  // Passing false here does not hide the description, because the setting concerns searches and
  // this is an export. Its password is redacted all the same.
  const std::string line = recordOf(exported, false);
  EXPECT_EQ(line.find("hunter2secret"), std::string::npos) << line;
  EXPECT_NE(line.find("[REDACTED:"), std::string::npos) << line;
}

}  // namespace
}  // namespace qv
