// The monitoring, evidence and file tools answered by the real main window: what an AI client reads comes
// from the window's own job list, file hashing, Metric Sets and Evidence Store.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "alerts/store/AlertDefinitionStore.h"
#include "app/alerts/AlertsComponent.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/McpWindow.h"
#include "app/frame/support/ShownFrame.h"
#include "app/framehost/peers/INodeIdentity.h"
#include "app/incidents/CIncidentsView.h"
#include "app/incidents/IIncidentStores.h"
#include "app/metrics/IMetricSets.h"
#include "app/status/StatusComponent.h"
#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "incidents/store/IncidentStore.h"
#include "jobs/joblist/JobList.h"
#include "metrics/sets/MetricSetStore.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/window/QtWaitFor.h"

namespace qv::app {
namespace {

using test::callOverSocket;
using test::McpWindow;
using test::memberAt;

// The first 64 characters sha256sum prints for the file; empty when the tool is not there.
std::string sha256sumOf(const std::string& path) {
  FILE* pipe = ::popen(("sha256sum '" + path + "' 2>/dev/null").c_str(), "r");
  if (!pipe) return {};
  char line[256] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  ::pclose(pipe);
  const std::string text = read ? line : "";
  return text.size() >= 64 ? text.substr(0, 64) : std::string();
}

// A member of the first element of an array member of the answer.
std::u16string firstAt(const std::string& json, std::u16string_view list, std::u16string_view member) {
  const JsonParseResult parsed = parseJson(utf8ToUtf16(json), kDefaultJsonLimits);
  const JsonNode* array = parsed.node ? JsonNode::find(&*parsed.node, list) : nullptr;
  if (!array || array->children.empty()) return u"(none)";
  return JsonNode::textAt(&array->children.front(), {member});
}

// An alert an AI client changes is told in the status strip with where the user finds it.
TEST(FrameMcpWindowTools, AnAlertAnAiClientChangesIsToldInTheStatusStrip) {
  McpWindow window(u"VarnekMcpAlertChangeTest");
  ASSERT_TRUE(window.start());
  CMainFrame& frame = *window.frame;
  frame.settings().mcp.allowWindow = true;
  frame.settings().mcp.allowAlertManage = true;
  ASSERT_NE(frame.components().alerts_->alertStore(), nullptr);
  const Checked<AlertDefinition> saved = frame.components().alerts_->alertStore()->save(
      test::diskFullAlert(3, utf8ToUtf16(window.folder.write("app.log", "one\n"))));
  ASSERT_TRUE(saved);
  const mcp::ToolOutcome changed =
      callOverSocket(window.coordinator, u"alert_enable",
                     R"({"alertNumber":)" + std::to_string(saved->number) +
                         R"(,"enabled":false,"expectedVersion":)" + std::to_string(saved->version) + "}");
  ASSERT_FALSE(changed.isError()) << toUtf8(changed.message);
  EXPECT_EQ(toUtf8(frame.components().status_->statusText()),
            "An AI client disabled the alert \"Disk full\" (#" + std::to_string(saved->number) +
                "). Tools > Manage Alerts shows it.");
}

TEST(FrameMcpWindowTools, AHashOfAnOpenFileAgreesWithSha256sumAndIsAJobOfTheWindow) {
  McpWindow window(u"VarnekMcpHashTest");
  ASSERT_TRUE(window.start());
  CMainFrame& frame = *window.frame;
  frame.settings().mcp.allowWindow = true;
  const std::string path = window.folder.write("app.log", "2024-03-11T08:00:00Z INFO one\nsecond line\n");
  test::openFileInFrame(frame, path);
  const mcp::ToolOutcome sources = callOverSocket(window.coordinator, u"sources");
  const std::u16string sourceId = firstAt(sources.answer, u"sources", u"sourceId");
  ASSERT_TRUE(sourceId.starts_with(u"src-")) << sources.answer;

  const mcp::ToolOutcome hashed = callOverSocket(
      window.coordinator, u"hash_files", "{\"sourceIds\":[\"" + toUtf8(sourceId) + "\"],\"waitMs\":8000}");
  ASSERT_FALSE(hashed.isError()) << toUtf8(hashed.message);
  EXPECT_EQ(memberAt(hashed.answer, {u"state"}), u"completed");
  const std::u16string sha = firstAt(hashed.answer, u"files", u"sha256");
  EXPECT_EQ(sha.size(), 64u) << hashed.answer;
  const std::string expected = sha256sumOf(path);
  if (!expected.empty()) {
    EXPECT_EQ(toUtf8(sha), expected);
  }

  // A path outside the AI access rules is refused before anything is read, and recorded as refused.
  const mcp::ToolOutcome outside =
      callOverSocket(window.coordinator, u"hash_files", "{\"paths\":[\"" + path + "\"]}");
  EXPECT_EQ(outside.category, "outside_investigation_access") << toUtf8(outside.message);
  // The client reads its own record of the refusal.
  const mcp::ToolOutcome record =
      callOverSocket(window.coordinator, u"investigation_get", R"({"maxEvents":200})");
  ASSERT_FALSE(record.isError()) << toUtf8(record.message);
  EXPECT_NE(record.answer.find(R"("tool":"varnek_hash_files")"), std::string::npos) << record.answer;
  EXPECT_NE(record.answer.find(R"("status":"denied")"), std::string::npos) << record.answer;

  // The window lists the request as a job of its own once the hashing tells it of its progress.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const auto& all = frame.jobList().jobs();
    return std::any_of(all.begin(), all.end(), [](const Job& job) { return job.type == JobType::Hash; });
  }));
  const mcp::ToolOutcome jobs = callOverSocket(window.coordinator, u"jobs_list", R"({"type":"hash"})");
  ASSERT_FALSE(jobs.isError()) << toUtf8(jobs.message);
  EXPECT_EQ(firstAt(jobs.answer, u"jobs", u"type"), u"hash") << jobs.answer;
  // The client started it: the job says so, and names the tool.
  const mcp::ToolOutcome own =
      callOverSocket(window.coordinator, u"jobs_list", R"({"type":"hash","origin":"aiClient"})");
  ASSERT_FALSE(own.isError()) << toUtf8(own.message);
  EXPECT_EQ(firstAt(own.answer, u"jobs", u"type"), u"hash") << own.answer;
  EXPECT_NE(own.answer.find(R"("request":"varnek_hash_files")"), std::string::npos) << own.answer;
  EXPECT_EQ(memberAt(jobs.answer, {u"history", u"instanceId"}),
            memberAt(sources.answer, {u"source", u"instanceId"}));
  // Every job names the data folder's node.
  ASSERT_EQ(test::peerOf<INodeIdentity>(frame).nodeId().size(), 32u);
  EXPECT_NE(jobs.answer.find("\"nodeId\":\"" + toUtf8(test::peerOf<INodeIdentity>(frame).nodeId()) + "\""),
            std::string::npos)
      << jobs.answer;
  // A run whose every file was read ends completed, its outcome the counts in words.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    frame.refreshJobProgress();
    for (const Job& job : frame.jobList().jobs()) {
      if (job.type == JobType::Hash) return job.status == JobStatus::Completed && !job.outcome.empty();
    }
    return false;
  }));
}

TEST(FrameMcpWindowTools, AClientSavesAMetricSetTheWindowKeepsAndReadsItBack) {
  McpWindow window(u"VarnekMcpMetricSetTest");
  ASSERT_TRUE(window.start());
  CMainFrame& frame = *window.frame;
  frame.settings().mcp.allowWindow = true;
  const std::string save =
      R"({"name":"AI memory","metrics":[{"object":"Memory","counter":"Available Bytes"}]})";
  EXPECT_EQ(callOverSocket(window.coordinator, u"metric_set_save", save).category, "not_allowed");
  frame.settings().mcp.allowSearchSave = true;
  const mcp::ToolOutcome saved = callOverSocket(window.coordinator, u"metric_set_save", save);
  ASSERT_FALSE(saved.isError()) << toUtf8(saved.message);
  const std::u16string id = memberAt(saved.answer, {u"metricSetId"});
  ASSERT_TRUE(test::peerOf<IMetricSets>(frame).metricSets().find(id)) << "the window's store keeps it";

  const mcp::ToolOutcome read =
      callOverSocket(window.coordinator, u"metric_set", "{\"id\":\"" + toUtf8(id) + "\"}");
  ASSERT_FALSE(read.isError()) << toUtf8(read.message);
  EXPECT_EQ(memberAt(read.answer, {u"name"}), u"AI memory");
  EXPECT_EQ(memberAt(read.answer, {u"contentId"}), memberAt(saved.answer, {u"contentId"}));
  EXPECT_EQ(firstAt(read.answer, u"metrics", u"unitKind"), u"bytes");

  // Bad arguments are refused as such, never a crash.
  EXPECT_EQ(callOverSocket(window.coordinator, u"metric_set_save", R"({"name":5})").category,
            "invalid_arguments");
  EXPECT_EQ(callOverSocket(window.coordinator, u"evidence_list", R"({"limit":"all"})").category,
            "invalid_arguments");
}

TEST(FrameMcpWindowTools, AClientListsTheIncidentsOfTheWindowsHistory) {
  McpWindow window(u"VarnekMcpIncidentsTest");
  ASSERT_TRUE(window.start());
  CMainFrame& frame = *window.frame;
  frame.settings().mcp.allowWindow = true;
  // The incident store the window settles on once its incident service runs.
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return test::peerOf<IIncidentStores>(frame).incidentService() != nullptr; }));
  AlertOccurrence incident;
  incident.id = u"00000000000000b2";
  incident.alertNumber = 3;
  incident.alertName = u"Disk full";
  incident.severity = AlertSeverity::error;
  incident.triggered = preciseNow();
  incident.state = IncidentState::complete;
  incident.trigger.record.text = u"disk full on /var";
  ASSERT_TRUE(test::peerOf<IIncidentStores>(frame).incidentStore()->writeManifest(incident));

  const mcp::ToolOutcome listed =
      callOverSocket(window.coordinator, u"incidents", R"({"alertNumber":3,"minSeverity":"error"})");
  ASSERT_FALSE(listed.isError()) << toUtf8(listed.message);
  EXPECT_EQ(firstAt(listed.answer, u"occurrences", u"occurrenceId"), u"00000000000000b2");
  EXPECT_EQ(firstAt(listed.answer, u"occurrences", u"trigger"), u"disk full on /var");
  EXPECT_EQ(memberAt(listed.answer, {u"total"}), u"1");
  EXPECT_EQ(callOverSocket(window.coordinator, u"incidents", R"({"minSeverity":"Error"})").category,
            "invalid_arguments");
}

}  // namespace
}  // namespace qv::app
