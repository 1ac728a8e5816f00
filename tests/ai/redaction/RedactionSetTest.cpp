#include "ai/redaction/RedactionSet.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

RedactionSet builtinSet() {
  auto set = compileRedactionRules({}, {}, {});
  EXPECT_TRUE(set);
  return std::move(*set);
}

RedactionRule patternRule(std::u16string_view id, std::u16string_view pattern) {
  RedactionRule rule;
  rule.id = id;
  rule.name = u"User " + std::u16string(id);
  rule.pattern = pattern;
  return rule;
}

const RedactionRuleStats& statsOf(const RedactionSet& set, std::u16string_view id) {
  for (const auto& stats : set.statistics) {
    if (stats.id == id) return stats;
  }
  static const RedactionRuleStats none;
  ADD_FAILURE() << "no statistics for " << toUtf8(id);
  return none;
}

TEST(RedactionSetTest, TheBuiltInRulesReplaceEachSecretByTheirMarker) {
  struct Case {
    std::u16string line;  // owned: one line is built
    std::u16string_view redacted;
    std::size_t replaced;
  };
  const Case cases[] = {
      {u"GET /health 200 in 3 ms", u"GET /health 200 in 3 ms", 0},
      // The two rules find the same token: the lower index wins, once.
      {u"Authorization: Bearer abcdefghijklmnop", u"Authorization: Bearer [REDACTED:authorization-header]",
       1},
      {u"login password=hunter2 token=abc123 ok",
       u"login password=[REDACTED:password-assignment] token=[REDACTED:password-assignment] ok", 2},
      {u"{\"pwd\": \"a \\\"quoted\\\" one\"}", u"{\"pwd\": \"[REDACTED:password-assignment]\"}", 1},
      {u"sent bearer abcdefgh12345678 to proxy", u"sent bearer [REDACTED:bearer-token] to proxy", 1},
      {u"t=eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.sig", u"t=[REDACTED:jwt]", 1},
      {u"<dbPassword>s3cr3t</dbPassword>", u"<dbPassword>[REDACTED:password-element]</dbPassword>", 1},
      {u"fetch https://user:pa55@example.com/x",
       u"fetch https://user:[REDACTED:url-credentials]@example.com/x", 1},
      {u"AccountName=x;AccountKey=abc+/==;Suffix=y",
       u"AccountName=x;AccountKey=[REDACTED:storage-key];Suffix=y", 1},
      {u"key AKIAIOSFODNN7EXAMPLE used", u"key [REDACTED:api-key-shapes] used", 1},
      {u"gh ghp_" + std::u16string(36, u'a'), u"gh [REDACTED:api-key-shapes]", 1},
      // Any cookie of the header may be the session: the header's value goes whole.
      {u"Cookie: JSESSIONID=0A1B2C3D; lang=en", u"Cookie: [REDACTED:cookie-header]", 1},
      {u"Set-Cookie: session=QWXZ1234; Path=/", u"Set-Cookie: [REDACTED:cookie-header]", 1},
      {u"export aws_access_key_id=AKIAIOSFODNN7EXAMPL",
       u"export aws_access_key_id=[REDACTED:password-assignment]", 1},
      // JSON values of any type under a secret name, the name compared unescaped.
      {u"{\"secret\": [\"ArrSecret1\", \"ArrSecret2\"], \"n\": 1}",
       u"{\"secret\": [REDACTED:password-assignment], \"n\": 1}", 1},
      {u"{\"\\u0070assword\":\"UEscSecret321\"}", u"{\"\\u0070assword\":\"[REDACTED:password-assignment]\"}",
       1},
      {u"{\"token\": {\"v\": \"ObjSecret99\"}}", u"{\"token\": [REDACTED:password-assignment]}", 1},
      // JSON held in a JSON string.
      {u"{\"body\":\"{\\\"api_key\\\":\\\"InnerKey77\\\",\\\"pwd\\\":\\\"p w\\\"}\"}",
       u"{\"body\":\"{\\\"api_key\\\":\\\"[REDACTED:password-assignment]\\\",\\\"pwd\\\":\\\"[REDACTED:"
       u"password-assignment]"
       u"\\\"}\"}",
       2},
      {u"-----BEGIN PRIVATE KEY-----MIIEabc-----END PRIVATE KEY-----",
       u"-----BEGIN PRIVATE KEY-----[REDACTED:private-key]-----END PRIVATE KEY-----", 1},
      // A parser dropped the dashes.
      {u"message=BEGIN PRIVATE KEY MIIEabc END PRIVATE KEY",
       u"message=BEGIN PRIVATE KEY[REDACTED:private-key]END PRIVATE KEY", 1},
  };
  for (const Case& c : cases) {
    RedactionSet set = builtinSet();
    std::u16string line = c.line;
    EXPECT_EQ(set.redactLine(line), c.replaced) << toUtf8(c.line);
    EXPECT_EQ(line, c.redacted) << toUtf8(c.line);
    EXPECT_FALSE(set.insidePrivateKey) << toUtf8(c.line);
  }
}

TEST(RedactionSetTest, APrivateKeyBlockIsReplacedLineByLineUpToItsClosingMarker) {
  RedactionSet set = builtinSet();
  const std::vector<std::pair<std::u16string_view, std::u16string_view>> lines = {
      {u"config loaded", u"config loaded"},
      {u"-----BEGIN RSA PRIVATE KEY-----", u"-----BEGIN RSA PRIVATE KEY-----"},
      {u"MIIEpAIBAAKCAQEA7bq", u"[REDACTED:private-key]"},
      {u"   ", u"   "},
      {u"kJH+7sd0==", u"[REDACTED:private-key]"},
      {u"abc-----END RSA PRIVATE KEY----- tail", u"[REDACTED:private-key]-----END RSA PRIVATE KEY----- tail"},
      {u"password=after", u"password=[REDACTED:password-assignment]"},
  };
  for (const auto& [input, expected] : lines) {
    std::u16string line(input);
    set.redactLine(line);
    EXPECT_EQ(line, expected) << toUtf8(input);
  }
  EXPECT_FALSE(set.insidePrivateKey);
  EXPECT_EQ(statsOf(set, u"builtin:private-key").replacements, 3u);
  EXPECT_EQ(statsOf(set, u"builtin:password-assignment").replacements, 1u);
}

TEST(RedactionSetTest, AValueOnTheLineAfterItsNameIsReplaced) {
  RedactionSet set = builtinSet();
  const std::vector<std::pair<std::u16string_view, std::u16string_view>> lines = {
      {u"java.lang.IllegalStateException: check(password=",
       u"java.lang.IllegalStateException: check(password="},
      {u"    NextLine5ecret) at Auth.java:12", u"    [REDACTED:password-assignment] at Auth.java:12"},
      {u"    at Main.run(Main.java:3)", u"    at Main.run(Main.java:3)"},
  };
  for (const auto& [input, expected] : lines) {
    std::u16string line(input);
    set.redactLine(line);
    EXPECT_EQ(line, expected) << toUtf8(input);
  }
}

TEST(RedactionSetTest, TheSecretsOfARecordOfSeveralLinesLeaveEachOfItsLines) {
  RedactionSet set = builtinSet();
  const std::u16string record =
      u"2026-01-01 INFO config {\n  \"secret\": [\n    \"SpreadSecret1\",\n    \"SpreadSecret2\"\n  ],\n  "
      u"\"n\": 1\n}";
  set.beginRecord(record);
  std::vector<std::u16string> lines;
  for (std::size_t begin = 0; begin <= record.size();) {
    const std::size_t end = std::min(record.find(u'\n', begin), record.size());
    std::u16string line = record.substr(begin, end - begin);
    set.redactLine(line);
    lines.push_back(std::move(line));
    begin = end + 1;
  }
  set.endRecord();
  for (const std::u16string& line : lines) {
    EXPECT_EQ(line.find(u"SpreadSecret"), std::u16string::npos) << toUtf8(line);
  }
  EXPECT_EQ(lines[2], u"    \"[REDACTED:password-assignment]\",");
  EXPECT_EQ(lines[5], u"  \"n\": 1");
  // The next record starts without them.
  std::u16string later = u"SpreadSecret1 is a word again";
  set.redactLine(later);
  EXPECT_EQ(later, u"SpreadSecret1 is a word again");
}

TEST(RedactionSetTest, ALineARuleCannotFinishIsWithheldWhole) {
  auto set = compileRedactionRules({patternRule(u"slow", u"(a+)+$")}, {}, {});
  ASSERT_TRUE(set);
  std::u16string line = u"password=x " + std::u16string(30, u'a') + u"b";
  EXPECT_EQ(set->redactLine(line), 1u);
  EXPECT_EQ(line, kUncheckedLineMarker);
  EXPECT_EQ(statsOf(*set, u"slow").uncheckedLines, 1u);
  EXPECT_EQ(statsOf(*set, u"slow").replacements, 0u);
  // Spans found before the failure are not counted: the line was withheld, not redacted.
  EXPECT_EQ(statsOf(*set, u"builtin:password-assignment").replacements, 0u);
}

TEST(RedactionSetTest, ATextCutInsideASecretLosesWhatTheCutLeftOfIt) {
  struct Case {
    std::u16string text;  // owned: some are built
    std::u16string_view redacted;
  };
  const Case cases[] = {
      {u"push with ghp_QWXZJ0QWXZJ", u"push with [REDACTED:api-key-shapes]"},
      {u"t=eyJhbGciOiJIUzI1NiJ9.eyJzdWIi", u"t=[REDACTED:jwt]"},
      {u"key AKIAIOSFOD", u"key [REDACTED:api-key-shapes]"},
      // A whole secret is replaced once, and a text ending in words keeps them.
      {u"login password=hunter2", u"login password=[REDACTED:password-assignment]"},
      {u"nothing secret here", u"nothing secret here"},
  };
  for (const Case& c : cases) {
    RedactionSet set = builtinSet();
    std::u16string text = c.text;
    set.redactLine(text);
    set.redactCutEnd(text);
    EXPECT_EQ(text, c.redacted) << toUtf8(c.text);
  }
}

TEST(RedactionSetTest, LinesReadButNotWrittenCarryTheirStateAndCountNothing) {
  RedactionSet set = builtinSet();
  set.followLine(u"db login with password=");
  std::u16string value = u"hunter2hunter2";
  EXPECT_EQ(set.redactLine(value), 1u);
  EXPECT_EQ(value, u"[REDACTED:password-assignment]");
  set.followLine(u"-----BEGIN RSA PRIVATE KEY-----");
  std::u16string inside = u"MIIEabcdefgh";
  set.redactLine(inside);
  EXPECT_EQ(inside, u"[REDACTED:private-key]");
  set.followLine(u"-----END RSA PRIVATE KEY-----");
  std::u16string after = u"done";
  EXPECT_EQ(set.redactLine(after), 0u);
  // Only what was written counts.
  EXPECT_EQ(statsOf(set, u"builtin:password-assignment").replacements, 1u);
  EXPECT_EQ(statsOf(set, u"builtin:private-key").replacements, 1u);
}

TEST(RedactionSetTest, ABlankLineKeepsABlockScalarOpenWhetherItsLinesAreWrittenOrOnlyRead) {
  // A line of blanks and a carriage return lies inside the block: the value's later lines stay masked.
  for (const bool written : {true, false}) {
    RedactionSet set = builtinSet();
    for (std::u16string line : {u"  password: |", u"    W1X8Q5ZJ2W4X6Q8Z", u"  \r", u" \t"}) {
      if (written) {
        set.redactLine(line);
      } else {
        set.followLine(line);
      }
    }
    std::u16string after = u"    Z1W8X3QJ7Z5W2X9Q";
    EXPECT_EQ(set.redactLine(after), 1u) << written;
    EXPECT_EQ(after, u"    [REDACTED:password-assignment]") << written;
    std::u16string next = u"  host: dbhost";
    EXPECT_EQ(set.redactLine(next), 0u) << written;
  }
}

// A key block whose opening line is itself one of a secret's counted or indented lines: the block's
// later lines look like any text, so only knowing it is open hides them.
TEST(RedactionSetTest, AKeyBlockOpenedOnACountedOrIndentedLineStaysHidden) {
  const std::vector<std::vector<std::u16string>> openings = {
      {u"Private-Lines: 1", u"-----BEGIN RSA PRIVATE KEY-----"},
      {u"  password: |", u"    -----BEGIN RSA PRIVATE KEY-----"},
  };
  for (const auto& opening : openings) {
    for (const bool written : {true, false}) {
      RedactionSet set = builtinSet();
      for (std::u16string line : opening) {
        if (written) {
          set.redactLine(line);
        } else {
          set.followLine(line);
        }
      }
      for (std::u16string line : {u"keybody plain words", u"more plain words"}) {
        set.redactLine(line);
        EXPECT_EQ(line, u"[REDACTED:private-key]") << toUtf8(opening.front()) << written;
      }
      std::u16string closing = u"-----END RSA PRIVATE KEY-----";
      set.redactLine(closing);
      std::u16string after = u"done";
      EXPECT_EQ(set.redactLine(after), 0u) << toUtf8(opening.front()) << written;
    }
  }
}

// A text of its own starts with nothing open, whatever the text before left; without the clearing the
// same line would be taken for the secret's.
TEST(RedactionSetTest, ClearingTheCarriedStateStartsAFreshText) {
  for (const std::u16string_view before :
       {u"db login with password=", u"Private-Lines: 3", u"  token: |", u"-----BEGIN RSA PRIVATE KEY-----"}) {
    for (const bool cleared : {false, true}) {
      RedactionSet set = builtinSet();
      set.followLine(before);
      if (cleared) set.clearCarriedState();
      std::u16string line = u"    plainwords";
      EXPECT_EQ(set.redactLine(line) == 0, cleared) << toUtf8(before) << cleared;
    }
  }
}

TEST(RedactionSetTest, NamedValuesTakeTheAssignmentMarker) {
  RedactionSet set = builtinSet();
  std::u16string text = u"bob,QWXZ1234,db1";
  EXPECT_EQ(set.redactNamedValues(text, {{4, 12}}), 1u);
  EXPECT_EQ(text, u"bob,[REDACTED:password-assignment],db1");
  EXPECT_EQ(statsOf(set, u"builtin:password-assignment").replacements, 1u);
}

TEST(RedactionSetTest, UserRulesFollowTheBuiltInOnesWhenTheyApply) {
  RedactionRule sid = patternRule(u"sid", u"S-1-5-[0-9-]+");
  sid.replacement = RedactionRule::Replacement::Fixed;
  sid.text = u"<sid>";
  RedactionRule iisOnly = patternRule(u"iis-only", u"CUST-[0-9]+");
  iisOnly.scope = RedactionRule::Scope::Format;
  iisOnly.scopeValue = u"builtin:iis";
  RedactionRule disabled = patternRule(u"disabled", u"(");
  disabled.enabled = false;
  auto set = compileRedactionRules({sid, iisOnly, disabled}, u"builtin:w3c", u"/var/log/a.log");
  ASSERT_TRUE(set);
  ASSERT_EQ(set->rules.size(), builtinEvidenceRules().size() + 1);
  EXPECT_EQ(set->rules.back().id, u"sid");
  std::u16string line = u"user S-1-5-21-1004 and CUST-42";
  EXPECT_EQ(set->redactLine(line), 1u);
  EXPECT_EQ(line, u"user <sid> and CUST-42");

  auto forIis = compileRedactionRules({iisOnly}, u"builtin:IIS", u"/var/log/a.log");
  ASSERT_TRUE(forIis);
  line = u"CUST-42";
  forIis->redactLine(line);
  EXPECT_EQ(line, u"[REDACTED:iis-only]");
}

TEST(RedactionSetTest, ARuleThatDoesNotCompileRefusesTheWholeSet) {
  auto set = compileRedactionRules({patternRule(u"broken", u"CUST-(")}, {}, {});
  ASSERT_FALSE(set);
  EXPECT_TRUE(set.problem().starts_with(u"the redaction rule \"User broken\" (broken) cannot be used: "))
      << toUtf8(set.problem());
}

}  // namespace
}  // namespace qv
