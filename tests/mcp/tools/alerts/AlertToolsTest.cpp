// The alert tools over a real alert store and incident store: the list and one alert with its runtime,
// one incident with its trigger, items and trace, a page of an item's kept lines, and the changes an AI
// client makes with the user's permission at the version it read.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "alerts/store/AlertDefinitionStore.h"
#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "incidents/model/OccurrenceJson.h"
#include "incidents/store/IncidentStore.h"
#include "mcp/handlers/ToolHandlers.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/TempFolder.h"
#include "support/protocol/ParsedJson.h"

namespace qv::mcp::detail {
namespace {

constexpr std::int64_t kToolTriggered = 134'000'000'000'000'000;
constexpr std::int64_t kToolSecond = 10'000'000;

class AlertTools : public ::testing::Test {
 protected:
  AlertTools() : alerts_(temp_.wide("Alerts")) {
    alerts_.load();
    incidents_ = std::make_shared<IncidentStore>(temp_.wide("Incidents"), 1000, 90000, 1ull << 30, [] {});
    EXPECT_TRUE(incidents_->open());
    environment_.windowAvailable = true;
    environment_.alertDefinitions = &alerts_;
    environment_.alertDefinitionsToChange = &alerts_;
    environment_.incidentStore = incidents_;
    environment_.allowAlertManage = true;
    environment_.extendedAvailable = true;
    environment_.alertsChanged = [this](std::u16string_view message) { told_.emplace_back(message); };
  }

  AlertDefinition saveAlert(std::u16string name, std::u16string path = u"/var/log/app.log") {
    AlertDefinition alert = test::diskFullAlert(1, std::move(path));
    alert.name = std::move(name);
    const auto saved = alerts_.save(alert);
    EXPECT_TRUE(saved);
    return saved ? *saved : alert;
  }

  AlertOccurrence incident(const AlertDefinition& alert, std::uint64_t number) {
    AlertOccurrence occurrence;
    occurrence.id = format(u"{:016x}", number);
    occurrence.alertId = alert.id;
    occurrence.alertNumber = alert.number;
    occurrence.alertVersion = alert.version;
    occurrence.alertName = alert.name;
    occurrence.severity = AlertSeverity::error;
    occurrence.state = IncidentState::complete;
    occurrence.triggered = kToolTriggered + static_cast<std::int64_t>(number) * kToolSecond;
    occurrence.completed = occurrence.triggered + kToolSecond;
    occurrence.matchCount = 1;
    occurrence.conditionText = u"\"disk full\" in app.log";
    occurrence.trigger.description = u"disk full";
    occurrence.trigger.source.name = u"app.log";
    occurrence.trigger.source.path = u"/var/log/app.log";
    occurrence.trigger.source.generation = 1;
    occurrence.trigger.record.text = u"ERROR disk full on sda";
    occurrence.trigger.record.lines = 1;
    occurrence.trigger.record.trigger = true;
    occurrence.trigger.record.gen = 1;
    occurrence.trigger.record.match.push_back({6, 15});
    return occurrence;
  }

  JsonNode answer(ToolOutcome outcome) {
    EXPECT_FALSE(outcome.isError()) << outcome.category << ": " << toUtf8(outcome.message);
    return test::parsedJson(utf8ToUtf16(outcome.answer));
  }

  test::TempFolder temp_;
  AlertDefinitionStore alerts_;
  std::shared_ptr<IncidentStore> incidents_;
  InvestigationEnvironment environment_;
  std::vector<std::u16string> told_;
};

TEST_F(AlertTools, ListCountsUnreadableFilesAndStopsAtTheLimit) {
  const AlertDefinition first = saveAlert(u"Disk full");
  saveAlert(u"Second");
  std::ofstream(temp_.path("Alerts") + "/broken.vnkalert.json") << "{not json";
  alerts_.load();
  ASSERT_TRUE(alerts_.setEnabled(first.id, false));
  ASSERT_TRUE(incidents_->writeManifest(incident(first, 1)));
  environment_.alertRuntimeStatuses = [&] {
    AlertRuntimeStatus status;
    status.number = first.number + 1;
    status.state = AlertRuntimeState::waitingForFile;
    status.reason = u"the file is not there yet";
    status.path = u"/var/log/app.log";
    AlertWatchedFile& watch = status.watches.emplace_back();
    watch.path = u"/var/log/app.log";
    watch.via = u"background";
    watch.position = 10;
    watch.size = 4;
    return std::vector<AlertRuntimeStatus>{status};
  };

  const JsonNode all = answer(listAlerts("{}", environment_));
  EXPECT_EQ(JsonNode::textAt(&all, {u"returnedCount"}), u"2");
  EXPECT_EQ(JsonNode::textAt(&all, {u"totalCount"}), u"2");
  EXPECT_EQ(JsonNode::textAt(&all, {u"truncated"}), u"false");
  EXPECT_EQ(JsonNode::textAt(&all, {u"unreadable"}), u"1");
  const JsonNode& disabled = JsonNode::find(&all, u"alerts")->children.at(0);
  EXPECT_EQ(JsonNode::textAt(&disabled, {u"evaluated"}), u"false");
  EXPECT_EQ(JsonNode::textAt(&disabled, {u"notEvaluatedBecause"}), u"disabled by the user");
  EXPECT_EQ(JsonNode::textAt(&disabled, {u"evidence"}), u"the trigger only");
  EXPECT_EQ(JsonNode::textAt(&disabled, {u"incidents", u"total"}), u"1");
  EXPECT_EQ(JsonNode::textAt(&disabled, {u"incidents", u"latestId"}), u"0000000000000001");
  EXPECT_EQ(JsonNode::find(&disabled, u"runtime"), nullptr);
  const JsonNode& waiting = JsonNode::find(&all, u"alerts")->children.at(1);
  EXPECT_EQ(JsonNode::textAt(&waiting, {u"notEvaluatedBecause"}), u"the file is not there yet");
  EXPECT_EQ(JsonNode::textAt(&waiting, {u"runtime", u"state"}), u"waitingForFile");
  const JsonNode& watch = JsonNode::find(JsonNode::find(&waiting, u"runtime"), u"watches")->children.at(0);
  EXPECT_EQ(JsonNode::textAt(&watch, {u"lagBytes"}), u"0");
  EXPECT_EQ(JsonNode::textAt(&watch, {u"linesEvaluated"}), u"");  // details are the single alert's

  const JsonNode one = answer(listAlerts(R"({"limit":1})", environment_));
  EXPECT_EQ(JsonNode::textAt(&one, {u"returnedCount"}), u"1");
  EXPECT_EQ(JsonNode::textAt(&one, {u"truncated"}), u"true");

  EXPECT_EQ(listAlerts(R"({"limit":0})", environment_).message,
            u"\"limit\" must be an integer from 1 to 500.");
  environment_.alertDefinitions = nullptr;
  const ToolOutcome linked = listAlerts("{}", environment_);
  EXPECT_EQ(linked.category, "unavailable");
  EXPECT_EQ(linked.message,
            u"Alerts are kept by the main Varnek window (not this one, and not in safe mode).");
}

TEST_F(AlertTools, GetAlertAnswersTheWholeFileAndItsRecentIncidents) {
  const AlertDefinition alert = saveAlert(u"Disk full");
  ASSERT_TRUE(incidents_->writeManifest(incident(alert, 1)));
  ASSERT_TRUE(incidents_->writeManifest(incident(alert, 2)));
  const JsonNode got = answer(getAlert(fmt::format("{{\"alertNumber\":{}}}", alert.number), environment_));
  EXPECT_EQ(JsonNode::textAt(&got, {u"alertId"}), alert.id);
  EXPECT_EQ(JsonNode::textAt(&got, {u"kind"}), u"file");
  EXPECT_EQ(JsonNode::textAt(&got, {u"severity"}), u"warning");
  EXPECT_EQ(JsonNode::textAt(&got, {u"alert", u"version"}), u"1");
  EXPECT_EQ(JsonNode::textAt(&got, {u"madeByAi"}), u"false");
  EXPECT_EQ(JsonNode::textAt(&got, {u"behavior", u"cooldownMs"}), u"60000");
  EXPECT_NE(JsonNode::find(&got, u"definition"), nullptr);
  ASSERT_NE(JsonNode::find(&got, u"recentIncidents"), nullptr);
  const JsonNode& newest = JsonNode::find(&got, u"recentIncidents")->children.at(0);
  EXPECT_EQ(JsonNode::textAt(&newest, {u"occurrenceId"}), u"0000000000000002");
  EXPECT_EQ(JsonNode::textAt(&newest, {u"origin", u"available"}), u"false");

  const struct {
    const char* arguments;
    const char* category;
    const char16_t* message;
  } refusals[] = {
      {"{}", "invalid_arguments", u"Give \"alertId\" or \"alertNumber\" (varnek_list_alerts)."},
      {R"({"alertNumber":-1})", "invalid_arguments", u"\"alertNumber\" is a whole number"},
      {R"({"alertNumber":4294967296})", "invalid_arguments", u"\"alertNumber\" is a whole number"},
      {R"({"alertId":"a00000000000000ff","alertNumber":1})", "not_found",
       u"There is no such alert (varnek_list_alerts)."},
      {R"({"id":1})", "invalid_arguments", u"Unknown argument \"id\"."},
  };
  for (const auto& refusal : refusals) {
    const ToolOutcome outcome = getAlert(refusal.arguments, environment_);
    EXPECT_EQ(outcome.category, refusal.category) << refusal.arguments;
    EXPECT_EQ(outcome.message, refusal.message) << refusal.arguments;
  }
}

TEST_F(AlertTools, AnIncidentShowsItsTriggerItemsTraceAndEvidencePages) {
  const AlertDefinition alert = saveAlert(u"Disk full");
  AlertOccurrence occurrence = incident(alert, 7);
  occurrence.origin = {std::u16string(32, u'a'), std::u16string(32, u'b')};
  OccurrenceItem kept;
  kept.index = 1;
  kept.label = u"app.log: 2 before / 2 after";
  kept.state = ItemState::complete;
  kept.records = 5;
  kept.payload = u"item-1.jsonl";
  kept.request.recordsBefore = 2;
  kept.request.recordsAfter = 2;
  OccurrenceItem missing;
  missing.index = 2;
  missing.request.kind = CaptureKind::eventLog;
  missing.request.path = u"System";
  missing.request.beforeMs = 60'000;
  missing.state = ItemState::unavailable;
  missing.reason = u"the channel is not readable";
  occurrence.items = {kept, missing};
  AlertEvaluationTrace trace;
  trace.expression = u"C1";
  TraceCondition condition;
  condition.id = u"C1";
  condition.kind = kTraceKindMetric;
  condition.series = 1;
  condition.ref = TraceReference::metricWindow;
  condition.label = u"Available memory";
  condition.metric.object = u"Memory";
  condition.metric.counter = u"Available Bytes";
  condition.metric.name = u"Available memory";
  condition.summary = {3, 2, 1, 5, 3, 5};
  trace.conditions.push_back(condition);
  TraceSeries& series = trace.series.emplace_back();
  series.condition = u"C1";
  for (int n = 0; n < 3; ++n) {
    MetricSample& sample = series.samples.emplace_back();
    sample.time = kToolTriggered + n * kToolSecond;
    sample.value = n == 1 ? 5 : 1;
  }
  trace.series[0].samples[0].quality = MetricQuality::Valid;
  trace.series[0].samples[1].quality = MetricQuality::Valid;
  trace.series[0].samples[2].quality = MetricQuality::NotRunning;
  occurrence.trace = trace;
  ASSERT_TRUE(incidents_->writeManifest(occurrence));
  std::vector<std::string> lines;
  for (int rel = -2; rel <= 2; ++rel) {
    KeptRecord record;
    record.rel = rel;
    record.lines = 1;
    record.gen = 1;
    record.text = format(u"line {} {}", rel, std::u16string(600, u'x'));
    lines.push_back(recordLineJson(record));
  }
  ASSERT_TRUE(incidents_->writePayload(occurrence.id, kept.payload, lines));

  const JsonNode got =
      answer(getAlertOccurrence(R"({"occurrenceId":"0000000000000007","maxTraceSamples":1})", environment_));
  EXPECT_EQ(JsonNode::textAt(&got, {u"origin", u"nodeId"}), std::u16string(32, u'a'));
  EXPECT_EQ(JsonNode::textAt(&got, {u"lastMatchAt"}), u"");
  EXPECT_EQ(JsonNode::textAt(&got, {u"trigger", u"kind"}), u"fileRecord");
  EXPECT_EQ(JsonNode::textAt(&got, {u"trigger", u"source", u"generation"}), u"");
  EXPECT_EQ(JsonNode::textAt(&got, {u"trigger", u"record", u"trigger"}), u"true");
  EXPECT_EQ(JsonNode::textAt(&got, {u"trigger", u"record", u"generation"}), u"");
  const JsonNode& items = *JsonNode::find(&got, u"evidence");
  ASSERT_EQ(items.children.size(), 2u);
  EXPECT_EQ(JsonNode::textAt(&items.children[0], {u"state"}), u"complete");
  EXPECT_EQ(JsonNode::textAt(&items.children[0], {u"hasEvidence"}), u"true");
  EXPECT_EQ(JsonNode::textAt(&items.children[1], {u"kind"}), u"eventLog");
  EXPECT_EQ(JsonNode::textAt(&items.children[1], {u"state"}), u"unavailable");
  const JsonNode& traced = JsonNode::find(JsonNode::find(&got, u"trace"), u"conditions")->children.at(0);
  EXPECT_EQ(JsonNode::textAt(&traced, {u"kind"}), u"metric");
  EXPECT_EQ(JsonNode::textAt(&traced, {u"samplesOmitted"}), u"2");
  EXPECT_EQ(JsonNode::find(&traced, u"samples")->children.size(), 1u);
  EXPECT_EQ(JsonNode::textAt(&JsonNode::find(&traced, u"samples")->children[0], {u"quality"}), u"missing");
  EXPECT_EQ(JsonNode::textAt(&traced, {u"summary", u"max"}), u"5");

  const JsonNode page = answer(getOccurrenceEvidence(
      R"({"occurrenceId":"0000000000000007","offset":1,"limit":2,"maxTextBytes":256})", environment_));
  const JsonNode& first = JsonNode::find(&page, u"lines")->children.at(0);
  EXPECT_EQ(JsonNode::textAt(&first, {u"record", u"rel"}), u"-1");
  EXPECT_EQ(JsonNode::textAt(&first, {u"record", u"textTruncated"}), u"true");
  EXPECT_EQ(JsonNode::textAt(&first, {u"record", u"text"}).size(), 256u);
  EXPECT_EQ(JsonNode::textAt(&page, {u"total"}), u"5");
  EXPECT_EQ(JsonNode::textAt(&page, {u"nextOffset"}), u"3");
  const JsonNode end = answer(
      getOccurrenceEvidence(R"({"occurrenceId":"0000000000000007","offset":3,"limit":2})", environment_));
  EXPECT_EQ(JsonNode::textAt(&end, {u"hasMore"}), u"false");
  EXPECT_EQ(JsonNode::textAt(&end, {u"nextOffset"}), u"");
  const JsonNode nothing =
      answer(getOccurrenceEvidence(R"({"occurrenceId":"0000000000000007","item":2})", environment_));
  EXPECT_EQ(JsonNode::textAt(&nothing, {u"note"}), u"Nothing was kept: the channel is not readable");
  EXPECT_EQ(JsonNode::find(&nothing, u"lines"), nullptr);

  EXPECT_EQ(getOccurrenceEvidence(R"({"occurrenceId":"0000000000000007","item":3})", environment_).message,
            u"The incident has no evidence item 3 (it has 2).");
  EXPECT_EQ(getAlertOccurrence(R"({"occurrenceId":"000000000000000A"})", environment_).message,
            u"Give the \"occurrenceId\" of an incident (varnek_list_alert_occurrences).");
  EXPECT_EQ(getAlertOccurrence(R"({"occurrenceId":"00000000000000ff"})", environment_).category, "not_found");
  environment_.incidentStore.reset();
  EXPECT_EQ(getOccurrenceEvidence(R"({"occurrenceId":"0000000000000007"})", environment_).category,
            "unavailable");
}

// The file went before its record was read: the incident keeps the alert's excerpt of the line, cut
// inside a token and marked with an ellipsis. No part of the token reaches the AI client.
TEST_F(AlertTools, AnExcerptCutInsideATokenShowsNoPartOfIt) {
  const AlertDefinition alert = saveAlert(u"Disk full");
  AlertOccurrence occurrence = incident(alert, 8);
  const std::u16string token = u"ghp_QWXZJ0QWXZJ1QWXZJ2QWXZJ3QWXZJ4QWXZJ5Q";
  occurrence.state = IncidentState::partial;
  occurrence.trigger.readProblem = u"the file was replaced before the record could be read";
  occurrence.trigger.record.text = u"ERROR disk full, push with token " + token.substr(0, 15) + u"\u2026";
  occurrence.trigger.record.cut = true;
  occurrence.trigger.record.match = {{6, 15}};
  ASSERT_TRUE(incidents_->writeManifest(occurrence));
  const ToolOutcome outcome = getAlertOccurrence(R"({"occurrenceId":"0000000000000008"})", environment_);
  const JsonNode got = answer(outcome);
  const std::u16string text = JsonNode::textAt(&got, {u"trigger", u"record", u"text"});
  EXPECT_TRUE(text.starts_with(u"ERROR disk full, push with token ")) << toUtf8(text);
  EXPECT_EQ(JsonNode::textAt(&got, {u"trigger", u"record", u"textTruncated"}), u"true");
  for (std::size_t at = 0; at + 6 <= token.size(); ++at)
    EXPECT_EQ(outcome.answer.find(toUtf8(token.substr(at, 6))), std::string::npos) << outcome.answer;
}

TEST_F(AlertTools, ChangesNeedThePermissionAndTheVersionRead) {
  AlertDefinition alert = saveAlert(u"Disk full");
  const std::string named = fmt::format("\"alertId\":\"{}\"", toUtf8(alert.id));

  environment_.allowAlertManage = false;
  const ToolOutcome off = deleteAlert(R"({"alertNumber":99,"expectedVersion":1})", environment_);
  EXPECT_EQ(off.category, "not_allowed");
  EXPECT_NE(off.details.find("\"requiredPermission\":\"mcp.allowAlertManage\""), std::string::npos);
  EXPECT_EQ(
      setAlertEnabled(R"({"alertNumber":1,"enabled":false,"expectedVersion":1})", environment_).category,
      "not_allowed");
  environment_.allowAlertManage = true;

  EXPECT_EQ(setAlertEnabled("{" + named + R"(,"enabled":"true","expectedVersion":1})", environment_).message,
            u"\"enabled\" is true or false.");
  EXPECT_EQ(setAlertEnabled("{" + named + R"(,"enabled":false})", environment_).category,
            "invalid_arguments");
  EXPECT_EQ(setAlertEnabled(R"({"enabled":false,"expectedVersion":1})", environment_).message,
            u"Name the alert: \"alertId\" or \"alertNumber\" (varnek_list_alerts).");
  const ToolOutcome stale =
      setAlertEnabled("{" + named + R"(,"enabled":false,"expectedVersion":2})", environment_);
  EXPECT_EQ(stale.category, "conflict");
  EXPECT_EQ(stale.message, u"The alert is version 1 now, not 2 - read it again (varnek_get_alert).");
  EXPECT_TRUE(alerts_.find(alert.id)->enabled);

  // A stale id falls back to the number.
  const JsonNode disabled = answer(setAlertEnabled(
      R"({"alertId":"a00000000000000ff","alertNumber":1,"enabled":false,"expectedVersion":1})",
      environment_));
  EXPECT_EQ(JsonNode::textAt(&disabled, {u"enabled"}), u"false");
  EXPECT_EQ(JsonNode::textAt(&disabled, {u"version"}), u"1");
  EXPECT_EQ(JsonNode::textAt(&disabled, {u"evaluated"}), u"false");
  EXPECT_EQ(JsonNode::textAt(&disabled, {u"notEvaluatedBecause"}), u"");
  EXPECT_FALSE(alerts_.find(alert.id)->enabled);
  ASSERT_EQ(told_.size(), 1u);
  EXPECT_EQ(told_[0], u"An AI client disabled the alert \"Disk full\" (#1).");

  // An AI client's alert whose root the user withdrew is not enabled again; disabling stays possible.
  alert = *alerts_.find(alert.id);
  alert.provenance.author = u"ai";
  alert.provenance.roots = {u"root-7"};
  ASSERT_TRUE(alerts_.writeFile(alert));
  EXPECT_EQ(setAlertEnabled("{" + named + R"(,"enabled":true,"expectedVersion":1})", environment_).category,
            "scope_not_allowed");
  AiAccessRule rule;
  rule.id = u"root-7";
  rule.path = u"/var/log";
  environment_.accessRules.push_back(rule);
  const JsonNode enabled =
      answer(setAlertEnabled("{" + named + R"(,"enabled":true,"expectedVersion":1})", environment_));
  ASSERT_NE(JsonNode::find(&enabled, u"investigationRoots"), nullptr);
  EXPECT_EQ(JsonNode::find(&enabled, u"investigationRoots")->children.at(0).text, u"root-7");

  EXPECT_EQ(deleteAlert("{" + named + R"(,"expectedVersion":3})", environment_).message,
            u"The alert is version 1 now, not 3 - read it again (varnek_get_alert). Nothing was deleted.");
  const JsonNode deleted = answer(deleteAlert("{" + named + R"(,"expectedVersion":1})", environment_));
  EXPECT_EQ(JsonNode::textAt(&deleted, {u"deleted"}), u"true");
  EXPECT_EQ(JsonNode::textAt(&deleted, {u"note"}), u"Its incidents and the alert history stay.");
  EXPECT_EQ(told_.back(), u"An AI client deleted the alert \"Disk full\" (#1). Its incidents stay.");
  EXPECT_FALSE(alerts_.find(alert.id));
  EXPECT_EQ(deleteAlert("{" + named + R"(,"expectedVersion":1})", environment_).message,
            u"There is no such alert (varnek_list_alerts).");
  environment_.alertDefinitionsToChange = nullptr;
  EXPECT_EQ(deleteAlert("{" + named + R"(,"expectedVersion":1})", environment_).message,
            u"Alerts belong to the main Varnek window - none answers here.");
}

TEST_F(AlertTools, ActivationsTellWhyEachTargetRunsWithItsScheduleLeasesAndHistory) {
  EXPECT_EQ(listActivations("{}", environment_).message,
            u"Alerts are kept by the main Varnek window (not this one, and not in safe mode).");
  ActivationView view;
  ActivationView::Target& night = view.targets.emplace_back();
  night.id = u"a0000000000000001";
  night.name = u"Night errors";
  night.base = ActivationBase::scheduled;
  night.schedule.windows = {{0x1f, 22 * 60, 6 * 60}, {0x60, 7 * 60, 18 * 60}};
  night.timeZoneUnknown = true;
  night.reasons.push_back({ActivationReasonKind::window, u"in its schedule", kToolTriggered, 0, {}, {}});
  view.temporaryMonitors.push_back({u"m0000000000000009", u"AI: memory", u"ms-memory", 5000});
  ActivationLease lease;
  lease.id = u"l0000000000000001";
  lease.origin = LeaseOrigin::aiClient;
  lease.client = u"claude";
  view.leases.push_back(lease);
  for (int n = 0; n < 3; ++n) {
    ActivationEvent& event = view.history.emplace_back();
    event.time = kToolTriggered + n;
    event.event = u"leaseAdded";
    event.targetId = u"m" + std::u16string(1, static_cast<char16_t>(u'0' + n));
  }
  environment_.activationView = [&] { return view; };

  const JsonNode answer = this->answer(listActivations(R"({"history":2})", environment_));
  const JsonNode& target = JsonNode::find(&answer, u"targets")->children.at(0);
  EXPECT_EQ(JsonNode::textAt(&target, {u"base"}), u"scheduled");
  EXPECT_EQ(JsonNode::textAt(&target, {u"timeZoneUnknown"}), u"true");
  const JsonNode& windows = *JsonNode::find(JsonNode::find(&target, u"schedule"), u"windows");
  EXPECT_EQ(JsonNode::textAt(&windows.children.at(0), {u"days"}), u"Mon-Fri");
  EXPECT_EQ(JsonNode::textAt(&windows.children.at(0), {u"start"}), u"22:00");
  EXPECT_EQ(JsonNode::textAt(&windows.children.at(0), {u"end"}), u"06:00");
  EXPECT_EQ(JsonNode::textAt(&windows.children.at(0), {u"overnight"}), u"true");
  EXPECT_EQ(JsonNode::textAt(&windows.children.at(1), {u"days"}), u"Sat, Sun");
  EXPECT_EQ(JsonNode::textAt(&windows.children.at(1), {u"overnight"}), u"false");
  const JsonNode& reason = JsonNode::find(&target, u"reasons")->children.at(0);
  EXPECT_EQ(JsonNode::textAt(&reason, {u"kind"}), u"schedule");
  EXPECT_EQ(JsonNode::textAt(&reason, {u"until"}), u"untilRevoked");
  const JsonNode& monitor = JsonNode::find(&answer, u"monitors")->children.at(0);
  EXPECT_EQ(JsonNode::textAt(&monitor, {u"temporary"}), u"true");
  EXPECT_EQ(JsonNode::textAt(&monitor, {u"startedBy"}), u"aiClient");
  const JsonNode& leased = JsonNode::find(&answer, u"leases")->children.at(0);
  EXPECT_EQ(JsonNode::textAt(&leased, {u"origin"}), u"aiClient");
  EXPECT_EQ(JsonNode::textAt(&leased, {u"originClient"}), u"claude");
  EXPECT_EQ(JsonNode::textAt(&leased, {u"expires"}), u"untilRevoked");
  const JsonNode& history = *JsonNode::find(&answer, u"history");
  ASSERT_EQ(history.children.size(), 2u);
  EXPECT_EQ(JsonNode::textAt(&history.children[0], {u"targetId"}), u"m1");

  const JsonNode none = this->answer(listActivations(R"({"history":0})", environment_));
  EXPECT_TRUE(JsonNode::find(&none, u"history")->children.empty());
  EXPECT_EQ(listActivations(R"({"history":501})", environment_).message,
            u"\"history\" must be an integer from 0 to 500.");
}

}  // namespace
}  // namespace qv::mcp::detail
