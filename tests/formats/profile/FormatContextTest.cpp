/*
 * Checks what a FormatContext holds once makeFormatContext has read a format kind, a text sample
 * and the caller's delimited settings. Short literal samples go in, and the tests compare the
 * separators, column names and roles, header flags or compiled pattern that come out. One test
 * recomputes the loose-header rule from the full line analysis and holds the context to the same
 * answer. A custom format takes two steps: the context is made first, then attachCustomFormat
 * hands it a checked profile and a sample.
 */
#include "formats/profile/FormatContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/find/CharClass.h"
#include "core/text/utf/Utf.h"
#include "formats/families/LineRecognisers.h"

namespace qv {
namespace {

std::vector<std::u16string> contextNames(const FormatContext& context) {
  return context.columnNames;
}

// The same request in two layouts: 14 space-separated values, or 15 with a "-" for the referer
// between agent and status. The extra value moves the status 200 from index 10 to index 11.
std::u16string w3cLine(bool withReferer) {
  return withReferer ? u"2024-05-01 10:00:00 10.0.0.1 GET /a - 80 - 10.0.0.2 curl/8 - 200 0 0 15"
                     : u"2024-05-01 10:00:00 10.0.0.1 GET /a - 80 - 10.0.0.2 curl/8 200 0 0 15";
}

TEST(FormatContextTest, EveryKindMakesAContextThatNamesItsFormat) {
  const std::u16string sample = u"line one\nline two\n";
  for (const auto& entry : builtinFormats()) {
    FormatContext context = makeFormatContext(entry.kind, sample, {});
    EXPECT_EQ(context.kind, entry.kind);
    // Names and roles are parallel lists: index i in one belongs to index i in the other, so their
    // sizes must agree even when no names were found.
    EXPECT_EQ(context.columnRoles.size(), context.columnNames.size()) << toUtf8(entry.key);
    // kFormatDelimited is left out because its delimiter comes from the settings argument, not
    // from the table entry.
    if (entry.delimiter && entry.kind != kFormatDelimited) {
      EXPECT_EQ(context.delimiter, entry.delimiter->delimiter) << toUtf8(entry.key);
      EXPECT_EQ(context.quote, entry.delimiter->quote) << toUtf8(entry.key);
    }
    // The context is moved from here, so the checks on it come before this line and later ones use
    // the shared copy.
    auto shared = makeSharedFormatContext(std::move(context));
    std::u16string expected =
        entry.kind == kFormatCustom ? u"custom:" : u"builtin:" + std::u16string(entry.key);
    EXPECT_EQ(formatIdTextOf(*shared), expected);
  }
}

TEST(FormatContextTest, DelimitedHeadersByMode) {
  // The quotes around "msg" and the carriage return before the line feed must not end up in the
  // last name.
  FormatContext csv = makeFormatContext(kFormatCsv, u"time,level,\"msg\"\r\n2024-05-01,info,hi\n", {});
  EXPECT_EQ(contextNames(csv), (std::vector<std::u16string>{u"time", u"level", u"msg"}));
  EXPECT_EQ(csv.columnRoles, (std::vector<SemanticRole>{SemanticRole::Timestamp, SemanticRole::Severity,
                                                        SemanticRole::Message}));

  // Auto mode: a first line of data is no header.
  EXPECT_TRUE(makeFormatContext(kFormatCsv, u"2024-05-01,info,12\n", {}).columnNames.empty());
  // One value-like column is enough to refuse the header: "a" could be a name, but "17" could not.
  EXPECT_TRUE(makeFormatContext(kFormatTsv, u"a\t17\n", {}).columnNames.empty());
  EXPECT_TRUE(makeFormatContext(kFormatCsv, u"1,20.5,ERROR\n", {}).columnNames.empty());
  // Only columns that look like values refuse a header: an empty column or a single column does not.
  EXPECT_EQ(contextNames(makeFormatContext(kFormatCsv, u"Id,,Level\n1,,x\n", {})),
            (std::vector<std::u16string>{u"Id", u"", u"Level"}));
  EXPECT_EQ(contextNames(makeFormatContext(kFormatCsv, u"Name\nx\n", {})),
            (std::vector<std::u16string>{u"Name"}));

  // With the header flag false the first line stays data and the columns get no names. Quote and
  // escape are not part of the settings, so they show their defaults.
  FormatContext custom = makeFormatContext(kFormatDelimited, u"1;2;3\n", {u';', false, {}});
  EXPECT_EQ(custom.delimiter, u';');
  EXPECT_EQ(custom.quote, u'"');
  EXPECT_EQ(custom.escape, EscapeMode::Doubled);
  EXPECT_EQ(custom.header, HeaderMode::None);
  EXPECT_TRUE(custom.columnNames.empty());

  // The header flag overrides the look of the line: "1;2;3" becomes three names, although auto
  // mode refuses a line of numbers.
  FormatContext named = makeFormatContext(kFormatDelimited, u"1;2;3\n", {u';', true, {}});
  EXPECT_EQ(contextNames(named), (std::vector<std::u16string>{u"1", u"2", u"3"}));

  // The sample is empty, so the 26 columns come from a built-in layout and not from the text.
  FormatContext pg = makeFormatContext(kFormatPgCsv, u"", {});
  ASSERT_EQ(pg.columnNames.size(), 26u);
  EXPECT_EQ(pg.columnRoles[0], SemanticRole::Timestamp);
  EXPECT_EQ(pg.columnRoles[11], SemanticRole::Severity);
}

TEST(FormatContextTest, W3cNamesFromDirectiveOrDefaultLayout) {
  // Runs of spaces between names count as one separator, so "date  time   s-ip" gives three names
  // without empty ones between them.
  FormatContext directive =
      makeFormatContext(kFormatIis, u"#Software: IIS\n#Fields: date  time   s-ip\n", {});
  EXPECT_EQ(contextNames(directive), (std::vector<std::u16string>{u"date", u"time", u"s-ip"}));
  EXPECT_FALSE(directive.namesAssumed);

  struct Case {
    int with14;
    int with15;
    int other;
    std::size_t names;
  };
  // A default layout needs a clear majority of matching lines. Four of five lines with 14 values
  // give 14 names and four of five with 15 give 15, but two of four give none.
  constexpr Case kCases[] = {{4, 0, 1, 14}, {1, 4, 0, 15}, {2, 0, 2, 0}};
  for (const auto& c : kCases) {
    std::u16string sample = u"#Software: IIS\n";
    for (int i = 0; i < c.with14; ++i) sample += w3cLine(false) + u"\n";
    for (int i = 0; i < c.with15; ++i) sample += w3cLine(true) + u"\n";
    for (int i = 0; i < c.other; ++i) sample += u"something else entirely\n";
    FormatContext context = makeFormatContext(kFormatIis, sample, {});
    EXPECT_EQ(context.columnNames.size(), c.names);
    // namesAssumed marks names taken from a default layout; it stays false when no layout was
    // chosen.
    EXPECT_EQ(context.namesAssumed, c.names != 0);
    if (c.names == 14) {
      EXPECT_EQ(std::count(context.columnNames.begin(), context.columnNames.end(), u"cs(Referer)"), 0);
      EXPECT_EQ(context.columnRoles[10], SemanticRole::Status);
    }
  }
}

TEST(FormatContextTest, SegmentAndFixSeparators) {
  EXPECT_EQ(makeFormatContext(kFormatFix, u"8=FIX.4.2\u00019=12\u000135=D\u0001", {}).fixSeparator, 1);
  EXPECT_EQ(makeFormatContext(kFormatFix, u"8=FIX.4.2|9=12|35=D|", {}).fixSeparator, u'|');
  // A ';' after the version is not taken as the separator, and the context falls back to '^'.
  EXPECT_EQ(makeFormatContext(kFormatFix, u"8=FIX.4.2;35=D", {}).fixSeparator, u'^');

  using Seps = RecordSyntax;
  // Without an MSH segment the defaults hold. With one, the character after MSH is the field
  // separator and the next three follow in order; line breaks before it are skipped.
  EXPECT_EQ(makeFormatContext(kFormatHl7, u"PID|1||x", {}).syntax, (Seps{u'|', u'^', u'~', u'\\', u'\r'}));
  EXPECT_EQ(makeFormatContext(kFormatHl7, u"\r\nMSH#$%&#app", {}).syntax,
            (Seps{u'#', u'$', u'%', u'&', u'\r'}));

  // The padding keeps the ISA segment at its fixed 106 characters, which leaves '>' and '~' as the
  // last two. The third separator, 'U', is the value of the eleventh element.
  std::u16string isa =
      u"ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       "
      u"*210101*1200*U*00401*000000001*0*P*>~";
  EXPECT_EQ(makeFormatContext(kFormatX12, isa, {}).syntax, (Seps{u'*', u'>', u'U', u'?', u'~'}));
  // The segment is too short for the fixed places, so only the character right after "ISA" is read
  // and the other separators are defaults.
  EXPECT_EQ(makeFormatContext(kFormatX12, u"ISA|00|x", {}).syntax, (Seps{u'|', u':', u'^', u'?', u'~'}));

  EXPECT_EQ(makeFormatContext(kFormatEdifact, u"UNA:+.? 'UNB+UNOA", {}).syntax,
            (Seps{u'+', u':', u'^', u'?', u'\''}));
  EXPECT_EQ(makeFormatContext(kFormatEdifact, u"UNA;*.# !UNB*UNOA", {}).syntax,
            (Seps{u'*', u';', u'^', u'#', u'!'}));
  // The closing sixth character is missing, so nothing from this UNA is used: the field separator
  // is the default '+', not '*'.
  FormatContext shortUna = makeFormatContext(kFormatEdifact, u"UNA;*.# ", {});
  EXPECT_EQ(shortUna.syntax.fieldSeparator, u'+');
}

TEST(FormatContextTest, AppLogBracketFieldsAndLooseHeaders) {
  std::u16string sample;
  for (int i = 0; i < 10; ++i) sample += u"[2024-05-01 10:00:00] [INFO] [app.Main] [t-1] [req] started\n";
  sample += u"    at app.Main.run(Main.java:10)\n";
  FormatContext context = makeFormatContext(kFormatAppLog, sample, {});
  // The count is not the number of bracket groups: these headers have five groups and give 2.
  EXPECT_EQ(context.appLogBracketFields, 2);
  EXPECT_FALSE(context.appLogLooseHeader);

  // Three lines open with a time and only the second has a level. One complete head out of three
  // is under half (1 * 2 < 3), so the headers count as loose.
  FormatContext loose = makeFormatContext(kFormatAppLog,
                                          u"2024-05-01 10:00:00 started\n2024-05-01 10:00:01 INFO ok\n"
                                          u"2024-05-01 10:00:02 more\n",
                                          {});
  EXPECT_EQ(loose.appLogBracketFields, 0);
  EXPECT_TRUE(loose.appLogLooseHeader);
}

TEST(FormatContextTest, LooseHeadersCountTheHeadsTheFullAnalysisFindsComplete) {
  // The rule as the full header analysis reads it: fewer than half the lines that open with a time
  // carry a complete head.
  const auto byFullAnalysis = [](std::u16string_view sample) {
    std::size_t headerLike = 0, complete = 0;
    for (std::u16string_view line : splitSampleLines(sample, 200)) {
      // Indented lines continue a record and are no heads. Reading line[0] relies on
      // splitSampleLines giving no empty lines.
      if (isSpaceOrTab(line[0]) || !startsWithTimestamp(line)) continue;
      ++headerLike;
      complete += analyzeLineHeader(line, 0).complete;
    }
    // A single timed line is too little to judge by. The comparison is strict, so two complete
    // heads out of four (2 * 2 < 4 is false) are not loose.
    return headerLike >= 2 && complete * 2 < headerLike;
  };
  const std::u16string_view samples[] = {
      u"2024-05-01 10:00:00 INFO a\n2024-05-01 10:00:01 INFO b\n2024-05-01 10:00:02 c\n2024-05-01 10:00:03 "
      u"d\n",
      u"2024-05-01 10:00:00 INFO a\n2024-05-01 10:00:02 c\n2024-05-01 10:00:03 d\n",
      u"[2024-05-01 10:00:00] [WARN] [x.Y] a\n[2024-05-01 10:00:01] b\n[2024-05-01 10:00:02] c\n",
      u"2024-05-01T10:00:00Z [main] ERROR x.Y - a\n2024-05-01T10:00:01Z [main] b\n\tat x\n",
      u"10:00:00.123 DEBUG a\n10:00:01 b\n10:00:02 c\n",
      u"2024-05-01 10:00:00 error: a\n2024-05-01 10:00:01 Information b\n2024-05-01 10:00:02 notice c\n",
      u"2024-05-01 10:00:00\n2024-05-01 10:00:01 INFO\n2024-05-01 10:00:02 WARN:\n",
  };
  std::size_t loose = 0;
  for (std::u16string_view sample : samples) {
    SCOPED_TRACE(toUtf8(sample));
    const bool expected = byFullAnalysis(sample);
    EXPECT_EQ(makeFormatContext(kFormatAppLog, sample, {}).appLogLooseHeader, expected);
    loose += expected;
  }
  // Both outcomes are among the cases.
  EXPECT_GT(loose, 0u);
  EXPECT_LT(loose, std::size(samples));
}

TEST(FormatContextTest, PatternKindCompilesTheConfiguredPattern) {
  // Pattern and message exclude each other: a pattern that compiles leaves the message empty, and
  // a missing one leaves a null pattern with a message that says why.
  FormatContext context = makeFormatContext(kFormatPattern, u"", {u',', true, u"(?<level>\\w+): (?<msg>.*)"});
  ASSERT_NE(context.pattern, nullptr);
  EXPECT_TRUE(context.patternMessage.empty());

  FormatContext none = makeFormatContext(kFormatPattern, u"", {});
  EXPECT_EQ(none.pattern, nullptr);
  EXPECT_FALSE(none.patternMessage.empty());
}

TEST(FormatContextTest, CustomDelimitedProfileBringsItsSeparatorsAndHeader) {
  FormatDefinition d;
  d.id = u"ops.export";
  d.framing.kind = FramingKind::Delimited;
  d.framing.delimiter = u'|';
  d.framing.header = HeaderMode::FirstLine;
  FormatContext context = makeFormatContext(kFormatCustom, u"", {});
  // The header line is split with the profile's '|', so the delimiter must be in place before the
  // names are read. The role of the second column follows from its name, "host".
  context.attachCustomFormat(checkFormatProfile(d), u"when|host\nx|y\n");
  EXPECT_EQ(context.delimiter, u'|');
  EXPECT_EQ(context.header, HeaderMode::FirstLine);
  EXPECT_EQ(contextNames(context), (std::vector<std::u16string>{u"when", u"host"}));
  EXPECT_EQ(context.columnRoles[1], SemanticRole::Host);
  EXPECT_EQ(formatIdTextOf(context), u"custom:ops.export");
}

}  // namespace
}  // namespace qv
