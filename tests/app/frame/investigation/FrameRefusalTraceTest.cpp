// A tool call the AI access rules refuse, through the window's request socket: the user is told where to
// allow it, and the investigation trace records which Deny rule excluded the path.

#include <gtest/gtest.h>

#include <filesystem>

#include "ai/access/AiAccessRuleList.h"
#include "ai/access/DenyRuleOfRefusal.h"
#include "ai/trace/InvestigationTraceService.h"
#include "app/aiaccess/IAiAccessPolicy.h"
#include "app/forensic/IReportedInvestigations.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/McpWindow.h"
#include "app/status/StatusComponent.h"
#include "core/text/utf/Utf.h"

namespace qv::app {
namespace {

// Sets four fields and leaves the rest of the rule at their defaults. eventLog is false unless
// given, so the two folder rules below are about files and only the one for "Security" names a
// channel.
AiAccessRule accessRule(std::u16string id, std::u16string path, bool deny, bool eventLog = false) {
  AiAccessRule rule;
  rule.id = std::move(id);
  rule.path = std::move(path);
  rule.deny = deny;
  rule.eventLog = eventLog;
  return rule;
}

TEST(FrameRefusalTrace, ARefusedPathIsRecordedWithTheDenyRuleThatExcludedIt) {
  test::McpWindow window(u"VarnekRefusalTraceTest");
  // Creates logs and logs/secret in one call. The denied folder lies inside the allowed one, so
  // db.log falls under root-1 and root-2 alike, while other.log lies beside logs and falls under
  // neither.
  std::filesystem::create_directories(window.folder.path("logs/secret"));
  const std::string secret = window.folder.write("logs/secret/db.log", "password=hunter2\n");
  const std::string elsewhere = window.folder.write("other.log", "one\n");
  // The user's rules, as the settings file gives them to the window.
  storeAiAccessRules(window.request.settings, {accessRule(u"root-1", window.folder.wide("logs"), false),
                                               accessRule(u"root-2", window.folder.wide("logs/secret"), true),
                                               accessRule(u"root-3", u"Security", true, true)});
  // The rules were stored in the settings of the start request, so the window is started only
  // after them.
  ASSERT_TRUE(window.start());
  CMainFrame& frame = *window.frame;
  ASSERT_NE(test::peerOf<app::IReportedInvestigations>(frame).investigationTrace(), nullptr);
  frame.settings().mcp.allowWindow = true;

  const mcp::ToolOutcome excluded =
      test::callOverSocket(window.coordinator, u"open_source", R"({"path":")" + secret + "\"}");
  // Both refusals give the client the same category. Whether a Deny rule or the lack of an
  // allowing rule caused them shows only in the trace.
  EXPECT_EQ(excluded.category, "outside_investigation_access");
  EXPECT_EQ(frame.components().status_->statusText(),
            u"An AI client asked for a file outside its AI access - to allow it: the File Explorer's AI "
            u"Access menu, or Tools > AI Access Rules...");
  // Empties the status bar, so that the text found after the second call can only come from the
  // second refusal.
  frame.setStatus(u"", false);
  const mcp::ToolOutcome unlisted =
      test::callOverSocket(window.coordinator, u"open_source", R"({"path":")" + elsewhere + "\"}");
  EXPECT_EQ(unlisted.category, "outside_investigation_access");
  EXPECT_NE(frame.components().status_->statusText(), u"");

  const auto investigations =
      test::peerOf<app::IReportedInvestigations>(frame).investigationTrace()->investigations();
  // Both calls must land in one investigation, as the events are read from the first entry alone,
  // in the order of the calls.
  ASSERT_EQ(investigations.size(), 1u);
  const auto events = test::peerOf<app::IReportedInvestigations>(frame).investigationTrace()->recentEvents(
      investigations[0].id, 10);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].decision, AiAccessOutcome::ExplicitDeny);
  EXPECT_EQ(events[0].decisionDetail, u"root-2");
  EXPECT_EQ(events[0].paths, std::vector<std::u16string>{utf8ToUtf16(secret)});
  // rfind from position 0 is a prefix test: it gives 0 when the text starts with "ap-" and npos
  // otherwise.
  EXPECT_EQ(events[0].accessPolicy.rfind(u"ap-", 0), 0u) << toUtf8(events[0].accessPolicy);
  // No rule excluded it: nothing allowed it.
  EXPECT_EQ(events[1].decision, AiAccessOutcome::OutsideInvestigationAccess);
  EXPECT_EQ(events[1].decisionDetail, u"");

  // A bare name is an event-log channel, judged by the channel rules only.
  const std::optional<AiAccessRule> channelRule =
      test::peerOf<IAiAccessPolicy>(frame).decidingDenyRule({u"Security"});
  ASSERT_TRUE(channelRule);
  EXPECT_EQ(channelRule->id, u"root-3");
  // Being outside the rules is not being denied: a channel that no rule names and a file beside
  // the allowed folder yield no Deny rule.
  EXPECT_FALSE(
      test::peerOf<IAiAccessPolicy>(frame).decidingDenyRule({u"Application", utf8ToUtf16(elsewhere)}));
}

}  // namespace
}  // namespace qv::app
