#include "ai/access/AiAccessRuleChange.h"

#include <gtest/gtest.h>

#include "AccessRuleFixture.h"
#include "ai/access/AiAccessRuleList.h"
#include "ai/access/AiAccessState.h"
#include "ai/protection/AiDataProtection.h"

namespace qv {
namespace {

using Kind = AiAccessRule::Kind;

TEST(AiAccessRuleChangeTest, AFolderRuleReplacesTheAllowsItMakesUnnecessary) {
  test::AccessTree tree;
  std::vector<AiAccessRule> rules = {tree.rule("logs/app.log", Kind::File),
                                     tree.rule("logs/sub", Kind::Filter),
                                     tree.rule("logs/old", Kind::Folder, true)};
  rules[1].masks = {u"*.log"};
  const AiAccessRuleChange change = addAiAccessRule(rules, tree.rule("logs", Kind::Folder), 42);
  ASSERT_TRUE(change.added);
  EXPECT_EQ(change.id, u"root-4");
  EXPECT_EQ(change.removedAsRedundant.size(), 2u);
  EXPECT_EQ(change.stillExcludedBy, u"Deny the folder " + tree.wide("logs/old") + u" and its subfolders");
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_TRUE(rules[0].deny);
  EXPECT_EQ(rules[1].created, 42u);

  // Covered by the recursive folder rule: nothing added, the covering rule named.
  const AiAccessRuleChange covered =
      addAiAccessRule(rules, tree.rule("logs/sub", Kind::Folder, false, false), 1);
  EXPECT_FALSE(covered.added);
  EXPECT_EQ(covered.existingRuleId, u"root-4");
  AiAccessRule relabelled = rules[1];
  relabelled.label = u"other label";
  EXPECT_EQ(addAiAccessRule(rules, relabelled, 1).existingRuleId, u"root-4");
  // A Deny under an Allow is always added.
  EXPECT_TRUE(addAiAccessRule(rules, tree.rule("logs/sub", Kind::Folder, true), 1).added);
}

TEST(AiAccessRuleChangeTest, RemovingAFileAllowedThroughItsFolderRemovesNothing) {
  test::AccessTree tree;
  std::vector<AiAccessRule> rules = {tree.rule("logs", Kind::Folder),
                                     tree.rule("outside/win.ini", Kind::File)};
  AiAccessRemoval removal = removeAiAccessRulesFor(rules, tree.wide("logs/app.log"), false);
  EXPECT_TRUE(removal.removed.empty());
  EXPECT_EQ(removal.stillAllowedBy, u"Allow the folder " + tree.wide("logs") + u" and its subfolders");

  removal = removeAiAccessRulesFor(rules, tree.wide("outside/win.ini"), false);
  ASSERT_EQ(removal.removed.size(), 1u);
  EXPECT_TRUE(removal.stillAllowedBy.empty());
  EXPECT_EQ(rules.size(), 1u);
}

TEST(AiAccessRuleChangeTest, EventLogRulesAreBlockedByADenyPattern) {
  std::vector<AiAccessRule> rules;
  ASSERT_TRUE(addEventLogAccessRule(rules, true, u"*", 1).added);
  const AiAccessRuleChange change =
      addEventLogAccessRule(rules, false, u"Microsoft-Windows-*/Operational", 2);
  EXPECT_TRUE(change.added);
  EXPECT_EQ(change.stillExcludedBy, u"Deny the systemd journal channels *");
  EXPECT_FALSE(addEventLogAccessRule(rules, true, u"*", 3).added);
}

TEST(AiAccessRuleChangeTest, BroadFoldersWarn) {
  const std::string mounts =
      "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
      "30 22 0:40 / /mnt/share rw - cifs //server/share rw\n";
  EXPECT_EQ(broadAccessWarning(u"/", u"/home/ann", mounts),
            u"/ is a whole drive: AI clients could read every file on it Varnek can read (logs, documents, "
            u"configuration).");
  EXPECT_EQ(
      broadAccessWarning(u"/mnt/share/", u"/home/ann", mounts),
      u"/mnt/share is a whole network share: AI clients could read every file on it your account can read.");
  EXPECT_FALSE(broadAccessWarning(u"/mnt/share/logs", u"/home/ann", mounts));
  EXPECT_EQ(
      broadAccessWarning(u"/home", u"/home/ann", mounts),
      u"/home contains your user profile (documents, browser data, keys): AI clients could read far more "
      u"than logs.");
  EXPECT_FALSE(broadAccessWarning(u"/home/ann/logs", u"/home/ann", mounts));
}

TEST(AiAccessRuleListTest, CleaningDropsAllowsAndBroadensDenies) {
  auto rule = [](std::u16string id, bool deny) {
    AiAccessRule r;
    r.id = std::move(id);
    r.path = u"/var/log";
    r.deny = deny;
    return r;
  };
  std::vector<AiAccessRule> rules;
  for (int i = 1; i <= 257; ++i) {
    rules.push_back(rule(u"root-" + utf8ToUtf16(std::to_string(i)), false));
    rules.back().path += u"/" + utf8ToUtf16(std::to_string(i));
  }
  AiAccessRule channel = rule(u"root-x", true);
  channel.eventLog = true;
  channel.path = u"a:b";
  rules.push_back(channel);
  AiAccessRule allowChannel = channel;
  allowChannel.deny = false;
  allowChannel.id = u"root-900";
  rules.push_back(allowChannel);
  AiAccessRule longLabel = rule(u"root-901", false);
  longLabel.path = u"/srv";
  longLabel.label = std::u16string(101, u'x');
  rules.push_back(longLabel);

  const auto clean = sanitizeAiAccessRules(rules);
  ASSERT_EQ(clean.size(), 257u);  // the 257th Allow, the Allow channel and the long-labelled Allow (over 256)
  const AiAccessRule& deny = clean.back();
  EXPECT_TRUE(deny.deny && deny.eventLog);
  EXPECT_EQ(deny.path, u"*");
  EXPECT_EQ(deny.id, u"root-902");  // one more than the largest id in use, dropped rules too
}

TEST(AiAccessStateTest, PolicyIdFollowsAccessNotLabels) {
  AiAccessState state;
  AiAccessRule rule;
  rule.id = u"root-1";
  rule.path = u"/var/log/app";
  state.rules = {rule};
  state.consents = {{u"mcp.allowFormatSave", false}, {u"mcp.allowSearchSave", false}};
  const std::u16string id = aiAccessPolicyId(state);
  EXPECT_EQ(id.size(), 19u);
  EXPECT_TRUE(id.starts_with(u"ap-"));
  EXPECT_NE(aiAccessPolicyText(state).find(u"\npath=12:/var/log/app\n"), std::u16string::npos);
  EXPECT_NE(aiAccessPolicyText(state).find(u"\nprotection=8:unusable"), std::u16string::npos);

  state.rules[0].label = u"renamed";
  EXPECT_EQ(aiAccessPolicyId(state), id);
  state.consents[1].second = true;
  EXPECT_NE(aiAccessPolicyId(state), id);

  state.aiAccess = true;
  state.dataProtection = builtinProtectionRules();
  EXPECT_EQ(summarizeAiAccess(state),
            u"AI access on; transports stdio; rules root-1 allow folder; consents mcp.allowSearchSave; "
            u"protection 0 "
            u"rule(s) of the user's + built-in");
  state.rulesBlocked = u"blocked";
  state.dataProtection = nullptr;
  EXPECT_EQ(summarizeAiAccess(state),
            u"AI access on; transports stdio; rules blocked; consents mcp.allowSearchSave; protection rules "
            u"unusable");
}

}  // namespace
}  // namespace qv
