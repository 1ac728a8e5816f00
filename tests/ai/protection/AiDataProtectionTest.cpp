#include "ai/protection/AiDataProtection.h"

#include <gtest/gtest.h>

#include "ai/redaction/RuleChecks.h"
#include "core/text/utf/Utf.h"
#include "support/base/CheckedProblem.h"

namespace qv {
namespace {

AiProtectionRule acmeRule(AiProtectionRule::Kind kind, std::u16string_view pattern) {
  AiProtectionRule rule;
  rule.id = u"acme.rule";
  rule.name = u"Acme";
  rule.kind = kind;
  rule.pattern = pattern;
  return rule;
}

TEST(AiDataProtectionTest, TheBuiltInRulesAreTwelveAndCompile) {
  const auto& rules = builtinRedactionRules();
  ASSERT_EQ(rules.size(), 12u);
  EXPECT_EQ(rules.front().id, u"builtin:secret-fields");
  EXPECT_EQ(rules.front().kind, AiProtectionRule::Kind::FieldNames);
  EXPECT_EQ(splitNameList(rules.front().pattern).size(), 28u);
  EXPECT_EQ(rules[1].id, u"builtin:authorization-header");
  EXPECT_EQ(rules.back().id, u"builtin:private-key");
  for (const AiProtectionRule& rule : rules) {
    EXPECT_TRUE(rule.builtin && rule.enabled);
    EXPECT_EQ(rule.replacement, u"***");
    EXPECT_TRUE(checkAiProtectionRule(rule)) << toUtf8(rule.id);
  }
  const auto shared = builtinProtectionRules();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared, builtinProtectionRules());
  EXPECT_EQ(shared->builtinCount(), 12u);
  // The built-in field names get no pattern: eleven value patterns only.
  EXPECT_EQ(shared->matchers.size(), 11u);
}

TEST(AiDataProtectionTest, TheCheckGivesTheFirstProblem) {
  using Kind = AiProtectionRule::Kind;
  struct Case {
    const char* what;
    AiProtectionRule rule;
    std::u16string_view problem;
  };
  auto with = [](AiProtectionRule rule, void (*change)(AiProtectionRule&)) {
    change(rule);
    return rule;
  };
  const Case cases[] = {
      {"valid pattern", acmeRule(Kind::ValuePattern, u"Password=(?<secret>\\S+)"), u""},
      {"builtin id", with(acmeRule(Kind::Literal, u"abc"), [](AiProtectionRule& r) { r.id = u"builtinx"; }),
       kRuleIdProblem},
      {"empty replacement",
       with(acmeRule(Kind::Literal, u"abc"), [](AiProtectionRule& r) { r.replacement.clear(); }),
       u"The replacement must be 1-64 characters without control characters"},
      {"long names", acmeRule(Kind::FieldNames, std::u16string(2001, u'a')),
       u"The field names must be 1-2000 characters"},
      {"long pattern", acmeRule(Kind::ValuePattern, std::u16string(2001, u'a')),
       u"The pattern must be 1-2000 characters"},
      {"only separators", acmeRule(Kind::FieldNames, u" ; , ;"),
       u"Give at least one field name (\"password; api_key\")"},
      {"names with space and hyphen", acmeRule(Kind::FieldNames, u"ssn; national id; x-key"), u""},
      {"name with a slash", acmeRule(Kind::FieldNames, u"ssn; a/b"),
       u"\"a/b\" is not a field name - letters, digits, '_', '-', '.' and spaces, at most 64 characters"},
      {"literal of two", acmeRule(Kind::Literal, u"ab"),
       u"A literal must be at least 3 characters (shorter text would match too much)"},
      {"literal of three", acmeRule(Kind::Literal, u"abc"), u""},
      {"literal with a tab", acmeRule(Kind::Literal, u"a\tbc"), u"A literal has no control characters"},
  };
  for (const Case& c : cases) EXPECT_EQ(test::problemOf(checkAiProtectionRule(c.rule)), c.problem) << c.what;
  EXPECT_TRUE(test::problemOf(checkAiProtectionRule(acmeRule(Kind::ValuePattern, u"(")))
                  .starts_with(u"The pattern does not compile: "));
}

TEST(AiDataProtectionTest, NamesSplitAndNormalise) {
  EXPECT_EQ(splitNameList(u" ssn ;national_id,, "), (std::vector<std::u16string>{u"ssn", u"national_id"}));
  for (std::u16string_view key : {u"X-Api-Key", u"x_api_key", u"x.api key"}) {
    EXPECT_EQ(normalizeFieldName(key), u"xapikey") << toUtf8(key);
  }
  EXPECT_EQ(fieldAssignmentPattern({u"x-api.key", u"my name"}).substr(0, 26),
            u"\\b(?:x\\-api\\.key|my\\sname)");
}

TEST(AiDataProtectionTest, FieldsFindTheirRuleAndTheBuiltInOneWins) {
  auto protection = compileAiDataProtection({acmeRule(AiProtectionRule::Kind::FieldNames, u"password; ssn")});
  ASSERT_TRUE(protection);
  const AiDataProtection& p = **protection;
  for (std::u16string_view field : {u"Set-Cookie", u"set_cookie", u"SETCOOKIE", u"Password"}) {
    ASSERT_NE(p.ruleForField(field), nullptr) << toUtf8(field);
    EXPECT_EQ(p.ruleForField(field)->id, u"builtin:secret-fields") << toUtf8(field);
  }
  ASSERT_NE(p.ruleForField(u"SSN"), nullptr);
  EXPECT_EQ(p.ruleForField(u"SSN")->id, u"acme.rule");
  EXPECT_EQ(p.ruleForField(u"user"), nullptr);
  EXPECT_EQ(p.ruleForField(u""), nullptr);
  EXPECT_EQ(p.ruleForField(std::u16string(129, u'a')), nullptr);
  EXPECT_EQ(p.builtinCount(), 12u);
}

TEST(AiDataProtectionTest, ARuleThatCannotBeUsedFailsTheWholeProtectionUnlessDisabled) {
  AiProtectionRule broken = acmeRule(AiProtectionRule::Kind::ValuePattern, u"(");
  auto failed = compileAiDataProtection({broken});
  ASSERT_FALSE(failed);
  EXPECT_TRUE(failed.problem().starts_with(
      u"the AI data protection rule \"Acme\" (acme.rule) cannot be used: The pattern does not compile: "))
      << toUtf8(failed.problem());

  broken.enabled = false;
  auto compiled = compileAiDataProtection({broken});
  ASSERT_TRUE(compiled);
  EXPECT_EQ((*compiled)->rules.size(), 12u);
}

}  // namespace
}  // namespace qv
