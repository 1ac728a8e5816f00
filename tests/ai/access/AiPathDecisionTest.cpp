#include <gtest/gtest.h>

#include <variant>

#include "AccessRuleFixture.h"
#include "ai/access/AiAccessDecision.h"
#include "ai/access/AiAccessRuleList.h"
#include "ai/access/AiPathRequest.h"
#include "core/settings/Settings.h"

namespace qv {
namespace {

using Kind = AiAccessRule::Kind;

enum class Answer { Grant, Outside, Unusable };

// The per-file test folder searches and discoveries run for AI clients: where each path really leads.
struct FileTest {
  explicit FileTest(std::vector<AiAccessRuleState> states) : states(std::move(states)) {}
  bool allows(std::u16string_view path) const {
    return decideAiFileAccess(states, path, AiAllowRoots::ResolvedOnly).allowed;
  }
  std::vector<AiAccessRuleState> states;
};

struct PathCase {
  const char* name;
  std::string path;  // relative to the tree unless it is empty or starts without "@"
  Answer answer;
  const char* messageStart = "";
};

// Allow logs with its subfolders, except secret*.log anywhere below it.
class PathRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rules_ = {tree_.rule("logs", Kind::Folder), tree_.rule("logs", Kind::Filter, true)};
    rules_[1].masks = {u"secret*.log"};
    states_ = aiAccessRuleState(rules_);
  }

  std::u16string absolute(const std::string& path) const {
    return path.starts_with("@") ? utf8ToUtf16(path.substr(1)) : tree_.wide(path);
  }

  test::AccessTree tree_;
  std::vector<AiAccessRule> rules_;
  std::vector<AiAccessRuleState> states_;
};

TEST_F(PathRequestTest, PathsAreJudgedWhereTheyReallyLead) {
  const PathCase cases[] = {
      {"allowed file", "logs/app.log", Answer::Grant},
      {"file in a subfolder", "logs/sub/a.log", Answer::Grant},
      {"excluded by a filter", "logs/secret1.log", Answer::Outside},
      {"exclusion reaches subfolders", "logs/old/secret2.log", Answer::Outside},
      {"outside every rule", "outside/win.ini", Answer::Outside},
      {"missing outside reads as forbidden", "outside/missing.log", Answer::Outside},
      {"missing inside says so", "logs/missing.log", Answer::Unusable, "The file cannot be used: "},
      {"dot-dot out of the folder", "logs/../outside/x.log", Answer::Outside},
      {"dot-dot staying inside", "logs/sub/../app.log", Answer::Grant},
      {"symbolic link to a file outside", "logs/link-out", Answer::Unusable, "The path is a symbolic link"},
      {"through a folder link that leads out", "logs/dirlink/x.log", Answer::Outside},
      {"a folder link that leads out", "logs/dirlink", Answer::Outside},
      {"dot-dot after a folder link", "logs/dirlink/../outside/x.log", Answer::Outside},
      {"symbolic link loop", "logs/loop", Answer::Unusable, "The file cannot be used: "},
      {"other case is another path", "LOGS/app.log", Answer::Outside},
      {"folder with trailing separators", "logs//sub//", Answer::Grant},
      {"relative path", "@logs/app.log", Answer::Unusable, "Give an absolute path"},
      {"empty path", "@", Answer::Unusable, "Give an absolute path"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto answer = checkAiPathRequest(states_, absolute(c.path));
    if (c.answer == Answer::Grant) {
      ASSERT_TRUE(std::holds_alternative<AiPathGrant>(answer));
      EXPECT_EQ(std::get<AiPathGrant>(answer).ruleId, rules_[0].id);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<AiPathRefusal>(answer));
    const AiPathRefusal& refusal = std::get<AiPathRefusal>(answer);
    EXPECT_EQ(refusal.outside, c.answer == Answer::Outside);
    if (c.answer == Answer::Outside) {
      EXPECT_EQ(refusal.message, kOutsideAccessMessage);  // never tells whether the path exists
    } else {
      EXPECT_TRUE(refusal.message.starts_with(utf8ToUtf16(c.messageStart))) << toUtf8(refusal.message);
    }
  }
}

TEST_F(PathRequestTest, GrantsNameTheFinalPath) {
  const auto answer = checkAiPathRequest(states_, tree_.wide("logs/sub/../app.log"));
  ASSERT_TRUE(std::holds_alternative<AiPathGrant>(answer));
  EXPECT_EQ(std::get<AiPathGrant>(answer).path, tree_.wide("logs/app.log"));
  EXPECT_EQ(std::get<AiPathGrant>(answer).ruleRoot, tree_.wide("logs"));
}

TEST(ResolvedFileAccessTest, DecidesFilesByTheRules) {
  test::AccessTree tree;
  std::vector<AiAccessRule> rules = {
      tree.rule("logs", Kind::Folder, false, false), tree.rule("outside/win.ini", Kind::File),
      tree.rule("logs/sub", Kind::Filter), tree.rule("outside", Kind::Folder, true)};
  rules[2].masks = {u"*.LOG"};
  const FileTest filter(aiAccessRuleState(rules));
  const struct {
    const char* path;
    bool allowed;
  } cases[] = {
      {"logs/app.log", true},
      {"logs/old/secret2.log", false},  // not recursive
      {"logs/sub/a.log", true},         // through the filter, masks ignore case
      {"logs/sub/a.txt", false},
      {"outside/win.ini", false},  // a Deny anywhere wins over the file's own Allow
      {"logs", false},
  };
  for (const auto& c : cases) EXPECT_EQ(filter.allows(tree.wide(c.path)), c.allowed) << c.path;
}

TEST(ResolvedFileAccessTest, RuleProblemsAllowNothingButExclusionsStillHold) {
  test::AccessTree tree;
  std::vector<AiAccessRule> rules = {tree.rule("gone", Kind::Folder), tree.rule("logs/link-out", Kind::File),
                                     tree.rule("logs/app.log", Kind::Folder), tree.rule("logs", Kind::Folder),
                                     tree.rule("logs/old/gone", Kind::Folder, true)};
  rules.push_back(tree.rule("logs/sub", Kind::Folder));
  rules.back().enabled = false;
  const auto states = aiAccessRuleState(rules);
  EXPECT_TRUE(states[0].problem.starts_with(u"the folder cannot be used now: "));
  EXPECT_EQ(states[1].problem, u"a symbolic link - allow the file it leads to");
  EXPECT_EQ(states[2].problem, u"not a folder");
  EXPECT_TRUE(states[3].problem.empty());
  EXPECT_EQ(states[5].problem, u"disabled by the user");
  const FileTest filter(states);
  EXPECT_FALSE(filter.allows(tree.wide("gone/a.log")));
  EXPECT_FALSE(filter.allows(tree.wide("logs/old/gone/a.log")));  // the missing folder's Deny still excludes
  EXPECT_TRUE(filter.allows(tree.wide("logs/sub/a.log")));        // through logs, not the disabled rule
}

TEST(ResolvedFileAccessTest, DamagedSettingsFailClosed) {
  test::AccessTree tree;
  Settings settings;
  StoredAiAccessRule allow;
  allow.id = u"root-1";
  allow.path = tree.wide("logs");
  StoredAiAccessRule badId = allow;
  badId.id = u"ROOT-2";
  badId.path = tree.wide("outside");
  StoredAiAccessRule badMasks = allow;
  badMasks.id = u"root-3";
  badMasks.kind = u"filter";
  badMasks.masks = {u"a[1].log"};
  badMasks.deny = true;
  badMasks.path = tree.wide("logs/sub");
  settings.mcp.accessRules = {allow, badId, badMasks};

  const auto rules = effectiveAiAccessRules(settings);
  ASSERT_EQ(rules.size(), 2u);             // the Allow with a bad id is dropped
  EXPECT_EQ(rules[1].kind, Kind::Folder);  // the Deny with unusable masks excludes its whole folder
  const FileTest filter(aiAccessRuleState(rules));
  EXPECT_TRUE(filter.allows(tree.wide("logs/app.log")));
  EXPECT_FALSE(filter.allows(tree.wide("logs/sub/a.log")));
  EXPECT_FALSE(filter.allows(tree.wide("outside/x.log")));

  settings.mcp.unreadAccessRules = {u"root-9|1|allow|someday|1|0|/|"};
  EXPECT_TRUE(effectiveAiAccessRules(settings).empty());
  EXPECT_TRUE(std::holds_alternative<AiPathRefusal>(
      checkAiPathRequest(aiAccessRuleState(effectiveAiAccessRules(settings)), tree.wide("logs/app.log"))));
}

TEST(AiAccessDecisionTest, ExplorerTextsFollowTheRules) {
  test::AccessTree tree;
  std::vector<AiAccessRule> rules = {
      tree.rule("logs", Kind::Folder, false, false), tree.rule("outside/win.ini", Kind::File),
      tree.rule("logs/sub", Kind::Filter), tree.rule("logs/old", Kind::Folder, true)};
  rules[2].masks = {u"*.log", u"*.txt"};
  const auto states = aiAccessRuleState(rules);
  const struct {
    const char* path;
    bool folder;
    AiAccessStatus status;
    const char16_t* badge;
    std::u16string line;
  } cases[] = {
      {"logs", true, AiAccessStatus::Allowed, u"AI", u"AI access: the files directly in this folder"},
      {"logs/app.log", false, AiAccessStatus::Inherited, u"", u"AI access through " + tree.wide("logs")},
      {"logs/sub", true, AiAccessStatus::Allowed, u"AI*",
       u"AI access: filtered (*.log; *.txt, with subfolders)"},
      {"logs/sub/a.log", false, AiAccessStatus::Inherited, u"AI*",
       u"AI access through " + tree.wide("logs/sub") + u" - only *.log; *.txt"},
      {"outside", true, AiAccessStatus::None, u"",
       u"No AI access (some files or folders inside are allowed)"},
      {"outside/win.ini", false, AiAccessStatus::Allowed, u"AI", u"AI access: this file"},
      {"logs/old", true, AiAccessStatus::Excluded, u"AI-",
       u"Excluded from AI access (Deny the folder " + tree.wide("logs/old") + u" and its subfolders)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const AiAccessDecision decision = decideAiAccess(states, tree.wide(c.path), c.folder);
    EXPECT_EQ(decision.status, c.status);
    EXPECT_EQ(aiAccessBadge(decision, c.folder), c.badge);
    EXPECT_EQ(toUtf8(aiAccessStateLine(decision, c.folder)), toUtf8(c.line));
  }
  EXPECT_EQ(aiAccessStateLine(decideAiAccess({}, tree.wide("logs"), true), true), u"No AI access");
}

TEST(AiAccessDecisionTest, ChannelPatternsNeverAllowSecurity) {
  auto channel = [](std::u16string name, bool deny) {
    AiAccessRule rule;
    rule.id = u"root-1";
    rule.eventLog = true;
    rule.kind = Kind::File;
    rule.path = std::move(name);
    rule.deny = deny;
    return aiAccessRuleState({rule});
  };
  EXPECT_FALSE(decideEventLogAccess(channel(u"*", false), u"Security").allowed);
  EXPECT_TRUE(decideEventLogAccess(channel(u"*", false), u"System").allowed);
  EXPECT_FALSE(decideEventLogAccess(channel(u"Microsoft-Windows-*/Operational", false), u"Security").allowed);
  EXPECT_TRUE(decideEventLogAccess(channel(u"security", false), u"Security").allowed);
  EXPECT_NE(decideEventLogAccess(channel(u"*", true), u"Security").excludingRule, nullptr);
  // Here the journal holds the security audit.
  EXPECT_FALSE(decideEventLogAccess(channel(u"*", false), u"Journal").allowed);
  EXPECT_FALSE(decideEventLogAccess(channel(u"J*", false), u"journal").allowed);
  EXPECT_TRUE(decideEventLogAccess(channel(u"journal", false), u"Journal").allowed);
}

}  // namespace
}  // namespace qv
