#include "ai/redaction/SecretLineTests.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ai/redaction/BuiltinSecretPatterns.h"
#include "ai/redaction/SecretMatcher.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// Pieces of secrets, near misses, quotes, ASCII and Unicode spaces and the characters caseless matching
// folds onto ASCII letters (KELVIN SIGN, LONG S).
const std::vector<std::u16string> kPieces = {
    u"password", u"PassWord", u"passwd", u"pwd", u"passphrase", u"token", u"id_token", u"api_key", u"apikey",
    u"Secret", u"client-secret", u"subscription_key", u"Authorization", u"proxy-authorization", u"bearer ",
    u"AKIA", u"ASIA", u"ghp_", u"github_pat_", u"xoxb-", u"sk_live_", u"rk_live_", u"AIza", u"sk-",
    u"sk-ant-", u"glpat-", u"npm_", u"AccountKey", u"SharedSecretValue", u"SharedAccessSignature", u"&sig",
    u"JSESSIONID", u"ASPSESSIONIDQWER", u"connect.sid", u"laravel_session", u".ASPXAUTH",
    u".AspNetCore.Cookies", u"=", u":", u" ", u"  ", u"\"", u"'", u"\t", u"\u00A0", u"\u3000", u"\u2028",
    u"\u0085", u"\u212A", u"\u017F", u"to\u212Aen", u"pa\u017F\u017Fword", u"x", u"A", u"0", u"_", u"-", u".",
    u"/", u"08:00:00.085Z", u"\u00E9", u"abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH", u"ABCDEFGHIJKLMNOP",
    u"0123456789", u"Basic ", u"; ", u"\\\"", u"\U0001F600", u"AKIAABCDEFGHIJKLMNOP", u"Cookie",
    u"set-cookie", u"Authorization: Basic abcd1234", u"Cookie: a=b", u"ftp://ad:min@", u"SharedAccessKey=k3y",
    u"http://host/", u"@", u"<db_password>", u"<b>", u"<", u"BEARER", u"sk-ant-abcdefghijklmnopqrstuvwxyz",
    u"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.c2ln", u"eyAbcdefghij.klmnopqrst.", u"ewo", u"eyj",
    u"BEGIN RSA PRIVATE KEY-----MIIEabc", u"BEGIN ", u"PRIVATE KEY",
    // A record's text of several lines meets the tests too.
    u"\n", u"\r\n", std::u16string(1, char16_t{0xDC00})};  // a lone low surrogate

std::vector<std::u16string> mixedLines() {
  std::vector<std::u16string> lines;
  std::uint64_t state = 0x2545F4914F6CDD1DULL;
  const auto next = [&state] {
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    return state;
  };
  for (int i = 0; i < 30'000; ++i) {
    std::u16string line;
    for (std::uint64_t n = 1 + next() % 9; n > 0; --n) line += kPieces[next() % kPieces.size()];
    lines.push_back(std::move(line));
  }
  return lines;
}

const BuiltinSecretPattern& builtin(std::u16string_view shortName) {
  // The key block rule's line form is the rule of line-by-line redaction.
  if (shortName == kPrivateKeyShortName) return kPrivateKeyLine;
  for (const BuiltinSecretPattern& entry : builtinSecretPatterns())
    if (entry.shortName == shortName) return entry;
  ADD_FAILURE() << "no built-in pattern " << toUtf8(shortName);
  return builtinSecretPatterns().front();
}

TEST(SecretLineTestsTest, NoLineThePatternMatchesIsTurnedAway) {
  const std::vector<std::u16string> lines = mixedLines();
  for (const std::u16string_view name :
       {u"authorization-header", u"api-key-shapes", u"storage-key", u"session-cookie", u"bearer-token",
        u"password-element", u"url-credentials", u"cookie-header", u"jwt", u"private-key"}) {
    const BuiltinSecretPattern& entry = builtin(name);
    const SecretLineTest mayMatch = secretLineTestFor(entry.pattern, entry.matchCase);
    ASSERT_NE(mayMatch, nullptr) << toUtf8(name);
    auto matcher = makeSecretMatcher(entry.pattern, entry.matchCase);
    ASSERT_TRUE(matcher);
    std::size_t matched = 0;
    std::size_t turnedAway = 0;
    for (const std::u16string& line : lines) {
      (*matcher)->setText(line);
      auto found = (*matcher)->findFrom(0);
      ASSERT_TRUE(found);
      LineMarks marks;
      findLineMarks(line, marks);
      const bool may = mayMatch(line, marks);
      if (found->found) {
        ++matched;
        EXPECT_TRUE(may) << toUtf8(name) << ": " << toUtf8(line);
      }
      if (!may) ++turnedAway;
    }
    // Both kinds of line occur, or the comparison above shows nothing.
    EXPECT_GT(matched, 50u) << toUtf8(name);
    EXPECT_GT(turnedAway, 50u) << toUtf8(name);
  }
}

TEST(SecretLineTestsTest, OrdinaryLogLinesAreTurnedAwayAndSecretsAreNot) {
  const BuiltinSecretPattern& authorization = builtin(u"authorization-header");
  const BuiltinSecretPattern& keys = builtin(u"api-key-shapes");
  const BuiltinSecretPattern& storage = builtin(u"storage-key");
  const BuiltinSecretPattern& cookie = builtin(u"session-cookie");
  const BuiltinSecretPattern& bearer = builtin(u"bearer-token");
  const BuiltinSecretPattern& element = builtin(u"password-element");
  const BuiltinSecretPattern& url = builtin(u"url-credentials");
  const BuiltinSecretPattern& cookieHeader = builtin(u"cookie-header");
  struct Case {
    const BuiltinSecretPattern& pattern;
    std::u16string_view line;
    bool may;
  };
  const Case cases[] = {
      {authorization, u"2024-03-11T08:00:00.085Z GET /orders -> 201", false},
      {authorization, u"Authorization: Bearer abcdefgh", true},
      {storage, u"DefaultEndpointsProtocol=https;AccountName=a;AccountKey=abc==", true},
      {storage, u"GET /blob?sv=2020&sp=r&sig=abc", true},
      {storage, u"GET /blob?sv=2020&sp=r&name=abc", false},
      {cookie, u"Cookie: JSESSIONID=abc123; theme=dark", true},
      {cookie, u"Cookie: ASPSESSIONIDQAZWSX=abc", true},
      {cookie, u"Cookie: theme=dark; lang=en", false},
      {keys, u"2024-03-11T08:00:00.085Z WARN  [scheduler-1] c.e.platform.cache.RedisCache - miss", false},
      {keys, u"key AKIAABCDEFGHIJKLMNOP used", true},
      {keys, u"ghp_abcdefghijklmnopqrstuvwxyz0123456789", true},
      {bearer, u"2024-03-11T08:00:00.085Z GET /orders -> 201 for user", false},
      {bearer, u"sent BeArEr abcdefgh1234", true},
      {bearer, u"sent b\u00E9arer abcdefgh1234", true},  // outside ASCII: any letter may fold onto it
      {element, u"select a from b where a > 3", false},
      {element, u"<db:Password>hunter22</db:Password>", true},
      {url, u"GET https://shop.example.com/cart?id=7 -> 200", false},
      {url, u"mail for bob@example.com queued", false},
      {url, u"connect postgres://app:hunter22@db:5432/shop", true},
      {cookieHeader, u"cookie jar emptied: 3 entries", false},
      {cookieHeader, u"Set-Cookie: theme=dark", true},
  };
  for (const Case& c : cases) {
    const SecretLineTest mayMatch = secretLineTestFor(c.pattern.pattern, c.pattern.matchCase);
    ASSERT_NE(mayMatch, nullptr);
    LineMarks marks;
    findLineMarks(c.line, marks);
    EXPECT_EQ(mayMatch(c.line, marks), c.may) << toUtf8(c.line);
  }
  // A JWT's start is compared eight places at once, the line's last places one by one: each start and
  // near miss at every place, with 'e's before it and other units after.
  const BuiltinSecretPattern& jwt = builtin(u"jwt");
  const SecretLineTest mayHoldJwt = secretLineTestFor(jwt.pattern, jwt.matchCase);
  ASSERT_NE(mayHoldJwt, nullptr);
  for (const std::u16string_view start : {u"eyJ", u"eyA", u"ewo", u"eyj", u"ewO", u"Eyj", u"ey", u"e"}) {
    const bool may = start == u"eyJ" || start == u"eyA" || start == u"ewo";
    for (std::size_t at = 0; at < 20; ++at)
      for (std::size_t after = 0; after < 10; ++after) {
        const std::u16string line =
            std::u16string(at, u'e') + std::u16string(start) + std::u16string(after, u'y');
        LineMarks marks;
        findLineMarks(line, marks);
        EXPECT_EQ(mayHoldJwt(line, marks), may) << toUtf8(line);
      }
  }
}

TEST(SecretLineTestsTest, OnlyTheBuiltInPatternsAsWrittenHaveATest) {
  const BuiltinSecretPattern& keys = builtin(u"api-key-shapes");
  EXPECT_NE(secretLineTestFor(keys.pattern, true), nullptr);
  // Ignoring case, the key shapes' marks would no longer hold.
  EXPECT_EQ(secretLineTestFor(keys.pattern, false), nullptr);
  EXPECT_EQ(secretLineTestFor(std::u16string(keys.pattern) + u"|x", true), nullptr);
  EXPECT_NE(secretLineTestFor(builtin(u"jwt").pattern, true), nullptr);
  EXPECT_EQ(secretLineTestFor(builtin(u"jwt").pattern, false), nullptr);
  EXPECT_NE(secretLineTestFor(kPrivateKeyLine.pattern, true), nullptr);
  // The block form reads across lines: no line test stands for it.
  EXPECT_EQ(secretLineTestFor(kPrivateKeyBlock.pattern, true), nullptr);
}

}  // namespace
}  // namespace qv
