#include "core/regex/Regex.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "core/regex/EcmaScriptRegex.h"
#include "core/regex/RegexMatch.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// Whole-subject search with the program's settings: true, false, or the failure.
Result<bool> search(std::u16string_view pattern, std::u16string_view subject, bool matchCase = true) {
  auto code = compileRegex(pattern, matchCase);
  if (!code) return makeError(ErrorKind::InvalidData, "regex: invalid pattern");
  auto settings = RegexMatchSettings::create(*code);
  if (!settings) return settings.error();
  return settings->match(subject, 0);
}

TEST(RegexDialect, UnicodeEscapesAndQuotingMatchAsWritten) {
  struct Case {
    std::u16string_view pattern;
    std::u16string_view subject;
    bool matches;
  };
  const Case cases[] = {
      {u"^\\u00F3$", u"\u00F3", true},
      {u"^\\u00f3$", u"\u00F3", true},
      {u"^[\\uD83D\\uDE00]$", u"\U0001F600", true},  // the pair is one character, also inside a class
      {u"^.$", u"\U0001F600", true},
      {u"^\\Q\\u00F3\\E$", u"\\u00F3", true},  // quoted: six literal characters
      {u"^\\Q\\u00F3\\E$", u"\u00F3", false},
      {u"^\\\\u00F3$", u"\\u00F3", true},  // an escaped backslash is not the start of \u
      {u"error", u"ERROR", false},
      {u"^\\d$", u"\u0663", true},  // digits are Unicode-aware
      {u"abc$", u"abc\n", false},   // $ only at the very end
      {u"", u"anything", true},
  };
  for (const auto& c : cases) {
    auto found = search(c.pattern, c.subject);
    ASSERT_TRUE(found) << toUtf8(c.pattern);
    EXPECT_EQ(*found, c.matches) << toUtf8(c.pattern) << " on " << toUtf8(c.subject);
  }
  EXPECT_TRUE(*search(u"error", u"ERROR", false));
}

TEST(RegexDialect, TranslationRecordsWhereEachUnitCameFrom) {
  std::vector<std::size_t> positions;
  EXPECT_EQ(translateRegexDialect(u"a\\u00f3b", &positions), u"a\\x{00F3}b");
  std::vector<std::size_t> expected{0, 1, 1, 1, 1, 1, 1, 1, 1, 7};
  EXPECT_EQ(positions, expected);
  EXPECT_EQ(translateRegexDialect(u"\\uD83D\\uDE00"), u"\\x{1F600}");
  EXPECT_EQ(translateRegexDialect(u"\\uD83Dx"), u"\\x{D83D}x");  // lone surrogate: PCRE2 refuses it
  EXPECT_EQ(translateRegexDialect(u"\\u12"), u"\\u12");
  EXPECT_EQ(translateRegexDialect(u"x\\"), u"x\\");
}

TEST(RegexDialect, SyntaxErrorsNamePositionsInTheUsersPattern) {
  struct Case {
    std::u16string_view pattern;
    std::u16string_view position;
  };
  const Case cases[] = {
      {u"(abc", u"at position 4:"},         // past the end: clamped to the pattern's length
      {u"\U0001F600)", u"at position 2:"},  // the emoji counts once
      {u"\\u00F3)", u"at position 7:"},     // offset mapped back through the translation
      {u"\\u12", u"at position "},          // \u without four digits is PCRE2's to refuse
      {u"\\C", u"at position "},            // \C is never allowed
      {u"\\uD800", u"at position 1:"},      // a lone surrogate is no character
  };
  for (const auto& c : cases) {
    auto code = compileRegex(c.pattern, true);
    ASSERT_FALSE(code) << toUtf8(c.pattern);
    const std::u16string& message = code.problem();
    EXPECT_EQ(message.rfind(u"Invalid regular expression at position ", 0), 0u) << toUtf8(message);
    EXPECT_NE(message.find(c.position), std::u16string::npos) << toUtf8(message);
  }
}

TEST(RegexDialect, DuplicateNamesOnlyWhenAsked) {
  EXPECT_FALSE(compileRegex(u"(?<n>a)|(?<n>b)", true));
  EXPECT_TRUE(compileRegex(u"(?<n>a)|(?<n>b)", true, kRegexDuplicateNames));
}

TEST(RegexDialect, GroupsByNumberAndName) {
  auto code = compileRegex(u"(?<first>a)(b)(?<third>c)?", true);
  ASSERT_TRUE(code);
  EXPECT_EQ(code->captureCount(), 3u);
  EXPECT_EQ(code->groupNames(), (std::vector<std::u16string>{u"first", u"", u"third"}));
  EXPECT_EQ(code->groupNumber(u"third"), 3u);
  EXPECT_EQ(code->groupNumber(u"second"), std::nullopt);

  auto settings = RegexMatchSettings::create(*code);
  ASSERT_TRUE(settings);
  ASSERT_TRUE(settings->match(u"xab", 0).value());
  EXPECT_EQ(settings->group(0), (RegexSpan{1, 3}));
  EXPECT_EQ(settings->group(2), (RegexSpan{2, 3}));
  EXPECT_EQ(settings->group(3), std::nullopt);   // took no part
  EXPECT_EQ(settings->group(99), std::nullopt);  // no such group

  // Settings that were never made answer with an error, not a crash.
  RegexMatchSettings unmade;
  EXPECT_FALSE(unmade.match(u"a", 0));
  EXPECT_EQ(unmade.pairCount(), 0u);
}

TEST(EcmaScriptRegex, ReadsPatternsAsEcmaScriptAndClassifiesSyntaxErrors) {
  struct Case {
    std::u16string_view pattern;
    RegexSyntaxClass syntax;
  };
  const Case refused[] = {
      {u"(a", RegexSyntaxClass::Parenthesis}, {u"a)", RegexSyntaxClass::Parenthesis},
      {u"[a", RegexSyntaxClass::Bracket},     {u"*a", RegexSyntaxClass::BadRepeat},
      {u"[z-a]", RegexSyntaxClass::Range},
  };
  for (const auto& c : refused) {
    RegexSyntaxClass syntax = RegexSyntaxClass::Other;
    auto code = compileEcmaScriptRegex(c.pattern, false, &syntax);
    ASSERT_FALSE(code) << toUtf8(c.pattern);
    EXPECT_EQ(code.error(), makeError(ErrorKind::InvalidData, "regex: invalid pattern"));
    EXPECT_EQ(syntax, c.syntax) << toUtf8(c.pattern);
  }

  // \d stays ASCII; "." stops at any line terminator; "[]" is the empty class, which never matches.
  const struct {
    std::u16string_view pattern;
    std::u16string_view subject;
    bool matches;
  } kMatches[] = {
      {u"^\\d.$", u"1x", true},       {u"^\\d.$", u"\u0661x", false},  // an Arabic-Indic digit
      {u"^\\d.$", u"1\u2028", false}, {u"a[]|b", u"a", false},        {u"a[]|b", u"b", true},
  };
  for (const auto& c : kMatches) {
    auto code = compileEcmaScriptRegex(c.pattern, false);
    ASSERT_TRUE(code) << toUtf8(c.pattern);
    auto settings = RegexMatchSettings::create(*code);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->match(c.subject, 0).value(), c.matches)
        << toUtf8(c.pattern) << " on " << toUtf8(c.subject);
  }
}

TEST(RegexMatch, CatastrophicBacktrackingHitsTheLimitAndTheSettingsStayUsable) {
  auto code = compileRegex(u"(a+)+$", true);
  ASSERT_TRUE(code);
  auto settings = RegexMatchSettings::create(*code);
  ASSERT_TRUE(settings);
  std::u16string line(30, u'a');
  line += u'b';
  auto failed = settings->match(line, 0);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, ErrorKind::LimitExceeded);
  EXPECT_STREQ(failed.error().context, "Regex complexity limit exceeded on a line - simplify the pattern");
  // The limit is told apart by its code, not by its text.
  EXPECT_EQ(regexFailureCode(failed.error()), kRegexMatchLimitCode);

  auto next = settings->match(u"xaaa", 0);
  ASSERT_TRUE(next);
  EXPECT_TRUE(*next);
  EXPECT_EQ(settings->group(0), (RegexSpan{1, 4}));
}

// Hostile lines and patterns must end with an answer or a limit error, never hang or crash.
TEST(RegexMatch, HostileInputsFinishWithAClearOutcome) {
  const std::size_t kTenMiB = 10u << 20;
  const std::u16string longLine = std::u16string(kTenMiB, u'a') + u'!';
  const std::u16string quotes(kTenMiB, u'"');
  const std::u16string braces = std::u16string(1u << 20, u'{') + std::u16string(1u << 20, u'}');
  struct Case {
    std::u16string_view pattern;
    const std::u16string* subject;
    bool mayFail;
  };
  const Case cases[] = {
      {u"(a+)+$", &longLine, true},
      {u"(a|aa)+b", &longLine, true},
      {u"a.*b", &longLine, true},
      {u"(?:\"[^\"]*\")*x", &quotes, true},
      {u"\"(?:[^\"\\\\]|\\\\.)*\"", &quotes, true},
      {u"(\\{(?:[^{}]|(?1))*\\})", &braces, true},
      {u"^(\\{)+(\\})+$", &braces, true},
      {u"zzz", &longLine, false},
  };
  for (const auto& c : cases) {
    for (bool matchCase : {true, false}) {
      auto code = compileRegex(c.pattern, matchCase);
      ASSERT_TRUE(code) << toUtf8(c.pattern);
      auto settings = RegexMatchSettings::create(*code);
      ASSERT_TRUE(settings);
      auto outcome = settings->match(*c.subject, 0);
      if (!outcome) {
        EXPECT_TRUE(c.mayFail) << toUtf8(c.pattern);
        EXPECT_EQ(outcome.error().kind, ErrorKind::LimitExceeded) << toUtf8(c.pattern);
      }
    }
  }
}

TEST(RegexMatch, FailureTextsAndKinds) {
  struct Case {
    int code;
    ErrorKind kind;
    const char* text;
  };
  const Case cases[] = {
      {kRegexHeapLimitCode, ErrorKind::LimitExceeded,
       "Regex memory limit exceeded on a line - simplify the pattern"},
      {kRegexNoMemoryCode, ErrorKind::LimitExceeded,
       "Regex memory limit exceeded on a line - simplify the pattern"},
      {kRegexDepthLimitCode, ErrorKind::LimitExceeded,
       "Regex depth limit exceeded on a line - simplify the pattern"},
      {kRegexMatchLimitCode, ErrorKind::LimitExceeded,
       "Regex complexity limit exceeded on a line - simplify the pattern"},
      {-33, ErrorKind::InvalidData, "Regex matching failed on a line"},  // a bad start offset
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(regexFailureText(c.code), c.text);
    const Error error = regexMatchError(c.code);
    EXPECT_EQ(error.kind, c.kind) << c.code;
    EXPECT_STREQ(error.context, c.text);
    // The two memory failures share a text; their codes still tell them apart.
    EXPECT_EQ(regexFailureCode(error), c.code);
    // No system message stands in for the engine's failure.
    EXPECT_EQ(errorText(error), errorKindText(c.kind));
  }
  EXPECT_EQ(regexFailureCode(makeError(ErrorKind::LimitExceeded, "x")), 0);
  EXPECT_EQ(regexFailureCode(errorFromCode(ENOMEM, "x")), 0);
}

TEST(RegexLiteralPrefix, TakesLeadingLiteralsOfAtLeastThreeCharacters) {
  struct Case {
    std::u16string_view pattern;
    std::u16string_view prefix;
  };
  const Case cases[] = {
      {u"ERROR code=", u"ERROR code="},
      {u"ERROR code=\\d+", u"ERROR code="},
      {u"ab", u""},    // too short
      {u"abc*", u""},  // c is repeated: "ab" is left, too short
      {u"abcd+", u"abc"},
      {u"foo|bar", u""},
      {u"^foo", u""},
      {u"user@host:/x-y", u"user@host:/x-y"},
      {u"path.log", u"path"},  // "." ends the prefix
  };
  for (const auto& c : cases) EXPECT_EQ(regexLiteralPrefix(c.pattern), c.prefix) << toUtf8(c.pattern);
}

}  // namespace
}  // namespace qv
