#include "ai/protection/AiRedaction.h"

#include <gtest/gtest.h>

#include "core/json/JsonParser.h"
#include "core/text/Utf.h"

namespace qv {
namespace {

std::shared_ptr<AiDataProtection> protectionWith(std::vector<AiProtectionRule> rules) {
  auto compiled = compileAiDataProtection(rules);
  EXPECT_TRUE(compiled);
  return compiled ? *compiled : nullptr;
}

AiProtectionRule namedRule(std::u16string_view id, AiProtectionRule::Kind kind, std::u16string_view pattern) {
  AiProtectionRule rule;
  rule.id = id;
  rule.name = u"User " + std::u16string(id);
  rule.kind = kind;
  rule.pattern = pattern;
  return rule;
}

// The answer after masking, written back as compact JSON.
std::u16string maskedJson(AiDataProtection& protection, std::u16string_view json,
                          ProtectionTally* tally = nullptr) {
  auto parsed = parseJson(json, kDefaultJsonLimits);
  EXPECT_TRUE(parsed.node) << toUtf8(json);
  if (!parsed.node) return {};
  std::lock_guard lock(protection.mutex);
  redactJsonForAi(protection, *parsed.node, nullptr, tally);
  return JsonNode::toText(*parsed.node);
}

TEST(AiRedactionTest, TextsAreMaskedByEverySpanMergedOnce) {
  AiDataProtection& builtin = *builtinProtectionRules();
  struct Case {
    std::u16string_view text;
    std::u16string_view masked;
  };
  const Case cases[] = {
      {u"pw", u"pw"},
      {u"nothing secret here", u"nothing secret here"},
      {u"Authorization: Bearer abcdefghijklmnop", u"Authorization: Bearer ***"},
      {u"-----BEGIN RSA PRIVATE KEY-----\nMIIE\nabc\n-----END RSA PRIVATE KEY-----",
       u"-----BEGIN RSA PRIVATE KEY-----***-----END RSA PRIVATE KEY-----"},
      {u"already [REDACTED:password-assignment] here", u"already [REDACTED:password-assignment] here"},
  };
  for (const Case& c : cases) EXPECT_EQ(redactForAiLocked(builtin, c.text), c.masked) << toUtf8(c.text);

  ProtectionTally tally;
  EXPECT_EQ(redactForAiLocked(builtin, u"password=hunter2 token=abc123", &tally), u"password=*** token=***");
  ASSERT_EQ(tally.rules.size(), 1u);
  EXPECT_EQ(tally.rules[0].id, u"builtin:password-assignment");
  EXPECT_EQ(tally.rules[0].count, 2u);
}

TEST(AiRedactionTest, LiteralsLeaveEvidenceMarkersAlone) {
  auto protection = protectionWith({namedRule(u"pw-word", AiProtectionRule::Kind::Literal, u"password")});
  EXPECT_EQ(redactForAiLocked(*protection, u"[REDACTED:password-assignment]"),
            u"[REDACTED:password-assignment]");
  EXPECT_EQ(redactForAiLocked(*protection, u"PassWord [REDACTED:password-assignment]"),
            u"*** [REDACTED:password-assignment]");
}

TEST(AiRedactionTest, ATextAMatcherFailsOnIsWithheldWhole) {
  AiProtectionRule slow = namedRule(u"slow", AiProtectionRule::Kind::ValuePattern, u"(a+)+$");
  slow.replacement = u"<withheld>";
  auto protection = protectionWith({slow});
  ProtectionTally tally;
  EXPECT_EQ(redactForAiLocked(*protection, u"password=x " + std::u16string(30, u'a') + u"b", &tally),
            u"<withheld>");
  EXPECT_EQ(tally.withheldWhole, 1u);
  EXPECT_TRUE(tally.rules.empty());
}

TEST(AiRedactionTest, JsonAnswersMaskBySecretNamesAndByText) {
  AiDataProtection& builtin = *builtinProtectionRules();
  struct Case {
    std::u16string_view json;
    std::u16string_view masked;
  };
  const Case cases[] = {
      {uR"({"password":12345,"user":"bob","sourceId":"password=abc"})",
       uR"({"password":"***","user":"bob","sourceId":"password=abc"})"},
      {uR"({"field":"password","value":"anything","note":"password=x"})",
       uR"({"field":"password","value":"***","note":"password=***"})"},
      {uR"({"name":"user","value":"password=abc"})", uR"({"name":"user","value":"password=***"})"},
      {uR"({"preview":"login password=abc ok","matchText":"abc"})",
       uR"({"preview":"login password=*** ok","matchText":"***"})"},
      {uR"({"password":["token=1",true,false,null,"x"]})", uR"({"password":["***",true,false,null,"***"]})"},
      {uR"({"keys":["user","password"],"top":[{"key":["bob","hunter2"],"count":3}]})",
       uR"({"keys":["user","password"],"top":[{"key":["bob","***"],"count":3}]})"},
      {uR"({"password":""})", uR"({"password":""})"},
      // A nested field of a JSON Lines record is a secret by its own name, at any depth.
      {uR"({"fields":{"headers.Authorization":"opaque-42","headers.host":"a","a.b[3].token":"t-1"}})",
       uR"({"fields":{"headers.Authorization":"***","headers.host":"a","a.b[3].token":"***"}})"},
      {uR"({"fields":[{"name":"req.headers.Cookie","value":"sid-9"}]})",
       uR"({"fields":[{"name":"req.headers.Cookie","value":"***"}]})"},
      {uR"({"keys":["headers.Authorization"],"top":[{"key":["opaque-42"],"count":1}]})",
       uR"({"keys":["headers.Authorization"],"top":[{"key":["***"],"count":1}]})"},
  };
  for (const Case& c : cases) EXPECT_EQ(maskedJson(builtin, c.json), c.masked) << toUtf8(c.json);
}

TEST(AiRedactionTest, ANestedFieldIsJudgedByItsOwnName) {
  EXPECT_EQ(ownFieldName(u"headers.Authorization"), u"Authorization");
  EXPECT_EQ(ownFieldName(u"items[2].token"), u"token");
  EXPECT_EQ(ownFieldName(u"keys[0]"), u"keys");
  EXPECT_EQ(ownFieldName(u"plain"), u"plain");
  const AiDataProtection& builtin = *builtinProtectionRules();
  EXPECT_NE(builtin.ruleForField(u"headers.Authorization"), nullptr);
  EXPECT_NE(builtin.ruleForField(u"db/password"), nullptr);
  EXPECT_EQ(builtin.ruleForField(u"password.length.hint"), nullptr);
  EXPECT_EQ(builtin.ruleForField(u"headers.host"), nullptr);
}

TEST(AiRedactionTest, ShortTextsAreMaskedAndCut) {
  EXPECT_EQ(cutTextAt(u"abcdefghijk", 10), u"abcdefg...");
  EXPECT_EQ(cutTextAt(u"abcde", 2), u"ab...");
  EXPECT_EQ(cutTextAt(u"abc", 3), u"abc");
  EXPECT_EQ(cutTextAt(u"abcdef\U0001F600xyz", 10), u"abcdef...");
  AiDataProtection& builtin = *builtinProtectionRules();
  EXPECT_EQ(protectTextForAi(builtin, u"password=hunter2 and more", 16), u"password=*** ...");
  EXPECT_EQ(protectTextForAi(builtin, u"", 16), u"");
}

}  // namespace
}  // namespace qv
