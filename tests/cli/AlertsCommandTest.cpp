/*
 * Runs the alerts commands on a temporary data folder and checks the exit code, standard output
 * and standard error. The list joins two sources: alert files in data/Alerts, and older rules in
 * settings.ini for as long as the migration flag there is 0.
 */
#include "cli/commands/AlertsCommand.h"

#include <gtest/gtest.h>

#include "alerts/definitions/AlertDefinitionFile.h"
#include "cli/support/CommandFixture.h"
#include "core/text/utf/Utf.h"
#include "support/alerts/AlertDefinitions.h"

namespace qv {
namespace {

class AlertsCommand : public test::CommandFixture {
 protected:
  // Can be called repeatedly: mkdir fails when the folder exists, and its result is ignored.
  void writeAlert(const AlertDefinition& alert) {
    ::mkdir(folder.path("data/Alerts").c_str(), 0700);
    folder.write("data/Alerts/" + toUtf8(alert.id) + ".vnkalert.json",
                 toUtf8(writeAlertDefinitionJson(alert)));
  }
  // The rules take the numbers 1 and 2. A test that stores an alert with number 2 therefore hides
  // the second rule, while the first is still listed.
  void writeRules(bool migrated) {
    folder.write(
        "data/settings.ini",
        std::string("schema=3\nalerts.definitionsMigrated=") + (migrated ? "1" : "0") +
            "\nalert.0.id=1\nalert.0.name=Old one\nalert.0.pattern=panic\nalert.0.path=/var/log/k.log\n"
            "alert.1.id=2\nalert.1.name=Old two\nalert.1.pattern=oops\n");
  }
};

TEST_F(AlertsCommand, ListsStoredAlertsAndRulesNotYetMoved) {
  AlertDefinition second = test::diskFullAlert(2, u"/var/log/app.log");
  second.actions = {AlertActionKind::notify, AlertActionKind::foreground};
  writeAlert(second);
  writeRules(false);
  EXPECT_EQ(run({"alerts", "list", "--output", "json"}), 0);
  const std::string& out = output.out;
  EXPECT_TRUE(out.starts_with(
      R"({"schemaVersion":1,"alerts":[{"id":1,"name":"Old one","enabled":true,"kind":"file")"))
      << out;
  EXPECT_NE(out.find(R"({"id":2,"name":"Disk full")"), std::string::npos) << out;
  EXPECT_EQ(out.find("Old two"), std::string::npos);  // its number is taken by alert #2
  // The foreground action is printed as "focus".
  EXPECT_NE(out.find(R"("actions":"notify focus")"), std::string::npos);
  EXPECT_NE(out.find(R"("file":"/var/log/app.log","pattern":"disk full","trigger":"aggregate")"),
            std::string::npos);
  EXPECT_NE(out.find(R"("evaluated":"yes")"), std::string::npos);
  EXPECT_EQ(output.err, "");

  writeRules(true);
  EXPECT_EQ(run({"alerts", "list", "--output", "jsonl"}), 0);
  // JSON Lines has one line per alert and no wrapper. After the migration only the stored alert
  // remains, so there is one.
  EXPECT_EQ(std::count(output.out.begin(), output.out.end(), '\n'), 1);
  EXPECT_EQ(output.out.find("Old one"), std::string::npos);
}

TEST_F(AlertsCommand, BrokenFilesAndLiveProblemsAreReportedWithoutFailing) {
  AlertDefinition dated = test::diskFullAlert(3, u"/var/log/app.log");
  // A time range with a fixed start date cannot match live lines. The alert is still listed, with
  // the reason in its "evaluated" field.
  dated.condition.predicate.children.push_back(
      PredicateNode::timeRangeNode(133'000'000'000'000'000, std::nullopt));
  writeAlert(dated);
  // "activation" must be an object, so 42 makes the file unreadable. The message goes to standard
  // error with the path, which keeps the JSON output parseable, and the exit code stays 0.
  folder.write("data/Alerts/a00000000000000ff.vnkalert.json",
               R"({"kind":"varnek.alert","schemaVersion":2,"number":9,)"
               R"("activation":42})");
  EXPECT_EQ(run({"alerts", "list", "--output", "json"}), 0);
  EXPECT_NE(output.out.find(R"("evaluated":"no - A dated time range is historical)"), std::string::npos)
      << output.out;
  EXPECT_EQ(output.err, "An alert cannot be read: activation: an object expected (" +
                            folder.path("data/Alerts/a00000000000000ff.vnkalert.json") + ")\n");
  EXPECT_EQ(run({"alerts", "list"}), 0);  // the text table
  EXPECT_NE(output.out.find("Disk full"), std::string::npos);
  // 9 is the exit code for commands that are planned but not available, unlike 2 for wrong usage.
  EXPECT_EQ(run({"alerts", "remove", "3"}), 9);
}

TEST_F(AlertsCommand, NoAlertsFolderIsAnEmptyList) {
  EXPECT_EQ(run({"alerts", "list", "--output", "json"}), 0);
  EXPECT_EQ(output.out, "{\"schemaVersion\":1,\"alerts\":[]}\n");
}

}  // namespace
}  // namespace qv
