/*
 * Calls listJobs directly on a JobList that the test fills, and reads the parsed answer for order,
 * filters, paging and the state of the history. Jobs get explicit times and the list numbers them
 * from 1 in the order they are added, so expected ids can be worked out from the loop that adds
 * them. The environment holds a pointer to the list, and clearing it gives the case where no jobs
 * are available.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/text/utf/Utf.h"
#include "jobs/joblist/JobList.h"
#include "mcp/handlers/ToolHandlers.h"
#include "support/protocol/ParsedJson.h"

namespace qv::mcp::detail {
namespace {

// Job times count 10,000,000 ticks to the second, so one tick is 100 nanoseconds.
constexpr std::int64_t kSecond = 10'000'000;
constexpr std::int64_t kStart = 134'000'000'000'000'000;

class ListJobs : public ::testing::Test {
 protected:
  ListJobs() {
    list_.setSession(u"node-1", u"inst-now");
    environment_.jobs = &list_;
  }

  // Returns the number the list gave the job, which finish() needs later. A job added here counts
  // as running until it is finished.
  std::uint64_t addJob(JobType type, JobRequester origin, std::int64_t at, std::u16string title = u"a job") {
    JobSpec job;
    job.type = type;
    job.origin.kind = origin;
    job.title = std::move(title);
    return list_.add(std::move(job), at);
  }

  // Uses EXPECT because a gtest ASSERT returns without a value and cannot be used in a function
  // that returns one. After a failed check the parsing still goes on, so the message names the
  // arguments that caused it.
  JsonNode answer(const std::string& arguments) {
    const ToolOutcome outcome = listJobs(arguments, environment_);
    EXPECT_FALSE(outcome.isError()) << arguments << ": " << toUtf8(outcome.message);
    return test::parsedJson(utf8ToUtf16(outcome.answer));
  }

  // Dereferences the "jobs" member without a check, so an answer must carry that list even when it
  // is empty.
  static std::vector<std::u16string> ids(const JsonNode& answer) {
    std::vector<std::u16string> out;
    for (const JsonNode& job : JsonNode::find(&answer, u"jobs")->children)
      out.push_back(JsonNode::textOf(JsonNode::find(&job, u"id")));
    return out;
  }

  JobList list_;
  InvestigationEnvironment environment_;
};

TEST_F(ListJobs, ListsNewestFirstFilteredAndPaged) {
  // Odd n make searches and even n exports, and the id is n + 1. The searches therefore have the
  // even ids 2 to 24, twelve in all, and the 25 jobs stay running.
  for (int n = 0; n < 25; ++n)
    addJob(n % 2 ? JobType::Search : JobType::Export, JobRequester::User, kStart + n * kSecond);
  // Added last and with the latest time, so it gets id 26 and must head the list.
  const std::uint64_t failed = addJob(JobType::Hash, JobRequester::Varnek, kStart + 100 * kSecond);
  list_.finish(failed, JobStatus::Failed, u"could not read it", kStart + 101 * kSecond);

  // Without arguments a page holds 20 of the 26 jobs, so the next offset is 20 and more remain.
  const JsonNode first = answer("{}");
  EXPECT_EQ(ids(first).size(), 20u);
  EXPECT_EQ(ids(first).front(), u"26");
  EXPECT_EQ(JsonNode::textOf(JsonNode::find(&first, u"total")), u"26");
  EXPECT_EQ(JsonNode::textOf(JsonNode::find(&first, u"nextOffset")), u"20");
  EXPECT_EQ(JsonNode::textOf(JsonNode::find(&first, u"hasMore")), u"true");
  EXPECT_EQ(JsonNode::textAt(&first, {u"history", u"runtimeOnly"}), u"true");
  EXPECT_EQ(JsonNode::textAt(&first, {u"history", u"running"}), u"25");

  // An offset past the end is no error. The answer is empty and repeats the offset it was given,
  // 40, instead of falling back to the total of 26.
  const JsonNode beyond = answer(R"({"offset":40})");
  EXPECT_TRUE(ids(beyond).empty());
  EXPECT_EQ(JsonNode::textOf(JsonNode::find(&beyond, u"nextOffset")), u"40");
  EXPECT_EQ(JsonNode::textOf(JsonNode::find(&beyond, u"hasMore")), u"false");

  const JsonNode searches = answer(R"({"type":"search","limit":3})");
  EXPECT_EQ(ids(searches), (std::vector<std::u16string>{u"24", u"22", u"20"}));
  // The total counts all jobs that match the filter, not the three on this page.
  EXPECT_EQ(JsonNode::textOf(JsonNode::find(&searches, u"total")), u"12");

  const JsonNode own = answer(R"({"origin":"varnek","status":"failed"})");
  ASSERT_EQ(ids(own), (std::vector<std::u16string>{u"26"}));
  const JsonNode& job = JsonNode::find(&own, u"jobs")->children.front();
  EXPECT_EQ(JsonNode::textOf(JsonNode::find(&job, u"failureReason")), u"could not read it");
  // Filters are combined: the single hash job has failed, so asking for running ones finds
  // nothing.
  EXPECT_EQ(ids(answer(R"({"status":"running","type":"hash"})")).size(), 0u);
  EXPECT_EQ(ids(answer(R"({"session":"previous"})")).size(), 0u);
}

TEST_F(ListJobs, RefusesBadFiltersWithTheirNamesAndAnswersUnavailableWithoutAWindow) {
  const struct {
    std::string arguments;
    // Left empty where just the category is checked. The filled ones are compared whole, so the
    // list of accepted values in a refusal is pinned, and "Varnek" shows that the values are
    // case-sensitive.
    std::u16string message;
  } cases[] = {
      {R"({"origin":"Varnek"})", u"\"origin\": one of user aiClient alert varnek"},
      {R"({"type":"file"})", u"\"type\": one of search index export evidence incident archive hash other"},
      {R"({"status":1})", u"\"status\": one of running completed incomplete failed cancelled"},
      {R"({"resultId":24})",
       u"\"resultId\": a search number (\"24\") or a package id (\"ev-...\") as a string."},
      {R"({"limit":101})", u""},
      {R"({"owner":"me"})", u""},
  };
  for (const auto& c : cases) {
    const ToolOutcome outcome = listJobs(c.arguments, environment_);
    EXPECT_EQ(outcome.category, "invalid_arguments") << c.arguments;
    if (!c.message.empty()) {
      EXPECT_EQ(outcome.message, c.message);
    }
  }
  // The same call with "{}" succeeds while a list is set, so the category here comes from the
  // missing pointer.
  environment_.jobs = nullptr;
  EXPECT_EQ(listJobs("{}", environment_).category, "unavailable");
}

TEST_F(ListJobs, ASecretInAJobTitleIsMaskedAndADegradedHistorySaysSo) {
  addJob(JobType::Search, JobRequester::AiClient, kStart, u"search password=hunter2secret");
  environment_.jobHistoryProblem = u"the disk is full";
  const JsonNode listed = answer("{}");
  const std::u16string title =
      JsonNode::textOf(JsonNode::find(&JsonNode::find(&listed, u"jobs")->children.front(), u"title"));
  // Checks that the secret is gone, not what stands in its place, so the form of the mask may
  // change freely.
  EXPECT_EQ(title.find(u"hunter2secret"), std::u16string::npos) << toUtf8(title);
  // A problem with the stored history does not fail the call: the job is still listed, and the
  // history block carries the reason.
  EXPECT_EQ(JsonNode::textAt(&listed, {u"history", u"degraded"}), u"true");
  EXPECT_EQ(JsonNode::textAt(&listed, {u"history", u"problem"}), u"the disk is full");
  EXPECT_NE(JsonNode::textOf(JsonNode::find(&listed, u"note")).find(u"session \"previous\""),
            std::u16string::npos);
}

}  // namespace
}  // namespace qv::mcp::detail
