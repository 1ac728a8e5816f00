#include "ai/redaction/RedactionRule.h"

#include <gtest/gtest.h>

#include "ai/redaction/RuleChecks.h"
#include "core/text/utf/Utf.h"
#include "support/base/CheckedProblem.h"

namespace qv {
namespace {

RedactionRule customerRule() {
  RedactionRule rule;
  rule.id = u"acme.customer";
  rule.name = u"Customer numbers";
  rule.pattern = u"CUST-[0-9]+";
  return rule;
}

TEST(RedactionRuleTest, TheBuiltInRulesAreTheElevenInTheirOrderEachCompiling) {
  const std::vector<std::u16string_view> ids = {
      u"builtin:authorization-header", u"builtin:bearer-token",     u"builtin:jwt",
      u"builtin:password-assignment",  u"builtin:password-element", u"builtin:url-credentials",
      u"builtin:storage-key",          u"builtin:api-key-shapes",   u"builtin:session-cookie",
      u"builtin:cookie-header",        u"builtin:private-key"};
  const auto& rules = builtinEvidenceRules();
  ASSERT_EQ(rules.size(), ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const RedactionRule& rule = rules[i];
    EXPECT_EQ(rule.id, ids[i]);
    EXPECT_TRUE(rule.builtin && rule.enabled);
    EXPECT_EQ(rule.version, 1);
    EXPECT_EQ(rule.scope, RedactionRule::Scope::Global);
    EXPECT_EQ(rule.replacement, RedactionRule::Replacement::Marker);
    EXPECT_TRUE(checkRedactionRule(rule)) << toUtf8(rule.id);
  }
  EXPECT_EQ(rules[2].matchCase, true);
  EXPECT_EQ(rules[3].matchCase, false);
  EXPECT_EQ(rules[10].name, u"Private key blocks");
  EXPECT_EQ(redactionMarker(rules[1]), u"[REDACTED:bearer-token]");
}

TEST(RedactionRuleTest, TheCheckGivesTheFirstProblem) {
  struct Case {
    const char* what;
    void (*change)(RedactionRule&);
    std::u16string_view problem;
  };
  const Case cases[] = {
      {"valid", [](RedactionRule&) {}, u""},
      {"id too short", [](RedactionRule& r) { r.id = u"ab"; }, kRuleIdProblem},
      {"id upper case", [](RedactionRule& r) { r.id = u"Acme"; }, kRuleIdProblem},
      {"id with a slash", [](RedactionRule& r) { r.id = u"acme/x"; }, kRuleIdProblem},
      {"id begins builtin", [](RedactionRule& r) { r.id = u"builtinish"; }, kRuleIdProblem},
      {"id of 65", [](RedactionRule& r) { r.id = u"a" + std::u16string(64, u'b'); }, kRuleIdProblem},
      {"id of 64", [](RedactionRule& r) { r.id = u"a" + std::u16string(63, u'b'); }, u""},
      {"built-in skips the id", [](RedactionRule& r) { r.builtin = true, r.id = u"builtin:x"; }, u""},
      {"no name", [](RedactionRule& r) { r.name.clear(); }, kRuleNameProblem},
      {"name of 101", [](RedactionRule& r) { r.name.assign(101, u'n'); }, kRuleNameProblem},
      {"version 0", [](RedactionRule& r) { r.version = 0; }, u"The version must be 1 or more"},
      {"version -1", [](RedactionRule& r) { r.version = -1; }, u"The version must be 1 or more"},
      {"pattern of 2001", [](RedactionRule& r) { r.pattern.assign(2001, u'a'); },
       u"The pattern must be 1-2000 characters"},
      {"fixed without text", [](RedactionRule& r) { r.replacement = RedactionRule::Replacement::Fixed; },
       u"A fixed replacement must be 1-64 characters without control characters"},
      {"fixed with a tab",
       [](RedactionRule& r) { r.replacement = RedactionRule::Replacement::Fixed, r.text = u"a\tb"; },
       u"A fixed replacement must be 1-64 characters without control characters"},
      {"format without prefix",
       [](RedactionRule& r) { r.scope = RedactionRule::Scope::Format, r.scopeValue = u"iis"; },
       u"A format scope names a format by its id (\"builtin:iis\", \"custom:acme.billing\")"},
      {"format builtin",
       [](RedactionRule& r) { r.scope = RedactionRule::Scope::Format, r.scopeValue = u"builtin:iis"; }, u""},
      {"source empty", [](RedactionRule& r) { r.scope = RedactionRule::Scope::Source; },
       u"A source scope names a path or a wildcard (1-1000 characters)"},
  };
  for (const Case& c : cases) {
    RedactionRule rule = customerRule();
    c.change(rule);
    EXPECT_EQ(test::problemOf(checkRedactionRule(rule)), c.problem) << c.what;
  }
  RedactionRule broken = customerRule();
  broken.pattern = u"CUST-(";
  EXPECT_FALSE(checkRedactionRule(broken));
}

TEST(RedactionRuleTest, ScopesDecideWhichSourcesARuleAppliesTo) {
  struct Case {
    RedactionRule::Scope scope;
    std::u16string_view value;
    std::u16string_view formatId;
    std::u16string_view path;
    bool applies;
  };
  using S = RedactionRule::Scope;
  const Case cases[] = {
      {S::Global, u"", u"", u"", true},
      {S::Format, u"builtin:iis", u"builtin:IIS", u"/x.log", true},
      {S::Format, u"builtin:iis", u"builtin:w3c", u"/x.log", false},
      {S::Source, u"log.*.txt", u"", u"/var/logs/log.1.txt", true},  // through the file name
      {S::Source, u"/var/*/log.1.txt", u"", u"/var/logs/log.1.txt", true},
      {S::Source, u"log.?.txt", u"", u"/var/logs/log.12.txt", false},
      {S::Source, u"/var/log/app.log", u"", u"/VAR/LOG/APP.LOG", true},
      {S::Source, u"app.log", u"", u"/var/log/app.log", false},  // no wildcard: the whole path only
  };
  for (const Case& c : cases) {
    RedactionRule rule = customerRule();
    rule.scope = c.scope;
    rule.scopeValue = c.value;
    EXPECT_EQ(rule.appliesTo(c.formatId, c.path), c.applies) << toUtf8(c.value) << " " << toUtf8(c.path);
  }
}

TEST(RedactionRuleTest, TheMarkerNamesTheRuleOrIsTheFixedText) {
  RedactionRule rule = customerRule();
  EXPECT_EQ(redactionMarker(rule), u"[REDACTED:acme.customer]");
  rule.replacement = RedactionRule::Replacement::Fixed;
  rule.text = u"<sid>";
  EXPECT_EQ(redactionMarker(rule), u"<sid>");
}

}  // namespace
}  // namespace qv
