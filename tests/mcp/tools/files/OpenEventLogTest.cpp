/*
 * Sends JSON arguments to the varnek_open_source handler and checks both its outcome and what it
 * asks the window to open. The fixture's openEventLog callback only records its arguments in
 * opened_ and returns an id, so the tests can tell a refused request from one that reached the
 * window. Access comes from environment_: its rules, its rules problem and its extendedAvailable
 * flag. Tests change these between calls, so the order of calls within a test matters, and opened_
 * keeps growing until the test ends.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/text/utf/Utf.h"
#include "eventlog/filter/EventFilter.h"
#include "eventlog/history/EventHistory.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/tools/FinishToolCall.h"
#include "mcp/tools/blocks/ToolWorkspace.h"
#include "sources/descriptor/EventLogSource.h"
#include "support/protocol/ParsedJson.h"

namespace qv {
namespace {

// With eventLog set, path holds a channel name or the pattern "*" instead of a folder.
AiAccessRule eventLogRule(std::u16string id, std::u16string channel, bool deny = false) {
  AiAccessRule rule;
  rule.id = std::move(id);
  rule.path = std::move(channel);
  rule.eventLog = true;
  rule.deny = deny;
  return rule;
}

// What the window was asked to open.
struct OpenedEventLog {
  EventLogSource source;
  EventHistory history;
  EventFilter filter;
};

// Starts each test with two rules: root-1 allows the folder "saved", root-2 allows the channel
// "Journal". The folder "other" is covered by neither, so files in it must be refused.
class OpenEventLogTool : public test::ToolWorkspace {
 protected:
  OpenEventLogTool() {
    std::filesystem::create_directories(folder_.path("saved"));
    std::filesystem::create_directories(folder_.path("other"));
    folder_.write("saved/app.evtx", "ElfFile");
    // This file lies inside the allowed folder, so its refusal in the last test is about the kind
    // of file and not about access.
    folder_.write("saved/notes.txt", "notes\n");
    folder_.write("other/hidden.evtx", "ElfFile");
    environment_.extendedAvailable = true;
    AiAccessRule files;
    files.id = u"root-1";
    files.path = folder_.wide("saved");
    environment_.accessRules = {files, eventLogRule(u"root-2", u"Journal")};
    // The returned 77 must come back to the caller as the tool's sourceId. An empty optional would
    // mean that the window could not open the log.
    environment_.openEventLog = [this](const EventLogSource& source, const EventHistory& history,
                                       const EventFilter& filter) -> std::optional<std::uint32_t> {
      opened_.push_back({source, history, filter});
      return 77;
    };
  }

  // Returns the outcome whether it is an error or not; tests that expect a success use answer()
  // instead.
  mcp::ToolOutcome call(const std::string& arguments) {
    return test::finishToolCall(
        mcp::detail::callHandler("varnek_open_source", arguments, environment_, workspace_.get()),
        workspace_.get());
  }

  // A failed call is reported without stopping the test, because ASSERT macros cannot be used in a
  // function that returns a value. The checks after it then run on whatever the answer holds.
  JsonNode answer(const std::string& arguments) {
    const mcp::ToolOutcome outcome = call(arguments);
    EXPECT_FALSE(outcome.isError()) << outcome.category << " " << toUtf8(outcome.message);
    return test::parsedJson(utf8ToUtf16(outcome.answer));
  }

  std::vector<OpenedEventLog> opened_;
};

TEST_F(OpenEventLogTool, BadFilterHistoryAndChannelArgumentsNameTheArgument) {
  struct Case {
    std::string arguments;
    std::u16string_view named;
  };
  // The channel "Journal" is allowed by root-2, so these refusals come from the arguments and not
  // from access. Several values sit just outside a range: lastEvents 0 and 100001 for 1 to 100000,
  // and event ID -1 for 0 to 65535. "Error" fails because level names are matched with their case.
  const std::vector<Case> cases = {
      {R"({"channel":"Journal","levels":"error"})", u"\"levels\" is a list"},
      {R"({"channel":"Journal","levels":[]})", u"\"levels\" is a list"},
      {R"({"channel":"Journal","levels":["Error"]})", u"\"levels\" is a list"},
      {R"({"channel":"Journal","providers":[]})", u"\"providers\""},
      {R"({"channel":"Journal","providers":"app"})", u"\"providers\""},
      {R"({"channel":"Journal","eventIds":[1,70000]})", u"\"eventIds\" holds event IDs 0 to 65535."},
      {R"({"channel":"Journal","eventIds":[-1]})", u"\"eventIds\" holds event IDs 0 to 65535."},
      {R"({"channel":"Journal","eventIds":[]})", u"\"eventIds\": \"7031, 7034-7036, -1000\" or [7031, 7036]"},
      {R"({"channel":"Journal","eventIds":""})", u"\"eventIds\": "},
      {R"({"channel":"Journal","eventIds":"abc"})", u"\"eventIds\": "},
      {R"({"channel":"Journal","eventIds":true})", u"\"eventIds\": "},
      {R"({"channel":5})", u"\"channel\" is an event-log channel"},
      {R"({"channel":"Sys*"})", u"no wildcard"},
      {R"({"channel":""})", u"no wildcard"},
      {R"({"channel":"Journal","lastEvents":0})", u"\"lastEvents\" must be an integer from 1 to 100000."},
      {R"({"channel":"Journal","lastEvents":100001})", u"\"lastEvents\""},
      {R"({"channel":"Journal","since":"soon"})", u"\"since\" is a date and time"},
      {R"({"channel":"Journal","text":"x"})", u"\"text\""},
  };
  for (const Case& c : cases) {
    const mcp::ToolOutcome outcome = call(c.arguments);
    EXPECT_EQ(outcome.category, "invalid_arguments") << c.arguments;
    // Only a part of the message is compared, enough to show that it names the wrong argument.
    EXPECT_NE(outcome.message.find(c.named), std::u16string::npos)
        << c.arguments << ": " << toUtf8(outcome.message);
  }
  EXPECT_TRUE(opened_.empty());
}

TEST_F(OpenEventLogTool, AChannelOpensWithItsHistoryAndFilterWhenARuleAllowsIt) {
  const JsonNode opened = answer(
      R"({"channel":"journal","lastEvents":25,"levels":["error","critical"],"providers":["sshd","cron"],"eventIds":[3,7]})");
  // 77 is the id that the fixture's callback returned.
  EXPECT_EQ(JsonNode::textAt(&opened, {u"sourceId"}), sourceIdText(77));
  EXPECT_EQ(JsonNode::textAt(&opened, {u"alreadyOpen"}), u"false");
  // The rule says "Journal" and the call says "journal": rules match channels without regard to
  // case, and the source keeps the caller's spelling.
  EXPECT_EQ(JsonNode::textAt(&opened, {u"rootId"}), u"root-2");
  ASSERT_EQ(opened_.size(), 1u);
  const OpenedEventLog& asked = opened_[0];
  EXPECT_EQ(asked.source.kind, EventLogSourceKind::Channel);
  EXPECT_EQ(asked.source.channel, u"journal");
  EXPECT_EQ(asked.source.origin, SourceOrigin::OutsideClient);
  EXPECT_EQ(asked.history.kind, static_cast<std::uint8_t>(EventHistoryKind::Last));
  EXPECT_EQ(asked.history.count, 25u);
  // The list of level names becomes one bit mask.
  EXPECT_EQ(asked.filter.levels, kEventLevelError | kEventLevelCritical);
  EXPECT_EQ(asked.filter.providers, (std::vector<std::u16string>{u"sshd", u"cron"}));
  // A JSON list of IDs is stored as text, in the form that the string argument also accepts.
  EXPECT_EQ(asked.filter.eventIds, u"3, 7");

  // "since" decides: "lastEvents" is not even read.
  answer(R"({"channel":"Journal","since":"2026-11-12T08:00:00Z","lastEvents":0})");
  ASSERT_EQ(opened_.size(), 2u);
  EXPECT_EQ(opened_[1].history.kind, static_cast<std::uint8_t>(EventHistoryKind::Since));
  EXPECT_GT(opened_[1].history.since, 0);
  // Leaving out levels, providers and eventIds gives the default filter, which equals an empty one
  // here.
  EXPECT_EQ(opened_[1].filter, EventFilter{});

  // A window that fails and a window that offers no callback are told apart: the first gives a
  // message about the log, the second the category "unavailable".
  environment_.openEventLog = [](const EventLogSource&, const EventHistory&, const EventFilter&) {
    return std::optional<std::uint32_t>();
  };
  EXPECT_EQ(call(R"({"channel":"Journal"})").message, u"Varnek could not open the event log.");
  environment_.openEventLog = nullptr;
  EXPECT_EQ(call(R"({"channel":"Journal"})").category, "unavailable");
}

TEST_F(OpenEventLogTool, AChannelNoRuleAllowsIsRefusedAsThePartsOfTheRulesSay) {
  struct Case {
    std::u16string_view channel;
    std::string_view category;
    std::string_view code;
  };
  // "*" stands before the deny rule for Setup in the list, yet Setup is refused, so a deny wins
  // over an allowing pattern. Security is refused although "*" is there: it needs a rule that
  // names it.
  environment_.accessRules.push_back(eventLogRule(u"root-3", u"*"));
  environment_.accessRules.push_back(eventLogRule(u"root-4", u"Setup", true));
  const std::vector<Case> cases = {
      {u"Security", "outside_investigation_access", "event_log_not_allowed"},
      {u"Setup", "outside_investigation_access", "event_log_not_allowed"},
  };
  for (const Case& c : cases) {
    const mcp::ToolOutcome outcome = call(R"({"channel":")" + toUtf8(c.channel) + "\"}");
    EXPECT_EQ(outcome.category, c.category) << toUtf8(c.channel);
    EXPECT_NE(outcome.details.find(c.code), std::string::npos) << outcome.details;
  }
  EXPECT_NE(
      call(R"({"channel":"Security"})").message.find(u"(the systemd journal only by a rule that names it)."),
      std::u16string::npos);
  // A pattern allows any other channel.
  const JsonNode system = answer(R"({"channel":"System"})");
  EXPECT_EQ(JsonNode::textAt(&system, {u"rootId"}), u"root-3");

  // An unreadable rule blocks even Journal, which root-2 still names, since the unread rule might
  // have been a deny.
  environment_.eventLogRulesProblem = u"An Event Log rule could not be read.";
  const mcp::ToolOutcome blocked = call(R"({"channel":"Journal"})");
  EXPECT_EQ(blocked.category, "scope_not_allowed");
  EXPECT_NE(blocked.details.find("event_log_rules_blocked"), std::string::npos);

  // The rules problem is still set, but the answer is now event_log_not_open, so the missing
  // extended access is looked at before the rules.
  environment_.extendedAvailable = false;
  const mcp::ToolOutcome safe = call(R"({"channel":"Journal"})");
  EXPECT_EQ(safe.category, "scope_not_allowed");
  // rfind with position 0 can only match at the start, so this checks how the message begins.
  EXPECT_EQ(safe.message.rfind(u"\"Journal\" is not open in Varnek.", 0), 0u);
  EXPECT_NE(safe.details.find("event_log_not_open"), std::string::npos);
  EXPECT_EQ(opened_.size(), 1u);  // only System
}

TEST_F(OpenEventLogTool, AnOpenChannelIsAnsweredAsOpenEvenInSafeModeAfterItsFilterIsChecked) {
  const WorkspaceOpenResult events = openEvents();
  // With no extended access and no rules left, only the fact that the log is already open can
  // allow the answer.
  environment_.extendedAvailable = false;
  environment_.accessRules.clear();
  const std::string channel = "Varnek-Synthetic/history=50/rate=0/render-us=0/message-us=0";
  EXPECT_EQ(call(R"({"channel":")" + channel + R"(","levels":["none"]})").category, "invalid_arguments");
  // lastEvents 0 is refused for a channel that has yet to be opened, but passes here, because an
  // open log needs no history.
  const JsonNode open = answer(R"({"channel":")" + channel + R"(","lastEvents":0})");
  EXPECT_EQ(JsonNode::textAt(&open, {u"alreadyOpen"}), u"true");
  EXPECT_EQ(JsonNode::textAt(&open, {u"sourceId"}), sourceIdText(events.documentId));
  EXPECT_EQ(JsonNode::find(&open, u"rootId"), nullptr);
  EXPECT_TRUE(opened_.empty());
}

TEST_F(OpenEventLogTool, ASavedLogIsAFileTheFileRulesDecide) {
  // The path is pasted into the JSON text as it is, so it must hold no backslash or quote.
  const std::string saved = folder_.path("saved/app.evtx");
  const JsonNode byChannel = answer(R"({"channel":")" + saved + R"(","eventIds":"4624"})");
  // The file rule root-1 decides, although the file was named through "channel".
  EXPECT_EQ(JsonNode::textAt(&byChannel, {u"rootId"}), u"root-1");
  EXPECT_EQ(JsonNode::textAt(&byChannel, {u"channel"}), utf8ToUtf16(saved));
  ASSERT_EQ(opened_.size(), 1u);
  EXPECT_EQ(opened_[0].source.kind, EventLogSourceKind::LogFile);
  EXPECT_EQ(opened_[0].source.path, utf8ToUtf16(saved));
  EXPECT_EQ(opened_[0].filter.eventIds, u"4624");

  // By "path" too, with the default history, through the same checks.
  answer(R"({"path":")" + folder_.path("saved/../saved/app.evtx") + "\"}");
  ASSERT_EQ(opened_.size(), 2u);
  // The ".." is resolved before the window is asked, so it receives the plain path.
  EXPECT_EQ(opened_[1].source.path, utf8ToUtf16(saved));
  EXPECT_EQ(opened_[1].history, EventHistory{});

  // The second path begins with the allowed folder but leads out of it, so comparing the
  // unresolved text would let it through.
  for (const std::string& refused :
       {folder_.path("other/hidden.evtx"), folder_.path("saved/../other/hidden.evtx")}) {
    const mcp::ToolOutcome outcome = call(R"({"channel":")" + refused + "\"}");
    EXPECT_EQ(outcome.category, "outside_investigation_access") << refused;
  }
  EXPECT_EQ(call(R"({"channel":")" + folder_.path("saved/notes.txt") + "\"}").category, "invalid_arguments");
  environment_.extendedAvailable = false;
  // The file rule still allows this file, but opening a saved log also needs the extended access.
  EXPECT_EQ(call(R"({"channel":")" + saved + "\"}").category, "capability_unavailable");
  EXPECT_EQ(opened_.size(), 2u);
}

}  // namespace
}  // namespace qv
