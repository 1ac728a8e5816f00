#include "ai/protection/AiProtectionRulesFile.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

std::u16string fileWithRules(std::u16string_view rules) {
  return u"{\"kind\":\"varnek.aiDataProtection\",\"schemaVersion\":1,\"rules\":[" + std::u16string(rules) +
         u"]}";
}

std::u16string problemOf(std::u16string_view text) {
  auto rules = readAiProtectionRulesFile(text);
  EXPECT_FALSE(rules);
  return rules ? std::u16string() : rules.problem();
}

TEST(AiProtectionRulesFileTest, WrittenRulesReadBackTheSame) {
  AiProtectionRule literal;
  literal.id = u"rule-1";
  literal.name = u"Tab\tquote\" backslash\\ \x01 é";
  literal.kind = AiProtectionRule::Kind::Literal;
  literal.pattern = u"ACME-CONFIDENTIAL";
  literal.matchCase = true;
  literal.enabled = false;
  AiProtectionRule fields = literal;
  fields.id = u"rule-2";
  fields.name = u"Fields";
  fields.kind = AiProtectionRule::Kind::FieldNames;
  fields.pattern = u"customer;account";
  fields.replacement = u"[hidden]";
  fields.matchCase = false;
  fields.enabled = true;
  std::vector<AiProtectionRule> rules = builtinRedactionRules();
  rules.push_back(literal);
  rules.push_back(fields);

  const std::u16string text = writeAiProtectionRulesText(rules);
  EXPECT_TRUE(text.starts_with(
      u"{\"kind\":\"varnek.aiDataProtection\",\"schemaVersion\":1,\"rules\":[{\"id\":\"rule-1\""));
  EXPECT_NE(text.find(u"Tab\\tquote\\\" backslash\\\\ \\u0001 é"), std::u16string::npos);
  auto read = readAiProtectionRulesFile(text);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 2u);  // the built-in rules are never stored
  for (std::size_t i = 0; i < 2; ++i) {
    const AiProtectionRule& a = rules[rules.size() - 2 + i];
    const AiProtectionRule& b = (*read)[i];
    EXPECT_EQ(std::tie(a.id, a.name, a.kind, a.pattern, a.replacement, a.matchCase, a.enabled),
              std::tie(b.id, b.name, b.kind, b.pattern, b.replacement, b.matchCase, b.enabled));
  }
}

TEST(AiProtectionRulesFileTest, AbsentMembersTakeTheirDefaults) {
  auto read = readAiProtectionRulesFile(
      u"{ \"rules\": [ {\"id\":\"rule-a\",\"name\":\"A\",\"kind\":\"literal\",\"pattern\":\"abcd\"} ],\n"
      u"  \"schemaVersion\": 1, \"kind\": \"varnek.aiDataProtection\" }");
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 1u);
  EXPECT_EQ((*read)[0].replacement, u"***");
  EXPECT_FALSE((*read)[0].matchCase);
  EXPECT_TRUE((*read)[0].enabled);
  EXPECT_FALSE((*read)[0].builtin);
  EXPECT_TRUE(readAiProtectionRulesFile(fileWithRules(u""))->empty());
}

TEST(AiProtectionRulesFileTest, AnyFaultRefusesTheWholeFile) {
  const std::u16string good = u"{\"id\":\"rule-a\",\"name\":\"A\",\"kind\":\"literal\",\"pattern\":\"abcd\"}";
  std::u16string many;
  for (int i = 0; i < 101; ++i) many += (i ? u"," : u"") + good;
  const struct {
    std::u16string text;
    std::u16string problem;
  } cases[] = {
      {u"{", u"not JSON: "},
      {u"[]", u"AI data protection rules: an object expected"},
      {u"{\"kind\":\"varnek.aiDataProtection\",\"schemaVersion\":1,\"rules\":[],\"x\":1}",
       u"AI data protection rules: unknown member \"x\""},
      {u"{\"kind\":1,\"schemaVersion\":1,\"rules\":[]}", u"\"kind\" must be text"},
      {u"{\"kind\":\"varnek.aiDataProtection\",\"rules\":[]}", u"\"schemaVersion\" is required"},
      {u"{\"kind\":\"varnek.aiDataProtection\",\"schemaVersion\":\"1\",\"rules\":[]}",
       u"\"schemaVersion\" must be a whole number"},
      {u"{\"kind\":\"varnek.aiDataProtection\",\"schemaVersion\":2,\"rules\":[]}",
       u"schema version 2 is not supported (this Varnek reads 1)"},
      {u"{\"kind\":\"other\",\"schemaVersion\":1,\"rules\":[]}",
       u"not an AI data protection file (kind \"other\")"},
      {u"{\"kind\":\"varnek.aiDataProtection\",\"schemaVersion\":1,\"rules\":{}}",
       u"\"rules\" must be a list of at most 100 rules"},
      {fileWithRules(many), u"\"rules\" must be a list of at most 100 rules"},
      {fileWithRules(u"1"), u"rule: an object expected"},
      {fileWithRules(u"{\"id\":\"rule-a\",\"name\":\"A\",\"Kind\":\"literal\",\"pattern\":\"abcd\"}"),
       u"rule: unknown member \"Kind\""},
      {fileWithRules(u"{\"id\":\"rule-a\",\"name\":\"A\",\"kind\":\"literal\",\"pattern\":\"abcd\","
                     u"\"enabled\":\"no\"}"),
       u"\"enabled\" must be true or false"},
      {fileWithRules(u"{\"id\":\"rule-a\",\"name\":\"A\",\"kind\":\"literal\",\"pattern\":7}"),
       u"\"pattern\" must be text"},
      {fileWithRules(u"{\"id\":\"rule-a\",\"name\":\"A\",\"kind\":\"glob\",\"pattern\":\"abcd\"}"),
       u"rule \"rule-a\": \"kind\" is field, regex or literal"},
      {fileWithRules(u"{\"id\":\"rule-a\",\"name\":\"A\",\"kind\":\"regex\",\"pattern\":\"(abc\"}"),
       u"rule \"rule-a\": The pattern does not compile: "},
      {fileWithRules(
           good + u"," +
           u"{\"id\":\"rule-a\",\"name\":\"B\",\"kind\":\"literal\",\"pattern\":\"wxyz\",\"enabled\":false}"),
       u"two rules have the id \"rule-a\""},
  };
  for (const auto& c : cases) {
    const std::u16string problem = problemOf(c.text);
    EXPECT_TRUE(problem.starts_with(c.problem)) << toUtf8(c.text) << " gave " << toUtf8(problem);
  }
}

TEST(AiProtectionRulesFileTest, LoadingNamesThePathOfAFaultyFile) {
  test::TempFolder folder;
  const auto missing = loadAiProtectionRulesFrom(folder.wide("missing.json"));
  ASSERT_TRUE(missing);
  EXPECT_TRUE(missing->empty());
  folder.write("bad.json", "{\"kind\":\"x\",\"schemaVersion\":1,\"rules\":[]}");
  const auto bad = loadAiProtectionRulesFrom(folder.wide("bad.json"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.problem(), folder.wide("bad.json") + u": not an AI data protection file (kind \"x\")");
  const auto folderRead = loadAiProtectionRulesFrom(folder.wide());
  ASSERT_FALSE(folderRead);
  EXPECT_TRUE(folderRead.problem().starts_with(folder.wide() + u" cannot be read: "));
}

}  // namespace
}  // namespace qv
