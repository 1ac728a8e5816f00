/*
 * Runs the tool handler that lists alert occurrences against a real incident store in a temporary
 * folder, and checks its filters, order, paging and refusals. Each test fills the store through
 * add, sends JSON arguments through call or answer, and reads the parsed answer back. The
 * environment is the only way the handler reaches the stores, so a test changes what is available
 * by changing it. A separate test covers the text cutting and name lookups.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "alerts/store/AlertDefinitionStore.h"
#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "incidents/store/IncidentStore.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/tools/alerts/AlertAnswers.h"
#include "support/files/TempFolder.h"
#include "support/protocol/ParsedJson.h"

namespace qv::mcp::detail {
namespace {

// One second in the units of the occurrence times.
constexpr std::int64_t kIncidentSecond = 10'000'000;
constexpr std::int64_t kFirstIncident = 134'000'000'000'000'000;

class ListAlertOccurrences : public ::testing::Test {
 protected:
  // The handler gets the incident store as a shared pointer but the alert definitions as a plain
  // pointer into this fixture. No alert is ever defined, so the incidents here belong to alerts
  // that the definition store does not know.
  ListAlertOccurrences() : alerts_(temp_.wide("Alerts")) {
    store_ = std::make_shared<IncidentStore>(temp_.wide("Incidents"), 1000, 90000, 1ull << 30, [] {});
    EXPECT_TRUE(store_->open());
    environment_.windowAvailable = true;
    environment_.incidentStore = store_;
    environment_.alertDefinitions = &alerts_;
  }

  // The number gives both the id and the time, one second apart per step, so a higher id is always
  // a newer incident and the expected lists can be read as newest first.
  void add(std::uint64_t number, std::uint32_t alert, AlertSeverity severity, IncidentState state,
           std::u16string trigger = u"disk full on sda") {
    AlertOccurrence occurrence;
    occurrence.id = format(u"{:016x}", number);
    occurrence.alertId = u"a0000000000000001";
    occurrence.alertNumber = alert;
    occurrence.alertName = format(u"Alert {}", alert);
    occurrence.severity = severity;
    occurrence.state = state;
    occurrence.triggered = kFirstIncident + static_cast<std::int64_t>(number) * kIncidentSecond;
    occurrence.trigger.record.text = std::move(trigger);
    occurrence.trigger.record.lines = 1;
    // A failed assertion leaves only add, not the test that called it; the test then goes on with
    // fewer incidents and fails on its lists too.
    ASSERT_TRUE(store_->writeManifest(occurrence));
  }

  ToolOutcome call(const std::string& arguments) { return listAlertOccurrences(arguments, environment_); }

  // For calls that must succeed. The arguments are printed on failure, because one test makes many
  // calls.
  JsonNode answer(const std::string& arguments) {
    const ToolOutcome outcome = call(arguments);
    EXPECT_FALSE(outcome.isError()) << arguments << ": " << toUtf8(outcome.message);
    return test::parsedJson(utf8ToUtf16(outcome.answer));
  }

  // Keeps the order of the answer, so comparing the lists checks sorting as well as filtering. The
  // answer must have an "occurrences" member, since the result of find is used without a check.
  static std::vector<std::u16string> ids(const JsonNode& answer) {
    std::vector<std::u16string> out;
    for (const JsonNode& item : JsonNode::find(&answer, u"occurrences")->children)
      out.push_back(JsonNode::textOf(JsonNode::find(&item, u"occurrenceId")));
    return out;
  }

  // Members are built in this order: the folder must exist before alerts_ takes a path inside it.
  // They are destroyed in reverse, so the environment goes before the stores it points to, and the
  // folder goes last.
  test::TempFolder temp_;
  AlertDefinitionStore alerts_;
  std::shared_ptr<IncidentStore> store_;
  InvestigationEnvironment environment_;
};

// The severities are deliberately not in order of number, so a list sorted by severity would not
// pass for one sorted by time.
TEST_F(ListAlertOccurrences, FiltersBySeverityStateAlertAndTextNewestFirst) {
  add(1, 1, AlertSeverity::info, IncidentState::complete);
  add(2, 2, AlertSeverity::error, IncidentState::partial, u"ERROR in payment");
  add(3, 1, AlertSeverity::critical, IncidentState::triggered);
  add(4, 2, AlertSeverity::warning, IncidentState::complete);

  EXPECT_EQ(ids(answer("{}")), (std::vector<std::u16string>{u"0000000000000004", u"0000000000000003",
                                                            u"0000000000000002", u"0000000000000001"}));
  // The minimum itself is included: error and critical stay, info and warning go.
  EXPECT_EQ(ids(answer(R"({"minSeverity":"error"})")),
            (std::vector<std::u16string>{u"0000000000000003", u"0000000000000002"}));
  EXPECT_EQ(ids(answer(R"({"states":["triggered"]})")), (std::vector<std::u16string>{u"0000000000000003"}));
  EXPECT_EQ(ids(answer(R"({"severities":["info","warning"]})")),
            (std::vector<std::u16string>{u"0000000000000004", u"0000000000000001"}));
  // Only incident 2 has this word in its trigger text; the others use the default text.
  EXPECT_EQ(ids(answer(R"({"text":"payment"})")), (std::vector<std::u16string>{u"0000000000000002"}));
  // The alerts are deleted (the store has none): their incidents stay listable by number; 0 lists all.
  EXPECT_EQ(ids(answer(R"({"alertNumber":2})")),
            (std::vector<std::u16string>{u"0000000000000004", u"0000000000000002"}));
  EXPECT_EQ(ids(answer(R"({"alertNumber":0})")).size(), 4u);
  // The end has an offset: midnight at +02:00 is 22:00 UTC on January 1, still after the start, so
  // the window is valid. It lies long before the first incident, and an empty list is an answer,
  // not an error.
  EXPECT_EQ(ids(answer(R"({"from":"2000-01-01T00:00:00Z","to":"2000-01-02T00:00:00+02:00"})")).size(), 0u);

  // With a limit of 1 the newest incident is returned, which is number 4: a warning, complete,
  // with the default trigger text.
  const JsonNode first = answer(R"({"limit":1})");
  const JsonNode& item = JsonNode::find(&first, u"occurrences")->children.at(0);
  EXPECT_EQ(JsonNode::textOf(JsonNode::find(&item, u"severity")), u"warning");
  EXPECT_EQ(JsonNode::textOf(JsonNode::find(&item, u"state")), u"complete");
  EXPECT_EQ(JsonNode::textOf(JsonNode::find(&item, u"trigger")), u"disk full on sda");
  // add sets neither a last match nor an origin. The first is left out of the item, while the
  // origin is still written and says that it is not available.
  EXPECT_EQ(JsonNode::find(&item, u"lastMatchAt"), nullptr);
  const JsonNode* origin = JsonNode::find(&item, u"origin");
  ASSERT_NE(origin, nullptr);
  EXPECT_EQ(JsonNode::textOf(JsonNode::find(origin, u"available")), u"false");
}

TEST_F(ListAlertOccurrences, PagesEndWithoutANextOffsetAtTheTotal) {
  for (std::uint64_t n = 1; n <= 5; ++n) add(n, 1, AlertSeverity::info, IncidentState::complete);
  // Of five incidents, offset 2 and limit 2 return the third and fourth. The next offset is 2 + 2
  // = 4, where one is left.
  const JsonNode page = answer(R"({"offset":2,"limit":2})");
  EXPECT_EQ(JsonNode::textOf(JsonNode::find(&page, u"total")), u"5");
  EXPECT_EQ(JsonNode::textOf(JsonNode::find(&page, u"returned")), u"2");
  EXPECT_EQ(JsonNode::textOf(JsonNode::find(&page, u"hasMore")), u"true");
  EXPECT_EQ(JsonNode::textOf(JsonNode::find(&page, u"nextOffset")), u"4");
  // Here 3 + 2 = 5 reaches the total exactly, which must not promise another page.
  const JsonNode last = answer(R"({"offset":3,"limit":2})");
  EXPECT_EQ(JsonNode::textOf(JsonNode::find(&last, u"hasMore")), u"false");
  EXPECT_EQ(JsonNode::find(&last, u"nextOffset"), nullptr);
}

TEST(AlertAnswerTexts, CutsToAUtf8ByteBudgetWithoutSplittingASurrogatePair) {
  EXPECT_EQ(cutToUtf8Bytes(std::u16string(601, u'x'), 600).size(), 600u);
  // The euro sign is one UTF-16 unit but three UTF-8 bytes, so 600 bytes hold 200 of them.
  // Counting units instead of bytes would keep all 300.
  EXPECT_EQ(cutToUtf8Bytes(std::u16string(300, u'\u20ac'), 600).size(), 200u);
  // The emoji is two UTF-16 units and four UTF-8 bytes: with "ab" it needs 6 bytes. A budget of 5
  // drops the whole pair, as half of it would be invalid text.
  EXPECT_EQ(cutToUtf8Bytes(u"ab\U0001F600", 5), u"ab");
  EXPECT_EQ(cutToUtf8Bytes(u"ab\U0001F600", 6), u"ab\U0001F600");
  EXPECT_EQ(severityFromName(u"critical"), AlertSeverity::critical);
  // Names match by exact case, which is why "Error" is refused as a minSeverity below.
  EXPECT_FALSE(severityFromName(u"Error"));
  // A time of zero stands for no time and gives an empty text, not a date in 1601.
  EXPECT_EQ(isoUtcOrEmpty(0), u"");
}

TEST_F(ListAlertOccurrences, RefusesBadArgumentsAndAnswersUnavailableWithoutAStore) {
  // Each row is one bad call with its category and its whole message. The messages are compared in
  // full, so a change of wording in the handler must be made here too.
  const struct {
    const char* arguments;
    const char* category;
    const char16_t* message;
  } cases[] = {
      {R"({"from":"2026-10-09T10:15:00"})", "invalid_arguments",
       u"\"from\" is a UTC time (\"2026-10-09T10:15:00Z\")"},
      {R"({"minSeverity":"Error"})", "invalid_arguments",
       u"\"minSeverity\": info, warning, error or critical"},
      {R"({"minSeverity":"error","severities":["info"]})", "invalid_arguments",
       u"Give \"severities\" or \"minSeverity\", not both."},
      {R"({"states":"complete"})", "invalid_arguments",
       u"\"states\" is a list: capturing, complete, partial, failed"},
      {R"({"states":[2]})", "invalid_arguments", u"\"states\": capturing, complete, partial or failed"},
      {R"({"severities":["fatal"]})", "invalid_arguments",
       u"\"severities\": info, warning, error or critical"},
      {R"({"alertNumber":"3"})", "invalid_arguments", u"\"alertNumber\" is a whole number"},
      {R"({"alertId":7})", "invalid_arguments", u"\"alertId\" is a string (varnek_list_alerts)"},
      {R"({"alertId":"a00000000000000ff"})", "not_found", u"There is no such alert (varnek_list_alerts)."},
      {R"({"limit":101})", "invalid_arguments", u"\"limit\" must be an integer from 1 to 100."},
  };
  for (const auto& c : cases) {
    const ToolOutcome outcome = call(c.arguments);
    EXPECT_EQ(outcome.category, c.category) << c.arguments;
    EXPECT_EQ(outcome.message, c.message) << c.arguments;
  }
  // One character over the limit of 256.
  const std::string text(257, 'a');
  EXPECT_EQ(call(R"({"text":")" + text + "\"}").message, u"\"text\" is a string of at most 256 characters");

  // Only the environment lets go of the store; the fixture still holds it open. The refusal
  // therefore depends on what the environment offers, not on the state of the store.
  environment_.incidentStore.reset();
  const ToolOutcome closed = call("{}");
  EXPECT_EQ(closed.category, "unavailable");
  EXPECT_EQ(closed.message,
            u"Alerts are kept by the main Varnek window (not this one, and not in safe mode).");
}

}  // namespace
}  // namespace qv::mcp::detail
