#include "ai/protection/AiRedaction.h"

#include <gtest/gtest.h>

#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"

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

// A line with one secret: `lead` is the fixed start a token shape has (its vendor prefix), `body` the part
// that is the secret itself, written only with the tell characters Q, W, X, Z and 6 to 9, which no other
// part of a line has.
struct SecretLine {
  std::u16string_view rule;
  std::u16string_view before;
  std::u16string_view lead;
  std::u16string_view body;
  std::u16string_view after;
};

constexpr std::u16string_view kTells = u"QWXZ6789";

const SecretLine kSecretLines[] = {
    {u"authorization-header", u"Authorization: Basic ", u"", u"QWXZ6789QW", u" ok"},
    {u"bearer-token", u"sent bearer ", u"", u"QWXZ6789QWXZ", u" ok"},
    {u"jwt", u"got ", u"eyJ", u"QWXZ6789.QWXZ6789Q.WXZ6", u" ok"},
    {u"password-assignment", uR"({"password": ")", u"", u"QWX Z6789", uR"(", "user": "bo"})"},
    {u"password-assignment", u"pwd='", u"", u"QW XZ67", u"' ok"},
    {u"password-assignment", uR"(msg="password=\")", u"", u"QWXZ6 789", uR"(\"")"},
    {u"password-assignment", u"api_key=", u"", u"QWXZ6789", u" ok"},
    {u"password-element", u"<db_password>", u"", u"QWXZ 6789", u"</db_password>"},
    {u"url-credentials", u"to https://admin:", u"", u"QWXZ6789", u"@db.local/x"},
    {u"storage-key", u"AccountKey=", u"", u"QWXZ6789==", u";EndpointSuffix=core"},
    {u"api-key-shapes", u"key ", u"AKIA", u"QWXZ6789QWXZ6789", u" ok"},
    {u"api-key-shapes", u"key ", u"ghp_", u"QWXZ6789QWXZ6789QWXZ6789QWXZ6789QWXZ", u" ok"},
    {u"api-key-shapes", u"key ", u"github_pat_", u"QWXZ6789QWXZ6789QWXZ67", u" ok"},
    {u"api-key-shapes", u"key ", u"xoxb-", u"QWXZ6789QW", u" ok"},
    {u"api-key-shapes", u"key ", u"sk_live_", u"QWXZ6789QWXZ6789", u" ok"},
    {u"api-key-shapes", u"key ", u"AIza", u"QWXZ6789QWXZ6789QWXZ6789QWXZ6789QWX", u" ok"},
    {u"api-key-shapes", u"key ", u"sk-ant-", u"QWXZ6789QWXZ6789QWXZ", u" ok"},
    {u"api-key-shapes", u"key ", u"sk-proj-", u"QWXZ6789QWXZ6789QWXZ6789QWXZ6789", u" ok"},
    {u"api-key-shapes", u"key ", u"glpat-", u"QWXZ6789QWXZ6789QWXZ", u" ok"},
    {u"api-key-shapes", u"key ", u"npm_", u"QWXZ6789QWXZ6789QWXZ6789QWXZ6789QWXZ", u" ok"},
    {u"session-cookie", u"Cookie: JSESSIONID=", u"", u"QWXZ6789", u"; Path=/"},
    {u"private-key", u"-----BEGIN RSA PRIVATE KEY-----\n", u"", u"QWXZ6789\nQWXZ",
     u"\n-----END RSA PRIVATE KEY-----"},
};

bool hasTell(std::u16string_view text) {
  return text.find_first_of(kTells) != std::u16string_view::npos;
}

TEST(AiRedactionTest, ACutNeverShowsAnyPartOfASecretItOpened) {
  AiDataProtection& builtin = *builtinProtectionRules();
  std::lock_guard lock(builtin.mutex);
  for (const SecretLine& line : kSecretLines) {
    const std::u16string whole = std::u16string(line.before) + std::u16string(line.lead) +
                                 std::u16string(line.body) + std::u16string(line.after);
    ASSERT_FALSE(hasTell(redactForAi(builtin, whole))) << toUtf8(whole);
    const std::size_t bodyStart = line.before.size() + line.lead.size();
    for (std::size_t cut = bodyStart + 1; cut <= whole.size(); ++cut) {
      const std::u16string_view kept = std::u16string_view(whole).substr(0, cut);
      const std::u16string masked = redactCutForAi(builtin, kept);
      EXPECT_FALSE(hasTell(masked)) << toUtf8(line.rule) << " cut at " << cut << ": " << toUtf8(masked);
    }
  }
}

TEST(AiRedactionTest, ACutTextWithoutSecretsComesBackUnchanged) {
  AiDataProtection& builtin = *builtinProtectionRules();
  std::lock_guard lock(builtin.mutex);
  const std::u16string_view plain =
      u"GET https://example.org/index.html from host web-01 took 12 ms; the token cache and password "
      u"policy are fine <status>ok</status> session closed";
  for (std::size_t cut = 0; cut <= plain.size(); ++cut) {
    const std::u16string_view kept = plain.substr(0, cut);
    EXPECT_EQ(redactCutForAi(builtin, kept), kept) << "cut at " << cut;
  }
}

TEST(AiRedactionTest, ACutOpeningAUserSecretMasksItsRest) {
  auto protection = protectionWith(
      {namedRule(u"pin-brackets", AiProtectionRule::Kind::ValuePattern, u"pin\\[(?<secret>[^\\]]+)\\]"),
       namedRule(u"db-word", AiProtectionRule::Kind::Literal, u"hunter2"),
       namedRule(u"ssn-fields", AiProtectionRule::Kind::FieldNames, u"ssn"),
       namedRule(u"run-then-y", AiProtectionRule::Kind::ValuePattern, u"x+y")});
  struct Case {
    std::u16string_view cut;
    std::u16string_view masked;
  };
  const Case cases[] = {
      {u"card pin[12", u"card pin[***"},
      {u"login hunt", u"login ***"},
      {u"login hunter2", u"login ***"},
      {u"ssn=\"123-4", u"ssn=\"***"},
      {u"card pin", u"card pin"},
      // No closing text completes this rule: after 16 places it could not decide, the rest goes.
      {u"xxxxxxxxxxxxxxxxxxxxxxxx", u"xxxxxxxxxxxxxxxx***"},
  };
  for (const Case& c : cases) {
    std::lock_guard lock(protection->mutex);
    EXPECT_EQ(redactCutForAi(*protection, c.cut), c.masked) << toUtf8(c.cut);
  }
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
