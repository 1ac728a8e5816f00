// The AI metric monitoring tools through their handlers: the bounds of a request, the binding of a set to
// a process (looked up on a worker), an instance or nothing, and the answers of the window's start and stop.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "ai/trace/TraceRecords.h"
#include "core/text/utf/Utf.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/pending/PendingTool.h"
#include "mcp/tools/blocks/ToolWorkspace.h"
#include "mcp/tools/metrics/MetricMonitoringTools.h"
#include "mcp/tools/trace/FamilyTrace.h"
#include "support/metrics/FakeMetricProvider.h"
#include "support/protocol/ParsedJson.h"

namespace qv::mcp::detail {
namespace {

// Adds a fake source of metrics and processes and plays the window's part with two callbacks, so
// the tests can see what a handler passes on and what it makes of the reply.
class MetricMonitoringTools : public test::ToolWorkspace {
 protected:
  MetricMonitoringTools() {
    // Releases the workspace the base fixture may hold before another is built on the same first_
    // and second_, so the two do not exist side by side. The new one is needed because the
    // provider is handed over at construction.
    workspace_.reset();
    // Further processes of one name carry a # and a number, so "svc" stands for three processes
    // here and PID 12 is the third of them.
    provider_->processes = {{u"svc", 10}, {u"svc#1", 11}, {u"svc#2", 12}, {u"other", 13}};
    workspace_ = std::make_unique<Workspace>(Settings(), first_, second_, Workspace::Callbacks{}, provider_);
    // The window's part: it answers the request as a running monitoring, or refuses a set it lacks.
    environment_.startMetricMonitoring = [this](const MetricMonitoringRequest& request)
        -> std::variant<MetricMonitoringInfo, AiMonitoringRefusal> {
      // Recorded before the refusal below, so requests_ shows what got as far as the window,
      // accepted or not. An empty list proves that a handler refused by itself.
      requests_.push_back(request);
      if (request.setId == u"builtin:disk")
        return AiMonitoringRefusal{u"resource_budget_denied", u"too many",
                                   u"{\"bound\":\"concurrentAiMonitorings\"}"};
      MetricMonitoringInfo info;
      info.monitor.id = u"m0123456789abcdef";
      info.monitor.name = u"AI: " + request.target;
      info.monitor.metricSet = request.setId;
      info.monitor.intervalMs = request.intervalMs;
      info.startedAt = 1'000'000'000;
      // The duration is in milliseconds and the times are in steps of 100 nanoseconds, hence the
      // factor: 5 minutes are 300,000 ms or 3,000,000,000 steps.
      info.expiresAt = info.startedAt + request.durationMs * 10'000;
      info.target = request.target;
      info.metrics = {test::fakeMetric(u"Available Bytes")};
      return info;
    };
    // Ignores the id and always reports a monitoring that ran out, with its end equal to its
    // expiry. This is the case in which a stop comes too late.
    environment_.stopMetricMonitoring =
        [](std::u16string_view) -> std::variant<MetricMonitoringInfo, AiMonitoringRefusal> {
      MetricMonitoringInfo info;
      info.monitor.id = u"m0123456789abcdef";
      info.state = AiMonitoringState::expired;
      info.startedAt = 1;
      info.expiresAt = 2;
      info.endedAt = 2;
      return info;
    };
  }

  // A handler answers at once or leaves a pending tool behind, for instance when a process has to
  // be looked up on a worker. That one is polled every 5 ms for up to 30 seconds, so a stuck
  // lookup fails the test instead of hanging it.
  ToolOutcome call(std::string_view tool, const std::string& arguments) {
    ToolStart start = callHandler(tool, arguments, environment_, workspace_.get());
    if (!start.pending) return std::move(start.outcome);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
      // The false says that the tool's own deadline has not passed, whatever the clock says, so
      // the outcome is not one forced by a timeout.
      if (auto outcome = start.pending->poll(workspace_.get(), false)) return std::move(*outcome);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << tool << " did not finish";
    return {};
  }
  // For calls that must succeed. A failure prints the category and the message before the parsing
  // goes on.
  JsonNode answer(std::string_view tool, const std::string& arguments) {
    const ToolOutcome outcome = call(tool, arguments);
    EXPECT_FALSE(outcome.isError()) << tool << ": " << outcome.category << " " << toUtf8(outcome.message);
    return test::parsedJson(utf8ToUtf16(outcome.answer));
  }

  // Shared with the workspace. The member initialiser runs before the constructor's body, so the
  // process list can be filled before the workspace sees the provider.
  std::shared_ptr<test::FakeMetricProvider> provider_ = std::make_shared<test::FakeMetricProvider>();
  std::vector<MetricMonitoringRequest> requests_;
};

TEST_F(MetricMonitoringTools, RefusesRequestsOutsideTheBounds) {
  const struct {
    const char* arguments;
    const char* category;
    // A part of the expected text, not all of it. It tells apart refusals of the same category: 15
    // seconds lies within the range but is not an offered interval, while 4 is out of range.
    std::u16string_view message;
  } cases[] = {
      {R"({"metricSetId":"builtin:host","intervalSeconds":15,"durationMinutes":5})", "invalid_arguments",
       u"\"intervalSeconds\" is 5, 10 or 30"},
      {R"({"metricSetId":"builtin:host","intervalSeconds":4,"durationMinutes":5})", "invalid_arguments",
       u"from 5 to 30"},
      {R"({"metricSetId":"builtin:host"})", "invalid_arguments",
       u"\"durationMinutes\" (1 to 60) is required"},
      {R"({"metricSetId":"builtin:host","durationMinutes":61})", "invalid_arguments", u"from 1 to 60"},
      {R"({"metricSetId":"builtin:nothing","durationMinutes":5})", "not_found", u"Give the \"metricSetId\""},
      {R"({"durationMinutes":5})", "invalid_arguments", u"Give the \"metricSetId\""},
      {R"({"metricSetId":"builtin:host","durationMinutes":5,"instance":"x"})", "invalid_arguments",
       u"This Metric Set takes no \"instance\"."},
      {R"({"metricSetId":"builtin:host","durationMinutes":5,"process":"svc"})", "invalid_arguments",
       u"not applied to a process"},
      {R"({"metricSetId":"builtin:process","durationMinutes":5})", "invalid_arguments", u"- one of them."},
      {R"({"metricSetId":"builtin:process","durationMinutes":5,"process":"/usr/bin/svc"})",
       "invalid_arguments", u"no path, no wildcard"},
      {R"({"metricSetId":"builtin:process","durationMinutes":5,"pid":0})", "invalid_arguments",
       u"\"pid\" is a process id"},
      {R"({"metricSetId":"builtin:process","durationMinutes":5,"pid":99})", "not_found",
       u"No running process has PID 99."},
  };
  // The cases mix refusals on the arguments alone with one that needs the process list, PID 99, so
  // call() has to cope with both ways of answering.
  for (const auto& one : cases) {
    const ToolOutcome outcome = call("varnek_start_metric_monitoring", one.arguments);
    EXPECT_EQ(outcome.category, one.category) << one.arguments;
    EXPECT_NE(outcome.message.find(one.message), std::u16string::npos)
        << one.arguments << toUtf8(outcome.message);
  }
  // Not one of the refused requests got as far as the window's callback.
  EXPECT_TRUE(requests_.empty());
  // The request is well formed, so the missing callback is what makes the tool unavailable.
  environment_.startMetricMonitoring = nullptr;
  EXPECT_EQ(call("varnek_start_metric_monitoring", R"({"metricSetId":"builtin:host","durationMinutes":5})")
                .category,
            "unavailable");
}

// Covers three bindings: a name that runs, a PID, and a name that does not run yet.
TEST_F(MetricMonitoringTools, AProcessSetFollowsTheProcessLookedUp) {
  const JsonNode named = answer(
      "varnek_start_metric_monitoring",
      R"({"metricSetId":"builtin:process","process":"svc.exe","durationMinutes":60,"intervalSeconds":10})");
  // An ASSERT, since the lines below index the first request.
  ASSERT_EQ(requests_.size(), 1u);
  // "svc.exe" is reduced to the name the provider uses. A PID of 0 in the request means that the
  // set follows the name and is not pinned to one process.
  EXPECT_EQ(requests_[0].choiceName, u"svc");
  EXPECT_EQ(requests_[0].pid, 0u);
  EXPECT_EQ(requests_[0].intervalMs, 10'000u);
  // 60 minutes times 60,000 ms.
  EXPECT_EQ(requests_[0].durationMs, 3'600'000);
  // Counts svc, svc#1 and svc#2; the number suffix does not make a different name.
  EXPECT_EQ(JsonNode::textAt(&named, {u"process", u"processesWithThisName"}), u"3");
  EXPECT_EQ(JsonNode::textAt(&named, {u"process", u"binding"}), u"followName");
  EXPECT_EQ(JsonNode::textAt(&named, {u"durationMinutes"}), u"60");
  EXPECT_EQ(JsonNode::textAt(&named, {u"state"}), u"active");
  // The retention (15 minutes by default) is shorter than the monitoring: the client is told.
  const JsonNode* notes = JsonNode::find(&named, u"notes");
  ASSERT_NE(notes, nullptr);
  EXPECT_NE(notes->children.back().text.find(u"Varnek keeps the last 15 minutes"), std::u16string::npos);

  const JsonNode pinned = answer("varnek_start_metric_monitoring",
                                 R"({"metricSetId":"builtin:process","pid":12,"durationMinutes":5})");
  EXPECT_EQ(requests_.back().pid, 12u);
  // PID 12 is listed as "svc#2", but the target shows the plain name with the PID, as the suffix
  // says nothing lasting about the process.
  EXPECT_EQ(requests_.back().target, u"svc (PID 12)");
  EXPECT_EQ(JsonNode::textAt(&pinned, {u"process", u"binding"}), u"pinPid");

  const JsonNode absent =
      answer("varnek_start_metric_monitoring",
             R"({"metricSetId":"builtin:process","process":"later","durationMinutes":5})");
  // A name that is not running is accepted, because a set that follows a name can wait for the
  // process; a note tells the client. A PID that does not run is refused, as the first test shows.
  EXPECT_EQ(JsonNode::textAt(&absent, {u"process", u"runningNow"}), u"false");
  EXPECT_NE(JsonNode::find(&absent, u"notes")->children[0].text.find(u"No process of this name runs now"),
            std::u16string::npos);
}

TEST_F(MetricMonitoringTools, TheWindowsRefusalAndAStopReachTheClient) {
  const ToolOutcome refused =
      call("varnek_start_metric_monitoring", R"({"metricSetId":"builtin:disk","durationMinutes":5})");
  // The category is the one the callback gave, passed on unchanged, so the client learns the
  // window's own reason.
  EXPECT_EQ(refused.category, "resource_budget_denied");
  const JsonNode stopped = answer("varnek_stop_metric_monitoring", R"({"monitoringId":"m0123456789abcdef"})");
  // Stopping a monitoring that has already ended is a success: the answer gives the state it ended
  // in and a note, not an error.
  EXPECT_EQ(JsonNode::textAt(&stopped, {u"state"}), u"expired");
  EXPECT_EQ(JsonNode::find(&stopped, u"notes")->children[0].text,
            u"It had already ended at its time - nothing to stop.");
  // An id is an m and sixteen lowercase hexadecimal digits. Capitals, a short id and a missing one
  // are refused before the stop callback could answer, which would accept whatever it is given.
  for (const char* bad : {R"({"monitoringId":"m0123456789ABCDEF"})", R"({"monitoringId":"m012"})", "{}"})
    EXPECT_EQ(call("varnek_stop_metric_monitoring", bad).category, "invalid_arguments") << bad;
}

// Calls describeToolFamily with the texts of a real call and its answer, then checks what the
// trace event keeps of them.
TEST_F(MetricMonitoringTools, TheInvestigationRecordsWhatAMonitoringStartedAndNotTheAnswer) {
  const std::string arguments =
      R"({"metricSetId":"builtin:process","pid":12,"durationMinutes":5,"intervalSeconds":10})";
  const ToolOutcome outcome = call("varnek_start_metric_monitoring", arguments);
  ASSERT_FALSE(outcome.isError());
  TraceEvent event;
  // Put in beforehand to show that the arguments are replaced and not added to; the exact
  // comparison below would fail if this text were still there.
  event.args = {{u"description", u"a long text the client wrote"}};
  describeToolFamily(u"varnek_start_metric_monitoring", arguments, outcome.answer, event);
  EXPECT_EQ(event.activity, u"monitoring:m0123456789abcdef");
  // Wants kind, id and role in one and the same reference. Three separate searches could be
  // satisfied by parts of different ones.
  const auto hasRef = [&](std::u16string_view kind, std::u16string_view id, std::u16string_view role) {
    return std::any_of(event.refs.begin(), event.refs.end(), [&](const TraceRef& ref) {
      return ref.kind == kind && ref.id == id && ref.role == role;
    });
  };
  EXPECT_TRUE(hasRef(u"monitor", u"m0123456789abcdef", u"started"));
  EXPECT_TRUE(hasRef(u"metricSet", u"builtin:process", u"collected"));
  // The request gave just the PID, so the name in this reference has to come from the answer.
  EXPECT_TRUE(hasRef(u"process", u"svc:12", u"observed"));
  // Compared as a whole and in order. Interval and duration are kept in readable form, 10 s and 5
  // min, under names of their own.
  EXPECT_EQ(event.args, (TracePairs{{u"metricSetId", u"builtin:process"},
                                    {u"pid", u"12"},
                                    {u"interval", u"10 s"},
                                    {u"duration", u"5 min"}}));
  EXPECT_NE(std::find(event.results.begin(), event.results.end(),
                      std::pair<std::u16string, std::u16string>(u"state", u"active")),
            event.results.end());

  // A refused stop still names the monitoring it was about.
  TraceEvent refused;
  // There is no answer to read after a refusal, so the id has to be taken from the arguments.
  describeToolFamily(u"varnek_stop_metric_monitoring", R"({"monitoringId":"m00000000000000ff"})", {},
                     refused);
  EXPECT_TRUE(std::any_of(refused.refs.begin(), refused.refs.end(), [](const TraceRef& ref) {
    return ref.id == u"m00000000000000ff" && ref.role == u"stopped";
  }));

  TraceEvent saved;
  // The opposite case: the arguments are empty and the format's id is found in the answer. It goes
  // into the reference, and the results keep nothing but the saved flag.
  describeToolFamily(u"varnek_save_format", "{}", R"({"saved":true,"formatId":"custom:acme.orders"})", saved);
  ASSERT_EQ(saved.refs.size(), 1u);
  EXPECT_EQ(saved.refs[0].kind, u"format");
  EXPECT_EQ(saved.refs[0].role, u"changed");
  EXPECT_EQ(saved.results, (TracePairs{{u"saved", u"true"}}));
}

// Runs in real time, at least two seconds for each sample, as the tool waits for its duration
// before it answers.
TEST_F(MetricMonitoringTools, ASampleMeasuresTheProcessForItsDurationAndReleasesItsMetrics) {
  const auto started = std::chrono::steady_clock::now();
  const JsonNode sample = answer("varnek_sample_process", R"({"process":"svc.exe","durationMs":2000})");
  // The lower bound is 100 ms short of the duration asked for, which leaves room for timer
  // granularity. There is no upper bound here, so a slow machine does not fail the test.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1'900));
  EXPECT_EQ(JsonNode::textAt(&sample, {u"metricSet"}), u"builtin:process");
  EXPECT_EQ(JsonNode::textAt(&sample, {u"process", u"name"}), u"svc");
  EXPECT_EQ(JsonNode::textAt(&sample, {u"process", u"processesWithThisName"}), u"3");
  EXPECT_EQ(JsonNode::textAt(&sample, {u"complete"}), u"true");
  EXPECT_EQ(JsonNode::textAt(&sample, {u"collectedFor"}), u"AI client: svc");
  EXPECT_EQ(JsonNode::textAt(&sample, {u"resourceClass"}), u"moderate");
  EXPECT_GT(JsonNode::find(&sample, u"metrics")->children.size(), 0u);
  // Nothing collects the process any more once the sample answered.
  for (const MetricSeriesInfo& series : workspace_->metricService().allSeries())
    EXPECT_EQ(series.intervalMs, 0u);

  const JsonNode pinned = answer("varnek_sample_process", R"({"pid":12,"durationMs":2000})");
  EXPECT_EQ(JsonNode::textAt(&pinned, {u"process", u"binding"}), u"pinPid");
  // The label adds the PID when the sample is pinned to one; the sample by name above has the name
  // alone.
  EXPECT_EQ(JsonNode::textAt(&pinned, {u"collectedFor"}), u"AI client: svc [PID 12]");

  // The edges matter most: 4294967296 is one more than 32 bits can hold and must be refused, not
  // wrapped to 0, and 1999 ms is one below the accepted duration of 2000. Unlike a monitoring, a
  // sample needs a process that runs now, so an unknown name is not found.
  const struct {
    const char* arguments;
    const char* category;
  } refusals[] = {{R"({"process":"svc","pid":10})", "invalid_arguments"},
                  {"{}", "invalid_arguments"},
                  {R"({"pid":0})", "invalid_arguments"},
                  {R"({"pid":4294967296})", "invalid_arguments"},
                  {R"({"process":"/bin/svc"})", "invalid_arguments"},
                  {R"({"process":"svc","durationMs":1999})", "invalid_arguments"},
                  {R"({"process":"nobody"})", "not_found"},
                  {R"({"pid":99})", "not_found"}};
  for (const auto& one : refusals)
    EXPECT_EQ(call("varnek_sample_process", one.arguments).category, one.category) << one.arguments;
}

TEST_F(MetricMonitoringTools, AtMostTwoSamplingsRunAtOnce) {
  // Started with callHandler and not with call(), which would poll the sample to its end. The two
  // pending tools must stay alive to hold both places.
  ToolStart first =
      callHandler("varnek_sample_process", R"({"process":"svc"})", environment_, workspace_.get());
  ToolStart second =
      callHandler("varnek_sample_process", R"({"process":"svc"})", environment_, workspace_.get());
  ASSERT_TRUE(first.pending && second.pending);
  // The arguments are the same as for the two that were accepted, so the refusal is due to their
  // number alone.
  const ToolOutcome third = call("varnek_sample_process", R"({"process":"svc"})");
  EXPECT_EQ(third.category, "resource_budget_denied");
  EXPECT_EQ(third.details, R"({"bound":"concurrentProcessSamplings","limit":2})");
  // Destroying a pending tool gives its place back, even though its sample never finished.
  second.pending.reset();
  // While first still holds one place, this call gets past the limit and fails on the name
  // instead. An unknown name serves well here because the test need not wait for a whole sample.
  EXPECT_EQ(call("varnek_sample_process", R"({"process":"nobody"})").category, "not_found");
}

// The suffix is removed when digits follow the #: "chrome#3" becomes "chrome", while a bare # or a
// letter after it belongs to the name.
TEST(ProcessBaseName, DropsOnlyANumberSuffix) {
  EXPECT_EQ(processBaseName(u"chrome#3"), u"chrome");
  EXPECT_EQ(processBaseName(u"chrome#"), u"chrome#");
  EXPECT_EQ(processBaseName(u"a#b"), u"a#b");
  EXPECT_EQ(processBaseName(u"plain"), u"plain");
}

}  // namespace
}  // namespace qv::mcp::detail
