/*
 * Drives the investigation tools through callHandler against an InvestigationTraceService that
 * works in a temporary folder with a clock taken from the fixture. Events are recorded straight
 * into the service, so a test knows the history a tool must report, and the JSON answers are
 * parsed back for the checks. The read tool answers for the id in environment_.investigationId,
 * while the start callback just returns the new id, so a test that wants to read another
 * investigation sets that field itself. The last test swaps in a second service that writes
 * journals and limits the disk under it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ai/trace/InvestigationJournal.h"
#include "ai/trace/InvestigationTraceService.h"
#include "ai/trace/TraceFixtures.h"
#include "core/files/PersistenceBroker.h"
#include "core/text/utf/Utf.h"
#include "mcp/handlers/ToolHandlers.h"
#include "support/files/FullDisk.h"
#include "support/files/TempFolder.h"
#include "support/protocol/ParsedJson.h"

namespace qv::mcp::detail {
namespace {

class InvestigationTools : public ::testing::Test {
 protected:
  // The broker is built with false here, and the tool reports such a service as "memoryOnly". The
  // clock lambda reads now_ at the time of the call through this, so the service follows the
  // member and not a copy of it.
  InvestigationTools() {
    service_ = std::make_unique<InvestigationTraceService>(
        InvestigationTraceService::Config{}, std::make_shared<PersistenceBroker>(folder_.wide(), false),
        nullptr, [this] { return now_; });
    environment_.traceService = service_.get();
    // With false the client's current investigation is looked up, and as there is none yet, one is
    // started. The callback below passes true, which ends the current investigation and begins
    // another.
    environment_.investigationId = service_->findOrStartInvestigation(client_, false, {});
    environment_.startInvestigation = [this](std::u16string_view title) {
      return service_->findOrStartInvestigation(client_, true, title);
    };
  }

  // Takes the outcome straight from the start of the call, with no polling and no workspace. That
  // fits tools that answer at once; one that leaves its answer in ToolStart::pending would need a
  // loop that polls it.
  ToolOutcome call(std::string_view tool, const std::string& arguments) {
    return callHandler(tool, arguments, environment_, nullptr).outcome;
  }

  // Declared before service_, so it is destroyed after it and the folder outlives the broker that
  // was given its path.
  test::TempFolder folder_;
  std::int64_t now_ = test::kTraceEpoch;
  TraceOrigin client_ = test::stdioOrigin(42);
  std::unique_ptr<InvestigationTraceService> service_;
  InvestigationEnvironment environment_;
};

TEST_F(InvestigationTools, AClientReadsItsOwnEventsWithoutTheDenyRuleThatRefusedOne) {
  // Three events are recorded and the last one is a denial. With maxEvents 2 the answer holds the
  // second and third, oldest first, so the denied one is at index 1 while "events" still counts 3.
  for (int n = 0; n < 3; ++n) {
    TraceEvent event = test::tracedCall(environment_.investigationId, now_ + n, u"varnek_search");
    if (n == 2) {
      event.status = TraceStatus::denied;
      event.decision = AiAccessOutcome::ExplicitDeny;
      event.decisionDetail = u"rule deny-7 refused /secret";
      // One row names the rule and one is an ordinary result. The first must vanish from the
      // answer and the second must stay, so dropping all results of a denied event would fail too.
      event.results = {{u"access policy rule", u"deny-7"}, {u"matches", u"4"}};
    }
    service_->record(event);
  }
  const ToolOutcome outcome = call("varnek_get_investigation", R"({"maxEvents":2})");
  ASSERT_FALSE(outcome.isError()) << toUtf8(outcome.message);
  const JsonNode answer = test::parsedJson(utf8ToUtf16(outcome.answer));
  EXPECT_EQ(JsonNode::textAt(&answer, {u"recording"}), u"memoryOnly");
  EXPECT_EQ(JsonNode::textAt(&answer, {u"events"}), u"3");
  EXPECT_EQ(JsonNode::textAt(&answer, {u"returned"}), u"2");
  EXPECT_EQ(JsonNode::textAt(&answer, {u"transport"}), u"stdio");
  const JsonNode* recent = JsonNode::find(&answer, u"recent");
  ASSERT_EQ(recent->children.size(), 2u);
  const JsonNode& denied = recent->children[1];
  // The client gets a neutral word in place of the explicit denial, and the detail is left out
  // altogether.
  EXPECT_EQ(JsonNode::textAt(&denied, {u"decision"}), u"outsideInvestigationAccess");
  EXPECT_EQ(JsonNode::find(&denied, u"decisionDetail"), nullptr);
  EXPECT_EQ(JsonNode::textAt(&denied, {u"results", u"matches"}), u"4");
  // Searches the raw answer, so the rule's name is caught in whatever field it might appear.
  EXPECT_EQ(outcome.answer.find("deny-7"), std::string::npos);
  // Event ids are the investigation's id, a slash and a number that counts from 1: the event of n
  // == 2 is "/3".
  EXPECT_EQ(JsonNode::textAt(&denied, {u"eventId"}), environment_.investigationId + u"/3");

  EXPECT_EQ(call("varnek_get_investigation", R"({"maxEvents":201})").category, "invalid_arguments");
  EXPECT_EQ(call("varnek_get_investigation", R"({"other":1})").category, "invalid_arguments");
}

// Follows the change from one investigation to the next: the answer names the one it ended, and
// the service keeps both, the old one with its reason for ending.
TEST_F(InvestigationTools, StartingANewOneEndsThePreviousAndRecordingOffBeginsNothing) {
  service_->record(test::tracedCall(environment_.investigationId, now_));
  const std::u16string before = environment_.investigationId;
  const ToolOutcome started = call("varnek_start_investigation", R"({"title":"Why did the disk fill?"})");
  ASSERT_FALSE(started.isError()) << toUtf8(started.message);
  const JsonNode answer = test::parsedJson(utf8ToUtf16(started.answer));
  EXPECT_EQ(JsonNode::textAt(&answer, {u"previous"}), before);
  const std::u16string now = JsonNode::textAt(&answer, {u"investigationId"});
  EXPECT_NE(now, before);
  EXPECT_EQ(service_->investigation(now)->title, u"Why did the disk fill?");
  EXPECT_EQ(service_->investigation(before)->reason, InvestigationEndReason::startedNew);

  // An empty title, a number in place of a string, and 121 characters. A refusal has to come from
  // the argument check, as the service is still present and enabled here.
  for (const std::string& bad : {std::string(R"({"title":""})"), std::string(R"({"title":5})"),
                                 "{\"title\":\"" + std::string(121, 'x') + "\"}"})
    EXPECT_EQ(call("varnek_start_investigation", bad).category, "invalid_arguments") << bad;

  // Recording switched off is a normal answer with a null id, not an error. The comparison is on
  // raw text, so it also pins the literal null and the order of the two keys.
  service_->setEnabled(false);
  const ToolOutcome off = call("varnek_get_investigation", "{}");
  EXPECT_NE(off.answer.find(R"("recording":"off","investigationId":null)"), std::string::npos) << off.answer;
  // Having no service at all is a different case from recording being off: the read tool that
  // answered just above is now unavailable.
  environment_.traceService = nullptr;
  EXPECT_EQ(call("varnek_start_investigation", "{}").category, "unavailable");
  EXPECT_EQ(call("varnek_get_investigation", "{}").category, "unavailable");
}

// Takes one service through three states of the disk: writable, full in the middle of an event,
// and full before the journal has begun.
TEST_F(InvestigationTools, AJournalThatCannotBeWrittenIsSaidAndNotLeftEmpty) {
  const std::u16string journals = folder_.wide("AiInvestigations");
  InvestigationTraceService kept(InvestigationTraceService::Config{},
                                 std::make_shared<PersistenceBroker>(journals, true), nullptr,
                                 [this] { return now_; });
  // environment_ borrows kept by pointer and its callback captures it by reference, so the tool
  // calls must stay inside this test's scope.
  environment_.traceService = &kept;
  environment_.startInvestigation = [&](std::u16string_view title) {
    return kept.findOrStartInvestigation(client_, true, title);
  };
  const auto started = [&] {
    const ToolOutcome outcome = call("varnek_start_investigation", R"({"title":"Full disk"})");
    EXPECT_FALSE(outcome.isError()) << toUtf8(outcome.message);
    return test::parsedJson(utf8ToUtf16(outcome.answer));
  };
  // Returns -1 when the file cannot be measured, which keeps a missing journal apart from an empty
  // one of 0 bytes. The error_code overload is used because the throwing one would end the test on
  // a missing file.
  const auto journalBytes = [&](const JsonNode& answer) {
    const std::string path =
        folder_.path("AiInvestigations/") +
        toUtf8(investigationJournalName(JsonNode::textAt(&answer, {u"investigationId"})));
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    return error ? -1 : static_cast<std::int64_t>(size);
  };

  const JsonNode onDisk = started();
  EXPECT_EQ(JsonNode::textAt(&onDisk, {u"recording"}), u"kept");
  EXPECT_EQ(JsonNode::find(&onDisk, u"warning"), nullptr);
  EXPECT_GT(journalBytes(onDisk), 0);

  // An event the disk takes only part of leaves no torn line: the next one is read back whole, and the
  // answer says what the journal lacks.
  const std::u16string keptId = JsonNode::textAt(&onDisk, {u"investigationId"});
  kept.record(test::tracedCall(keptId, now_, u"varnek_search"));
  {
    // The size is measured after the first event was written, and the limit leaves 20 bytes more:
    // a journal of 600 bytes could grow to 620, too little for a whole event. The braces matter,
    // since the limit ends with the object and the next record must find the disk writable.
    test::FullDisk cut(static_cast<std::uint64_t>(journalBytes(onDisk)) + 20);
    // If the limit did not take hold, the event would be written whole and the checks below would
    // test nothing.
    ASSERT_TRUE(cut.active());
    kept.record(test::tracedCall(keptId, now_ + 1, u"varnek_list_sources"));
  }
  kept.record(test::tracedCall(keptId, now_ + 2, u"varnek_status"));
  std::vector<std::u16string> readBack;
  EXPECT_TRUE(kept.forEachEvent(keptId, [&](const TraceEvent& event) {
    readBack.push_back(event.tool);
    return true;
  }));
  // The event that was cut is missing altogether and the one after it is intact, so the failed
  // write did not spoil the line that followed.
  EXPECT_EQ(readBack, (std::vector<std::u16string>{u"varnek_search", u"varnek_status"}));
  environment_.investigationId = keptId;
  const JsonNode partly = test::parsedJson(utf8ToUtf16(call("varnek_get_investigation", "{}").answer));
  // Losing one event does not turn the investigation into a memory-only one; the loss is told in
  // the warning, with its count.
  EXPECT_EQ(JsonNode::textAt(&partly, {u"recording"}), u"kept");
  EXPECT_EQ(JsonNode::textAt(&partly, {u"warning"}),
            u"Varnek could not write 1 event to this investigation's journal (Output > Application says "
            u"why): the journal does not hold it.");

  // With a limit of 0 a new journal cannot even be begun, unlike the cut above where one already
  // existed.
  test::FullDisk full(0);
  ASSERT_TRUE(full.active());
  const JsonNode refused = started();
  // The limit is lifted before the checks, so the later read runs with a writable disk. It still
  // says "memoryOnly": an investigation whose journal failed at the start stays that way.
  full.end();
  EXPECT_EQ(JsonNode::textAt(&refused, {u"recording"}), u"memoryOnly");
  EXPECT_NE(JsonNode::textAt(&refused, {u"warning"}).find(u"could not write"), std::u16string::npos);
  EXPECT_EQ(journalBytes(refused), -1) << "no empty journal is left";
  environment_.investigationId = JsonNode::textAt(&refused, {u"investigationId"});
  const JsonNode again = test::parsedJson(utf8ToUtf16(call("varnek_get_investigation", "{}").answer));
  EXPECT_EQ(JsonNode::textAt(&again, {u"recording"}), u"memoryOnly");
}

}  // namespace
}  // namespace qv::mcp::detail
