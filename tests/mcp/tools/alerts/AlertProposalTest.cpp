// A proposed alert read as saving reads it: over the template of a new alert, its condition and evidence
// checked against what the window may read for AI clients; checked by varnek_validate_alert and saved by
// varnek_save_alert with the user's permission at the version the client read.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "alerts/store/AlertDefinitionStore.h"
#include "core/text/utf/Utf.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/tools/alerts/AlertProposal.h"
#include "mcp/tools/blocks/ToolWorkspace.h"
#include "support/files/FullDisk.h"
#include "support/protocol/ParsedJson.h"

namespace qv::mcp::detail {
namespace {

class AlertProposals : public test::ToolWorkspace {
 protected:
  AlertProposals() : alerts_(folder_.wide("Alerts")) {
    alerts_.load();
    environment_.alertDefinitions = &alerts_;
    environment_.alertDefinitionsToChange = &alerts_;
    environment_.allowAlertManage = true;
    environment_.extendedAvailable = true;
    environment_.alertsChanged = [this](std::u16string_view message) { told_.emplace_back(message); };
    const auto opened = openFile("app.log", "disk full on sda\nall fine\n");
    sourceId_ = toUtf8(sourceIdText(opened.documentId));
    path_ = toUtf8(workspace_->findEntryById(opened.documentId)->path());
  }

  // An alert on the open log, with the given members after its name and condition.
  std::string alert(const std::string& more = {}) const {
    return fmt::format(R"({{"name":"Disk full","condition":{{"sources":[{{"kind":"source","path":"{}"}}],)"
                       R"("predicate":{{"text":"disk full"}}}}{}}})",
                       sourceId_, more);
  }

  JsonNode validated(const std::string& proposal) {
    const ToolOutcome outcome =
        validateAlert(R"({"alert":)" + proposal + "}", environment_, workspace_.get());
    EXPECT_FALSE(outcome.isError()) << toUtf8(outcome.message);
    return test::parsedJson(utf8ToUtf16(outcome.answer));
  }

  JsonNode saved(const std::string& arguments) {
    const ToolOutcome outcome = saveAlert(arguments, environment_, workspace_.get());
    EXPECT_FALSE(outcome.isError()) << outcome.category << ": " << toUtf8(outcome.message);
    return test::parsedJson(utf8ToUtf16(outcome.answer));
  }

  AlertDefinitionStore alerts_;
  std::string sourceId_;
  std::string path_;
  std::vector<std::u16string> told_;
};

TEST_F(AlertProposals, AProposalKeepsTheTemplatesAssignedMembersAndMergesOneLevel) {
  const JsonNode answer =
      validated(alert(R"(,"id":"a1111111111111111","number":7,"version":9,"trigger":{"kind":"everyMatch"},)"
                      R"("activation":{"base":"always","heavyApproved":false},)"
                      R"("capture":{"items":[{"kind":"file","path":")" +
                      sourceId_ + R"(","recordsBefore":2}]})"));
  EXPECT_EQ(JsonNode::textAt(&answer, {u"valid"}), u"true");
  EXPECT_EQ(JsonNode::textAt(&answer, {u"wouldBeEvaluated"}), u"true");
  EXPECT_EQ(JsonNode::textAt(&answer, {u"kind"}), u"file");
  EXPECT_EQ(JsonNode::textAt(&answer, {u"alert", u"id"}), u"a0000000000000000");
  EXPECT_EQ(JsonNode::textAt(&answer, {u"alert", u"number"}), u"1");
  EXPECT_EQ(JsonNode::textAt(&answer, {u"alert", u"version"}), u"1");
  EXPECT_EQ(JsonNode::textAt(&answer, {u"alert", u"trigger", u"kind"}), u"everyMatch");
  EXPECT_EQ(JsonNode::textAt(&answer, {u"alert", u"trigger", u"intervalMs"}), u"5000");
  EXPECT_EQ(JsonNode::textAt(&answer, {u"alert", u"trigger", u"cooldownMs"}), u"60000");
  const JsonNode* items =
      JsonNode::find(JsonNode::find(JsonNode::find(&answer, u"alert"), u"capture"), u"items");
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(JsonNode::textAt(&items->children.at(0), {u"path"}), utf8ToUtf16(path_));
  EXPECT_EQ(JsonNode::textAt(&answer, {u"saveAllowed"}), u"true");
  ASSERT_NE(JsonNode::find(&answer, u"notEvaluatedBecause"), nullptr);
  EXPECT_TRUE(JsonNode::find(&answer, u"notEvaluatedBecause")->children.empty());
  EXPECT_TRUE(alerts_.entries().empty());  // nothing saved
}

TEST_F(AlertProposals, RefusalsNameTheMemberAndTheRule) {
  const std::string outside = "/nowhere/secret.log";
  const struct {
    std::string proposal;
    const char* category;
    std::u16string problem;
  } cases[] = {
      {R"("just a name")", "invalid_arguments",
       u"\"alert\" is an alert definition object: {\"name\":...,\"severity\":\"error\",\"condition\":{search "
       u"definition},\"trigger\":{...},\"capture\":{\"items\":[...]}} (varnek_get_alert shows a saved one as "
       u"\"alert\")."},
      {alert(R"(,"provenance":{})"), "invalid_arguments",
       u"\"provenance\" is Varnek's (it records that an AI client saved the alert) - leave it out."},
      {alert(R"(,"activation":{"heavyApproved":true})"), "permission_denied",
       u"Approving a Heavy resource class is the user's decision in Varnek - leave \"heavyApproved\" out."},
      {R"({"name":")" + std::string(101, 'n') + R"("})", "invalid_arguments",
       u"\"name\" is 1 to 100 characters."},
      {alert(R"(,"capture":{"items":[{"kind":"file","path":")" + outside + R"(","recordsBefore":1}]})"),
       "outside_investigation_access",
       u"\"/nowhere/secret.log\" is neither open in Varnek nor a file the user's AI access rules allow - "
       u"evidence "
       u"may come only from those (or the trigger's own file: leave \"path\" out)."},
      {alert(R"(,"capture":{"items":[{"kind":"metrics","set":"ms-none","beforeMs":1000}]})"),
       "invalid_arguments", u"There is no Metric Set \"ms-none\" (varnek_list_metric_sets)."},
      {alert(R"(,"severity":"fatal")"), "invalid_arguments", {}},
  };
  for (const auto& c : cases) {
    const JsonNode answer = validated(c.proposal);
    SCOPED_TRACE(c.proposal);
    EXPECT_EQ(JsonNode::textAt(&answer, {u"valid"}), u"false");
    EXPECT_EQ(JsonNode::textAt(&answer, {u"category"}), utf8ToUtf16(c.category));
    if (!c.problem.empty())
      EXPECT_EQ(JsonNode::textAt(&answer, {u"problem"}), c.problem);
    else
      EXPECT_TRUE(JsonNode::textAt(&answer, {u"problem"}).starts_with(u"The alert is not valid: "));
  }
  // In safe mode the same path is out of scope, as no rule is in force.
  environment_.extendedAvailable = false;
  const JsonNode safe = validated(
      alert(R"(,"capture":{"items":[{"kind":"file","path":")" + outside + R"(","recordsBefore":1}]})"));
  EXPECT_EQ(JsonNode::textAt(&safe, {u"category"}), u"scope_not_allowed");
  EXPECT_TRUE(isEventLogChannelName(u"Application"));
  EXPECT_FALSE(isEventLogChannelName(u"/var/log/saved.EVTX"));
  EXPECT_FALSE(isEventLogChannelName(u""));
  EXPECT_FALSE(isEventLogChannelName(u"saved.evtx"));
  EXPECT_TRUE(isEventLogChannelName(u"Journal"));
}

TEST_F(AlertProposals, AWriteTheDiskRefusesIsNoBadArgument) {
  const JsonNode created = saved(R"({"alert":)" + alert() + "}");
  const std::string named = "\"alertId\":\"" + toUtf8(JsonNode::textAt(&created, {u"alertId"})) + "\"";
  {
    test::FullDisk full(0);
    ASSERT_TRUE(full.active());
    const ToolOutcome save = saveAlert(R"({"alert":)" + alert() + "}", environment_, workspace_.get());
    const ToolOutcome toggle =
        setAlertEnabled("{" + named + R"(,"enabled":false,"expectedVersion":1})", environment_);
    full.end();
    for (const ToolOutcome* refused : {&save, &toggle}) {
      EXPECT_EQ(refused->category, "internal");
      EXPECT_NE(refused->message.find(u"could not write"), std::u16string::npos) << toUtf8(refused->message);
    }
  }
  EXPECT_EQ(alerts_.entries().size(), 1u);
  EXPECT_TRUE(alerts_.findByNumber(1)->enabled);
  // With room again the same toggle is saved.
  EXPECT_FALSE(
      setAlertEnabled("{" + named + R"(,"enabled":false,"expectedVersion":1})", environment_).isError());
  EXPECT_FALSE(alerts_.findByNumber(1)->enabled);
}

TEST_F(AlertProposals, SavingCreatesAndChangesAtTheVersionRead) {
  environment_.allowAlertManage = false;
  EXPECT_EQ(saveAlert(R"({"alert":)" + alert() + "}", environment_, workspace_.get()).category,
            "not_allowed");
  const JsonNode checked = validated(alert());
  EXPECT_EQ(JsonNode::textAt(&checked, {u"saveAllowed"}), u"false");
  environment_.allowAlertManage = true;

  const JsonNode created = saved(R"({"alert":)" + alert() + "}");
  EXPECT_EQ(JsonNode::textAt(&created, {u"created"}), u"true");
  EXPECT_EQ(JsonNode::textAt(&created, {u"version"}), u"1");
  EXPECT_EQ(JsonNode::textAt(&created, {u"evaluated"}), u"true");
  const std::u16string id = JsonNode::textAt(&created, {u"alertId"});
  EXPECT_EQ(alerts_.find(id)->provenance.author, u"ai");
  EXPECT_EQ(told_.back(), u"An AI client created the alert \"Disk full\" (#1, version 1).");
  // The same name again is a second alert.
  const JsonNode second = saved(R"({"alert":)" + alert() + "}");
  EXPECT_EQ(JsonNode::textAt(&second, {u"alertNumber"}), u"2");

  const std::string change =
      R"({"alert":)" + alert(R"(,"severity":"critical")") + R"(,"alertId":")" + toUtf8(id) + "\"";
  EXPECT_EQ(saveAlert(change + "}", environment_, workspace_.get()).category, "invalid_arguments");
  const ToolOutcome stale = saveAlert(change + R"(,"expectedVersion":4})", environment_, workspace_.get());
  EXPECT_EQ(stale.category, "conflict");
  EXPECT_EQ(
      stale.message,
      u"The alert is version 1 now, not 4 - it changed since it was read. Read it again (varnek_get_alert). "
      u"Nothing was saved.");
  const JsonNode changed = saved(change + R"(,"expectedVersion":1})");
  EXPECT_EQ(JsonNode::textAt(&changed, {u"created"}), u"false");
  EXPECT_EQ(JsonNode::textAt(&changed, {u"severity"}), u"critical");
  EXPECT_EQ(JsonNode::textAt(&changed, {u"version"}), u"2");
  EXPECT_EQ(JsonNode::textAt(&changed, {u"alertNumber"}), u"1");
  EXPECT_EQ(told_.back(), u"An AI client changed the alert \"Disk full\" (#1, version 2).");

  const ToolOutcome refused = saveAlert(R"({"alert":)" + alert(R"(,"provenance":{"author":"user"})") + "}",
                                        environment_, workspace_.get());
  EXPECT_EQ(refused.category, "invalid_arguments");
  EXPECT_EQ(alerts_.entries().size(), 2u);
}

}  // namespace
}  // namespace qv::mcp::detail
