// varnek_query_event_log through its handler: the window of a synthetic channel that a rule allows or a tab
// shows, the refusals of its arguments and of the access checks, a saved .evtx allowed by the file rules,
// and an answer cut to its bound.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "core/time/TimeValue.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/tools/FinishToolCall.h"
#include "mcp/tools/blocks/ToolWorkspace.h"
#include "support/files/SharedFixtures.h"
#include "support/protocol/ParsedJson.h"

namespace qv {
namespace {

// The 120 events are more than the 100 returned by default and fewer than the 500 that can be
// asked for, so one channel gives both a cut answer and a whole one.
constexpr std::u16string_view kQueriedChannel =
    u"Varnek-Synthetic/history=120/rate=0/render-us=0/message-us=0";

// With eventLog set, the rule's path holds a channel name or a pattern for one, not a folder. The
// file rule in the last test leaves it unset.
AiAccessRule channelRule(std::u16string id, std::u16string_view channel) {
  AiAccessRule rule;
  rule.id = std::move(id);
  rule.path = std::u16string(channel);
  rule.eventLog = true;
  return rule;
}

// Only adds the quotes and escapes nothing, so the text must not contain quotes, backslashes or
// control characters.
std::string jsonString(std::u16string_view text) {
  return "\"" + toUtf8(text) + "\"";
}

// A window around now that holds every synthetic event, as fixed texts so two calls ask the same.
std::string eventWindowArguments() {
  // Reaches from an hour ago to a minute ahead, which leaves room for the time that passes while a
  // test runs and for the seconds lost in the text.
  const std::int64_t now = preciseNow();
  return R"("from":")" + formatIsoUtc(now - 3600 * kTicksPerSecond) + R"(","to":")" +
         formatIsoUtc(now + 60 * kTicksPerSecond) + "\"";
}

// Starts with everything allowed: extended access is on and one rule names the queried channel.
// Tests take away or replace these before a call to reach the refusals.
class EventQueryTool : public test::ToolWorkspace {
 protected:
  EventQueryTool() {
    environment_.extendedAvailable = true;
    environment_.accessRules = {channelRule(u"root-7", kQueriedChannel)};
  }

  // The handler's outcome goes through finishToolCall before a test looks at it. The workspace is
  // a parameter so that a test can pass null and see what happens without one.
  mcp::ToolOutcome call(const std::string& arguments, Workspace* workspace) {
    return test::finishToolCall(
        mcp::detail::callHandler("varnek_query_event_log", arguments, environment_, workspace), workspace);
  }
  mcp::ToolOutcome call(const std::string& arguments) { return call(arguments, workspace_.get()); }

  // For calls that must succeed; a refusal is printed with its category and message.
  JsonNode answer(const std::string& arguments) {
    const mcp::ToolOutcome outcome = call(arguments);
    EXPECT_FALSE(outcome.isError()) << outcome.category << " " << toUtf8(outcome.message);
    return test::parsedJson(utf8ToUtf16(outcome.answer));
  }
};

// Keeps the order of the answer, so tests can check both which events came and how they are
// sorted. A record id that is not a number makes stoull throw and fails the test.
std::vector<std::uint64_t> queriedRecordIds(const JsonNode& answer) {
  std::vector<std::uint64_t> ids;
  for (const JsonNode& event : JsonNode::find(&answer, u"events")->children)
    ids.push_back(std::stoull(toUtf8(JsonNode::textAt(&event, {u"recordId"}))));
  return ids;
}

TEST_F(EventQueryTool, TheNewestEventsOfARuleAllowedWindowComeOldestFirstWithWhatWasLeftOut) {
  // Made once and used for all calls of this test, as a new window could differ by a second and
  // would then be another query.
  const std::string window = eventWindowArguments();
  const JsonNode got = answer("{\"channel\":" + jsonString(kQueriedChannel) + "," + window + "}");
  EXPECT_EQ(JsonNode::textAt(&got, {u"access", u"via"}), u"rule");
  EXPECT_EQ(JsonNode::textAt(&got, {u"access", u"allowedBy"}), u"root-7");
  EXPECT_EQ(JsonNode::textAt(&got, {u"returnedCount"}), u"100");
  EXPECT_EQ(JsonNode::textAt(&got, {u"order"}), u"oldestFirst");
  EXPECT_EQ(JsonNode::textAt(&got, {u"more"}), u"true");
  EXPECT_EQ(JsonNode::textAt(&got, {u"incomplete"}), u"true");
  const std::vector<std::uint64_t> ids = queriedRecordIds(got);
  ASSERT_EQ(ids.size(), 100u);
  // Of 120 events the newest 100 are kept, so the first is 120 - 100 + 1 = 21. They are chosen
  // from the newest end but listed from the oldest.
  EXPECT_EQ(ids.front(), 21u);
  EXPECT_EQ(ids.back(), 120u);
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  const JsonNode& oldest = JsonNode::find(&got, u"events")->children.front();
  // The hint for the next call ends its window at the oldest event returned, so a client pages
  // backwards in time.
  EXPECT_NE(
      JsonNode::textAt(&got, {u"next"}).find(u"\"to\" = " + JsonNode::textAt(&oldest, {u"time", u"utc"})),
      std::u16string::npos);
  EXPECT_EQ(JsonNode::find(&got, u"problems")->children.at(0).text,
            u"more than 100 events before the trigger - the 100 nearest it were kept");
  EXPECT_FALSE(JsonNode::textAt(&oldest, {u"provider"}).empty());
  // This message fits the default limit whole, so the member that tells of a cut is absent, not
  // false.
  EXPECT_EQ(JsonNode::textAt(&oldest, {u"message"}).size(), 120u);
  EXPECT_TRUE(JsonNode::find(&oldest, u"messageTruncated") == nullptr);

  // The same channel, filter and window is the same query whatever maxEvents; a filter changes it.
  const std::u16string id = JsonNode::textAt(&got, {u"query", u"id"});
  // The prefix takes 4 of the 16 characters, which leaves 12 to tell queries apart.
  EXPECT_TRUE(id.starts_with(u"evq-") && id.size() == 16u) << toUtf8(id);
  const JsonNode fewer =
      answer("{\"channel\":" + jsonString(kQueriedChannel) + "," + window + R"(,"maxEvents":5})");
  EXPECT_EQ(JsonNode::textAt(&fewer, {u"query", u"id"}), id);
  // A smaller maximum again keeps the newest: 116 to 120, oldest first.
  EXPECT_EQ(queriedRecordIds(fewer), (std::vector<std::uint64_t>{116, 117, 118, 119, 120}));
  const JsonNode filtered =
      answer("{\"channel\":" + jsonString(kQueriedChannel) + "," + window + R"(,"eventIds":[7031,7036]})");
  EXPECT_NE(JsonNode::textAt(&filtered, {u"query", u"id"}), id);
  // The query is repeated in the answer as it was understood, with the list of ids as one text.
  EXPECT_EQ(JsonNode::textAt(&filtered, {u"query", u"eventIds"}), u"7031, 7036");

  // A window with room for all: nothing left out, no next, no problems.
  const JsonNode all = answer("{\"channel\":" + jsonString(kQueriedChannel) + "," + window +
                              R"(,"maxEvents":500,"maxMessageBytes":64})");
  EXPECT_EQ(JsonNode::textAt(&all, {u"returnedCount"}), u"120");
  EXPECT_EQ(JsonNode::textAt(&all, {u"more"}), u"false");
  EXPECT_EQ(JsonNode::find(&all, u"next"), nullptr);
  EXPECT_EQ(JsonNode::find(&all, u"incomplete"), nullptr);
  // The same messages of 120 characters are now cut at 64, and each cut event says so itself. The
  // answer as a whole still counts as complete.
  const JsonNode& cut = JsonNode::find(&all, u"events")->children.front();
  EXPECT_EQ(JsonNode::textAt(&cut, {u"message"}).size(), 64u);
  EXPECT_EQ(JsonNode::textAt(&cut, {u"messageTruncated"}), u"true");
}

TEST_F(EventQueryTool, ATabsChannelIsReadableInSafeModeAndWithoutRules) {
  const std::uint32_t document = openEvents().documentId;
  // openEvents returns an empty result when it fails, and nothing below would make sense without
  // the tab.
  ASSERT_NE(document, 0u);
  // Both other ways to access are closed, so the open tab is the only thing left that can allow
  // the query.
  environment_.extendedAvailable = false;
  environment_.accessRules.clear();
  const JsonNode got = answer(
      R"({"channel":"Varnek-Synthetic/history=50/rate=0/render-us=0/message-us=0","text":"provider-3",)" +
      eventWindowArguments() + "}");
  EXPECT_EQ(JsonNode::textAt(&got, {u"access", u"via"}), u"open");
  EXPECT_EQ(JsonNode::textAt(&got, {u"access", u"sourceId"}), sourceIdText(document));
  // The two members are via and sourceId.
  EXPECT_EQ(JsonNode::find(&got, u"access")->children.size(), 2u);  // no allowedBy
  const JsonNode* events = JsonNode::find(&got, u"events");
  // Without this an empty list would pass the loop below without checking anything.
  ASSERT_FALSE(events->children.empty());
  for (const JsonNode& event : events->children)
    EXPECT_EQ(JsonNode::textAt(&event, {u"provider"}), u"Synthetic-Provider-3");
  // The text was matched without regard to case: "provider-3" found "Synthetic-Provider-3". The
  // query repeats it as it was given.
  EXPECT_EQ(JsonNode::textAt(&got, {u"query", u"text"}), u"provider-3");

  // Not open and in safe mode: refused before any rule is looked at.
  const mcp::ToolOutcome closed = call(R"({"channel":"System"})");
  EXPECT_EQ(closed.category, "scope_not_allowed");
  // The details name the reason, so a client can tell that opening the channel would help.
  EXPECT_NE(closed.details.find("event_log_not_open"), std::string::npos);
}

TEST_F(EventQueryTool, BadArgumentsWindowsAndChannelsAreRefusedAsTheySay) {
  // Most rows name the journal, which the fixture's rule does not allow. That they still fail as
  // invalid arguments shows that arguments are checked before access. Several values sit just past
  // a limit: 501 events, 63 bytes, and 44641 minutes, where 31 days are 31 × 24 × 60 = 44640.
  // January 1 to February 2 is 32 days. A start in 2999 has no end given, and the window would end
  // before it.
  const struct {
    std::string arguments;
    std::string category;
    std::u16string_view words;
  } cases[] = {
      {R"({"channel":"Journal","lastMinutes":5,"to":"2026-01-01T00:00:00Z"})", "invalid_arguments",
       u"Give the window one way"},
      {R"({"channel":"Journal","from":"2999-01-01T00:00:00Z"})", "invalid_arguments", u"must not end before"},
      {R"({"channel":"Journal","from":"2026-01-01T00:00:00Z","to":"2026-02-02T00:00:00Z"})",
       "invalid_arguments", u"at most 31 days"},
      {R"({"channel":"Journal","levels":["Error"]})", "invalid_arguments", u"\"levels\""},
      {R"({"channel":"Journal","eventIds":[70000]})", "invalid_arguments", u"0 to 65535"},
      {R"({"channel":"Journal","eventIds":[]})", "invalid_arguments", u"\"eventIds\": "},
      {R"({"channel":"Journal","eventIds":7036})", "invalid_arguments", u"\"eventIds\": "},
      {R"({"channel":"Journal","maxEvents":501})", "invalid_arguments", u"\"maxEvents\""},
      {R"({"channel":"Journal","maxMessageBytes":63})", "invalid_arguments", u"\"maxMessageBytes\""},
      {R"({"channel":"Journal","lastMinutes":44641})", "invalid_arguments", u"\"lastMinutes\""},
      {R"({"channel":"Journal","limit":5})", "invalid_arguments", u"limit"},
      {R"({"channel":7})", "invalid_arguments", u"\"channel\""},
      {R"({"channel":"Microsoft-Windows-*"})", "invalid_arguments", u"no wildcard"},
      {R"({"channel":"System"})", "outside_investigation_access", u"no AI access rule"},
      {R"({"channel":"Security"})", "outside_investigation_access", u"only by a rule that names it"},
      // A relative path is a path, with or without "./": the file rules take it absolute.
      {R"({"channel":"data/journal"})", "scope_not_allowed", u"Give an absolute path"},
      {R"({"channel":"./data/journal"})", "scope_not_allowed", u"Give an absolute path"},
      {R"({"channel":"cases/x.evtx"})", "scope_not_allowed", u"Give an absolute path"},
      // A name with a "/" that no rule names and no tab shows is taken as a path too.
      {R"({"channel":"Varnek-Synthetic/history=3"})", "scope_not_allowed", u"Give an absolute path"},
  };
  // Only some words of each message are compared, so the rest of the wording can change without
  // breaking this test.
  for (const auto& c : cases) {
    const mcp::ToolOutcome outcome = call(c.arguments);
    EXPECT_EQ(outcome.category, c.category) << c.arguments;
    EXPECT_NE(outcome.message.find(c.words), std::u16string::npos)
        << c.arguments << ": " << toUtf8(outcome.message);
  }
  // A pattern rule never allows the journal, which holds the security audit: a rule that names it does.
  environment_.accessRules = {channelRule(u"root-8", u"*")};
  // The pattern matches any name, but a channel that holds security events needs a rule that names
  // it.
  EXPECT_EQ(call(R"({"channel":"Security"})").category, "outside_investigation_access");
  EXPECT_EQ(call(R"({"channel":"Journal"})").category, "outside_investigation_access");
  environment_.accessRules = {channelRule(u"root-8", u"*"), channelRule(u"root-9", u"journal")};
  // The rule says "journal" and the call "Journal", so names match without regard to case. The
  // null workspace ends the call after the access check: "unavailable" proves that access was
  // given, and the machine's real journal is not read.
  EXPECT_EQ(call(R"({"channel":"Journal"})", nullptr).category, "unavailable");
}

TEST_F(EventQueryTool, AHugeAnswerStopsAtItsBoundAndSaysMoreRemain) {
  // 200 messages of 8,000 characters come to 1.6 million, far above the bound, while the count
  // stays below maxEvents. Only the size can therefore cut this answer.
  constexpr std::u16string_view kLongMessages =
      u"Varnek-Synthetic/history=200/rate=0/render-us=0/message-us=0/message-chars=8000";
  // Replaces the fixture's rule, as the channel's name includes its parameters and is a different
  // one here.
  environment_.accessRules = {channelRule(u"root-9", kLongMessages)};
  const mcp::ToolOutcome outcome =
      call("{\"channel\":" + jsonString(kLongMessages) + "," + eventWindowArguments() +
           R"(,"maxEvents":500,"maxMessageBytes":8192})");
  ASSERT_FALSE(outcome.isError()) << toUtf8(outcome.message);
  // The bound is 240 × 1024 bytes and holds for the whole answer, not just the messages. At 8,000
  // characters each, no more than 30 messages can fit.
  EXPECT_LE(outcome.answer.size(), 245'760u);
  const JsonNode got = test::parsedJson(utf8ToUtf16(outcome.answer));
  const std::vector<std::uint64_t> ids = queriedRecordIds(got);
  // Guards against an answer that stays within the bound by returning hardly anything. The exact
  // count is left open, since it depends on the other members of each event.
  ASSERT_GT(ids.size(), 10u);
  EXPECT_LT(ids.size(), 200u);
  EXPECT_EQ(ids.front(), 1u);  // the oldest of the window come first; the newest are the ones cut
  // The count must be that of the events really written, not of those found before the cut.
  EXPECT_EQ(JsonNode::textAt(&got, {u"returnedCount"}), asciiToUtf16(std::to_string(ids.size())));
  EXPECT_EQ(JsonNode::textAt(&got, {u"more"}), u"true");
}

TEST_F(EventQueryTool, ASavedLogIsReadByThePathTheFileRulesAllowAndNoOther) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  const std::filesystem::path evtx = test::sharedFixture("evtx/Security_short_selected.evtx");
  // A file rule: its path is the folder that holds the log, and it covers the files inside.
  AiAccessRule files;
  files.id = u"root-1";
  files.path = utf8ToUtf16(evtx.parent_path().string());
  environment_.accessRules = {files};
  // The events in the log are from 2016, so the window has fixed dates and not the one around now.
  const std::string window = R"("from":"2016-06-29T00:00:00Z","to":"2016-06-30T00:00:00Z")";
  const JsonNode got = answer("{\"channel\":" + jsonString(utf8ToUtf16(evtx.string())) + "," + window + "}");
  EXPECT_EQ(JsonNode::textAt(&got, {u"access", u"allowedBy"}), u"root-1");
  // A multiset because 5152 occurs twice: a set would hide a lost or doubled event. The order is
  // not checked here.
  std::multiset<std::u16string> ids;
  for (const JsonNode& event : JsonNode::find(&got, u"events")->children) {
    ids.insert(JsonNode::textAt(&event, {u"eventId"}));
    EXPECT_EQ(JsonNode::textAt(&event, {u"provider"}), u"Microsoft-Windows-Security-Auditing");
    EXPECT_EQ(JsonNode::textAt(&event, {u"level"}), u"information");  // level 0
  }
  EXPECT_EQ(ids,
            (std::multiset<std::u16string>{u"4611", u"4625", u"4673", u"4776", u"5152", u"5152", u"5157"}));

  // The same file where no rule reaches, and a file that is no saved log.
  std::filesystem::copy_file(evtx, folder_.path("copy.evtx"));
  const mcp::ToolOutcome outside =
      call("{\"channel\":" + jsonString(utf8ToUtf16(folder_.path("copy.evtx"))) + "," + window + "}");
  EXPECT_EQ(outside.category, "outside_investigation_access");
  // This file is in the allowed folder, so it passes the access check and is refused for what it
  // is. The category differs from that of the copy for this reason.
  const mcp::ToolOutcome readme =
      call("{\"channel\":" + jsonString(utf8ToUtf16(evtx.parent_path().string() + "/README.md")) + "}");
  EXPECT_EQ(readme.category, "invalid_arguments");
  // In safe mode a path is read only when it is open.
  environment_.extendedAvailable = false;
  // The rule still allows this path, but in safe mode it does not count. The category is not the
  // one a closed channel gets in safe mode, which is "scope_not_allowed".
  EXPECT_EQ(call("{\"channel\":" + jsonString(utf8ToUtf16(evtx.string())) + "}").category,
            "capability_unavailable");
}

}  // namespace
}  // namespace qv
