#include "ai/protection/AiCallSecrets.h"

#include <gtest/gtest.h>

#include "ai/protection/AiRedaction.h"
#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

std::u16string lowerCase(std::u16string_view text) {
  std::u16string lower(text);
  for (char16_t& c : lower)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
  return lower;
}

// Whether `text` holds six or more characters of `secret` in a row, in any letter case: a secret
// lower-cased by a mapping is still shown.
bool holdsFragment(std::u16string_view text, std::u16string_view secret) {
  constexpr std::size_t kFragment = 6;
  const std::u16string lowerText = lowerCase(text);
  const std::u16string lowerSecret = lowerCase(secret);
  if (lowerSecret.size() < kFragment) return lowerText.find(lowerSecret) != std::u16string::npos;
  for (std::size_t at = 0; at + kFragment <= lowerSecret.size(); ++at)
    if (lowerText.find(lowerSecret.substr(at, kFragment)) != std::u16string::npos) return true;
  return false;
}

struct Shape {
  std::string_view name;
  std::u16string record;  // the raw text of the record
  std::u16string_view secret;
  // What a parser may have made of the record: the strings an answer derives from it.
  std::vector<std::u16string_view> derived;
};

const std::vector<Shape>& shapes() {
  static const std::vector<Shape> list = {
      {"url user info split by a parser at its colon",
       u"GET /x Authorization: Bearer abcdefghijklmnop1234\nurl https://bob:s3cr3tpw@example.com/x",
       u"s3cr3tpw",
       {u"url https", u"//bob:s3cr3tpw@example.com/x"}},
      {"a JSON member split at its colon",
       u"{\"password\":\"p@ss word\",\"user\":\"x\",\"api_key\":\"k1\"}",
       u"p@ss word",
       {u"{\"password\"", u"\"p@ss word\",\"user\":\"x\",\"api_key\":\"k1\"}"}},
      {"a PEM body whose dashes the parser dropped",
       u"2024-01-01 ERROR key\n-----BEGIN RSA PRIVATE KEY-----\nMIIEowIBAAKCAQEAuQWXZ\nZZQWXmorebody==\n"
       u"-----END RSA PRIVATE KEY-----",
       u"MIIEowIBAAKCAQEAuQWXZ",
       {u"BEGIN RSA PRIVATE KEY-----\nMIIEowIBAAKCAQEAuQWXZ\nZZQWXmorebody==\n-----END RSA PRIVATE KEY-----",
        u"MIIEowIBAAKCAQEAuQWXZ ZZQWXmorebody=="}},
      {"a JSON array under a secret name",
       u"{\"secret\": [\"ArrSecret1\", \"ArrSecret2\"]}",
       u"ArrSecret2",
       {u"{\"secret\": [\"ArrSecret1\", \"ArrSecret2\"]}", u"ArrSecret2"}},
      {"a member name with a JSON escape",
       u"{\"\\u0070assword\":\"UEscSecret321\"}",
       u"UEscSecret321",
       {u"{\"\\u0070assword\":\"UEscSecret321\"}", u"UEscSecret321"}},
      {"JSON inside a JSON string",
       u"{\"body\":\"{\\\"api_key\\\":\\\"InnerApiKey9\\\"}\"}",
       u"InnerApiKey9",
       {u"{\"body\":\"{\\\"api_key\\\":\\\"InnerApiKey9\\\"}\"}", u"{\"api_key\":\"InnerApiKey9\"}"}},
      {"a password on the line after its name",
       u"Exception in check(password=\n    StackSecret77) at A.java:3",
       u"StackSecret77",
       {u"    StackSecret77) at A.java:3"}},
      {"an AWS secret under a long name",
       u"{\"AWS_SECRET_ACCESS_KEY\":\"wJalrXUtnFEMIK7MDENG\"}",
       u"wJalrXUtnFEMIK7MDENG",
       {u"wJalrXUtnFEMIK7MDENG", u"wjalrxutnfemik7mdeng", u"WJALRXUTNFEMIK7MDENG"}},
      {"an AWS access key id",
       u"aws_access_key_id=AKIAQWXZQWXZQWXZQWXZ region=eu",
       u"AKIAQWXZQWXZQWXZQWXZ",
       {u"AKIAQWXZQWXZQWXZQWXZ"}},
      {"a session cookie of any name",
       u"GET / Cookie: session=CookieSecret42; theme=dark",
       u"CookieSecret42",
       {u"session=CookieSecret42; theme=dark"}},
      {"a GitHub token in text",
       u"using token ghp_QWXZ1234QWXZ1234QWXZ12 for push",
       u"ghp_QWXZ1234QWXZ1234QWXZ12",
       {u"ghp_QWXZ1234QWXZ1234QWXZ12 for push", u"ghp_qwxz1234qwxz1234qwxz12"}},
      {"a secret far into a long line",
       u"x=" + std::u16string(20'000, u'.') + u" password=FarAwaySecret1 end",
       u"FarAwaySecret1",
       {u"password=FarAwaySecret1", u"FarAwaySecret1 end"}},
  };
  return list;
}

TEST(AiCallSecretsTest, EveryStringDerivedFromARecordLosesTheSecretsOfTheWholeRecord) {
  AiDataProtection& builtin = *builtinProtectionRules();
  std::lock_guard lock(builtin.mutex);
  for (const Shape& shape : shapes()) {
    AiCallSecrets secrets;
    ASSERT_TRUE(secrets.learn(builtin, shape.record)) << shape.name;
    EXPECT_FALSE(holdsFragment(maskForAi(builtin, shape.record, false, &secrets, nullptr), shape.secret))
        << shape.name;
    for (const std::u16string_view derived : shape.derived) {
      const std::u16string masked = maskForAi(builtin, derived, false, &secrets, nullptr);
      EXPECT_FALSE(holdsFragment(masked, shape.secret)) << shape.name << ": " << toUtf8(masked);
    }
    // A piece too short for the fragments, cut out of the secret by position or by a pattern.
    const std::u16string_view piece = shape.secret.substr(2, 5);
    EXPECT_NE(maskForAi(builtin, piece, false, &secrets, nullptr), piece) << shape.name;
  }
}

TEST(AiCallSecretsTest, AMaskedTextIsMaskedTheSameAgainAndEachSecretCountsOnce) {
  AiDataProtection& builtin = *builtinProtectionRules();
  std::lock_guard lock(builtin.mutex);
  AiCallSecrets secrets;
  ProtectionTally tally;
  const std::u16string_view line = u"GET /x Authorization: Bearer abcdefghijklmnop1234 done";
  const std::u16string once = maskForAi(builtin, line, false, &secrets, &tally);
  EXPECT_EQ(once, u"GET /x Authorization: Bearer *** done");
  EXPECT_EQ(maskForAi(builtin, once, false, &secrets, &tally), once);
  EXPECT_EQ(redactForAi(builtin, once), once);
  // The same secret in a second string of the answer is masked without counting again.
  EXPECT_EQ(maskForAi(builtin, u"token abcdefghijklmnop1234", false, &secrets, &tally), u"token ***");
  ASSERT_EQ(tally.rules.size(), 1u);
  EXPECT_EQ(tally.rules.front().count, 1u);
  // A PEM block masked once stays as it is.
  const std::u16string pem =
      redactForAi(builtin, u"-----BEGIN PRIVATE KEY-----\nMIIEabcdefgh\n-----END PRIVATE KEY-----");
  EXPECT_EQ(pem, u"-----BEGIN PRIVATE KEY-----***-----END PRIVATE KEY-----");
  EXPECT_EQ(redactForAi(builtin, pem), pem);
}

TEST(AiCallSecretsTest, AnAnswerMasksEveryStringHoldingAValueFoundUnderASecretName) {
  AiDataProtection& builtin = *builtinProtectionRules();
  auto parsed = parseJson(
      u"{\"fields\":[{\"name\":\"note\",\"value\":\"sent LongFieldSecret to x\"}],"
      u"\"record\":{\"password\":\"LongFieldSecret\"},\"n\":1}",
      kDefaultJsonLimits);
  ASSERT_TRUE(parsed.node);
  AiCallSecrets secrets;
  ProtectionTally tally;
  {
    std::lock_guard lock(builtin.mutex);
    redactJsonForAiWith(builtin, *parsed.node, secrets, &tally);
  }
  EXPECT_EQ(
      JsonNode::toText(*parsed.node),
      u"{\"fields\":[{\"name\":\"note\",\"value\":\"sent *** to x\"}],\"record\":{\"password\":\"***\"},"
      u"\"n\":1}");
  ASSERT_EQ(tally.rules.size(), 1u);
  EXPECT_EQ(tally.rules.front().count, 1u);
}

}  // namespace
}  // namespace qv
