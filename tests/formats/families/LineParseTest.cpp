/*
 * Exercises FormatContext::parseLine, the common entry point that passes a line to the parser of
 * the context's kind. The tests build contexts with makeFormatContext, often reuse one
 * ParsedRecord for many lines, and check that each call resets it and sets its kind. User
 * patterns, custom profiles, column selection and the shared context for plain text have tests of
 * their own. The last test sends very long lines through each built-in kind.
 */
#include "formats/families/LineParse.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/regex/Regex.h"
#include "core/text/utf/Utf.h"
#include "formats/profile/ColumnSelection.h"
#include "formats/profile/CompiledFormat.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"
#include "formats/regex/CustomPattern.h"

namespace qv {
namespace {

constexpr std::u16string_view kNoMatch = u"Line does not match the format";

// Makes a context for a user-written pattern. A pattern that does not compile still gives a
// context, but its pattern pointer is null.
FormatContext patternContext(std::u16string pattern) {
  return makeFormatContext(kFormatPattern, {}, FormatContextOptions{u',', true, std::move(pattern)});
}

// A missing field gives a marker text, so it cannot be mistaken for a field whose value is empty.
std::u16string lineValueOf(const ParsedRecord& record, std::u16string_view name) {
  const RecordField* field = record.fieldByName(name);
  return field ? std::u16string(field->value) : u"<none>";
}

TEST(LineParseTest, KindsWithoutParserGiveFalseWithoutMessage) {
  for (FormatKind kind : {kFormatText, kFormatXml, kFormatHtml, kFormatYaml}) {
    FormatContext context = makeFormatContext(kind, {}, {});
    ParsedRecord record;
    // Old text is put in first to show that parseLine clears the message even when the kind has no
    // parser to write one.
    record.message = u"left over";
    EXPECT_FALSE(context.parseLine(u"<a>key: value</a> {\"k\":1}", record)) << kind;
    EXPECT_EQ(record.kind, kind);
    EXPECT_FALSE(record.parsed);
    EXPECT_TRUE(record.fields.empty());
    EXPECT_TRUE(record.message.empty());
  }
}

TEST(LineParseTest, ReusedRecordKeepsNothingOfTheLastLine) {
  FormatContext context = makeFormatContext(kFormatLogfmt, {}, {});
  ParsedRecord record;
  ASSERT_TRUE(context.parseLine(u"level=info msg=started port=80", record));
  EXPECT_EQ(record.fields.size(), 3u);
  FormatContext syslog = makeFormatContext(kFormatSyslog5424, {}, {});
  // The failed syslog line must remove the three logfmt fields and set its own kind and message.
  // The successful one after it must clear that message again.
  EXPECT_FALSE(syslog.parseLine(u"no priority here", record));
  EXPECT_EQ(record.kind, kFormatSyslog5424);
  EXPECT_TRUE(record.fields.empty());
  EXPECT_EQ(record.message, kNoMatch);
  EXPECT_TRUE(syslog.parseLine(u"<34>1 2024-03-11T08:00:00Z web app 12 ID7 - started", record));
  EXPECT_TRUE(record.message.empty());
  EXPECT_EQ(lineValueOf(record, u"message"), u"started");
}

TEST(LineParseTest, CustomPatternNamesFieldsByItsGroups) {
  FormatContext context = patternContext(u"(?<level>[A-Z]+) (?<msg>.*)");
  ASSERT_TRUE(context.pattern) << toUtf8(context.patternMessage);
  ParsedRecord record;
  ASSERT_TRUE(context.parseLine(u"INFO started", record));
  ASSERT_EQ(record.fields.size(), 2u);
  EXPECT_EQ(record.fields[0].name, u"level");
  EXPECT_EQ(record.fields[0].value, u"INFO");
  EXPECT_EQ(record.fields[0].role, SemanticRole::Severity);
  EXPECT_EQ(record.fields[1].name, u"msg");
  EXPECT_EQ(record.fields[1].value, u"started");
  EXPECT_EQ(record.fields[1].role, SemanticRole::Message);
  // INFO and the space take 0 to 4, so the value starts at 5.
  EXPECT_EQ(record.fields[1].valueBegin, 5u);
  // The name comes from the pattern and not from the line, so there is no key range.
  EXPECT_EQ(record.fields[1].keyEnd, 0u);

  EXPECT_FALSE(context.parseLine(u"12345", record));
  EXPECT_EQ(record.message, kNoMatch);
  EXPECT_TRUE(record.fields.empty());
}

TEST(LineParseTest, CustomPatternSearchesAndSkipsUnnamedOrAbsentGroups) {
  FormatContext context = patternContext(u"id=(\\d+)(?<user> user=\\w+)?(?<tail>;.*)?");
  ParsedRecord record;
  // The first match anywhere in the line counts; a group that took no part gives no field.
  ASSERT_TRUE(context.parseLine(u"prefix id=7;rest id=8 user=bob", record));
  ASSERT_EQ(record.fields.size(), 1u);
  EXPECT_EQ(record.fields[0].name, u"tail");
  EXPECT_EQ(record.fields[0].value, u";rest id=8 user=bob");
  // A match without any named group is still a record.
  EXPECT_TRUE(context.parseLine(u"id=9", record));
  EXPECT_TRUE(record.fields.empty());
}

TEST(LineParseTest, CustomPatternAbsentOrTooComplex) {
  // An empty pattern and a broken one behave alike: no line matches, not even the empty one.
  for (std::u16string pattern : {std::u16string(), std::u16string(u"(?<broken")}) {
    FormatContext context = patternContext(pattern);
    EXPECT_FALSE(context.pattern);
    ParsedRecord record;
    for (std::u16string_view line : {u"INFO started", u""}) {
      EXPECT_FALSE(context.parseLine(line, record));
      EXPECT_EQ(record.message, kNoMatch);
    }
  }
  FormatContext hostile = patternContext(u"^(?<x>(a+)+)$");
  ASSERT_TRUE(hostile.pattern);
  ParsedRecord record;
  // Forty letters can be divided among the nested repeats in 2^39 ways, and the final exclamation
  // mark makes each of them fail. The matcher has to give up and say so, which is a different
  // outcome from not matching.
  EXPECT_FALSE(hostile.parseLine(std::u16string(40, u'a') + u"!", record));
  EXPECT_EQ(record.message, u"Pattern too complex for this line");
  // The matcher stays usable after giving up.
  EXPECT_TRUE(hostile.parseLine(u"aaa", record));
  EXPECT_EQ(lineValueOf(record, u"x"), u"aaa");

  // An engine failure that is no limit (a recursion that could loop forever; the pattern dialect cannot
  // write one, so the code is compiled directly) is reported the same way.
  auto looping = std::make_shared<CompiledPattern>();
  auto code = compileRegex(u"(?<x>a|(?1)b)", true);
  ASSERT_TRUE(code);
  looping->regex = std::move(*code);
  // Names are indexed by group number. Group 0 is the whole match and has no name, so x is at
  // index 1.
  looping->groupNames = {u"", u"x"};
  FormatContext loopingContext = patternContext({});
  loopingContext.pattern = looping;
  EXPECT_FALSE(loopingContext.parseLine(u"xy", record));
  EXPECT_EQ(record.message, u"Pattern too complex for this line");
}

TEST(LineParseTest, LineEndsAreNotPartOfTheRecord) {
  struct Case {
    FormatKind kind;
    std::u16string_view line;
    std::u16string_view field;
  };
  // The field named in each case is the last one of its line, where a line end would show up if it
  // were kept.
  const Case cases[] = {
      {kFormatSyslog3164, u"Mar 11 08:00:00 web-03 sshd[2212]: Accepted key", u"message"},
      {kFormatSyslog5424, u"<34>1 2024-03-11T08:00:00Z web app 12 ID7 - started", u"message"},
      {kFormatApacheCommon, u"10.0.0.1 - - [11/Mar/2024:08:00:00 +0000] \"GET / HTTP/1.1\" 200 512",
       u"bytes"},
      {kFormatMySqlGeneral, u"2024-03-11T08:00:00Z\t   12 Query\tSELECT 1", u"argument"},
      {kFormatPattern, u"INFO started", u"msg"},
  };
  for (const Case& c : cases) {
    FormatContext context = c.kind == kFormatPattern ? patternContext(u"(?<level>[A-Z]+) (?<msg>.*)")
                                                     : makeFormatContext(c.kind, {}, {});
    // The line without any line end sets the expected value and field count for the variants
    // below.
    ParsedRecord bare;
    ASSERT_TRUE(context.parseLine(c.line, bare)) << c.kind;
    // Several line-end characters in a row are dropped together, and a lone carriage return counts
    // as well.
    for (std::u16string_view end : {u"\r\n", u"\n\r\r", u"\r"}) {
      std::u16string line = std::u16string(c.line) + std::u16string(end);
      ParsedRecord record;
      ASSERT_TRUE(context.parseLine(line, record)) << c.kind;
      EXPECT_EQ(lineValueOf(record, c.field), lineValueOf(bare, c.field)) << c.kind;
      EXPECT_EQ(record.fields.size(), bare.fields.size()) << c.kind;
    }
  }
}

TEST(LineParseTest, CustomKindWithoutProfileNeverParses) {
  FormatContext context = makeFormatContext(kFormatCustom, {}, {});
  ParsedRecord record;
  for (std::u16string_view text : {u"2024-03-11 INFO x", u"{\"a\":1}", u""}) {
    // With no profile attached there is nothing to parse by, so even a valid JSON line gives no
    // record.
    EXPECT_FALSE(context.parseLine(text, record));
    EXPECT_TRUE(record.fields.empty());
  }
}

TEST(LineParseTest, CustomProfileReadsTheRecordAndGivesUpOnHostilePatterns) {
  FormatDefinition definition;
  definition.id = u"test.lines";
  definition.envelope = u"^(?<time>\\S+) (?<level>\\S+) (?<msg>(a+)+)$";
  for (std::u16string id : {u"time", u"level", u"msg"}) {
    FieldDefinition field;
    field.id = id;
    // The group name ties a field to the envelope group that supplies its value. Here the ids and
    // the group names are the same.
    field.groupName = id;
    definition.fields.push_back(field);
  }
  // Index 1 is level, because the fields were added in the order of the loop above.
  definition.fields[1].role = SemanticRole::Severity;
  definition.renumberPaths();
  FormatContext context = makeFormatContext(kFormatCustom, {}, {});
  // The definition is complete, with its paths renumbered, before it is moved into the check, and
  // the checked result is then attached to the context. The definition must not be used after the
  // move.
  context.attachCustomFormat(checkFormatProfile(std::move(definition)), {});

  ParsedRecord record;
  ASSERT_TRUE(context.parseLine(u"2024-03-11T08:00:00Z WARN aaa", record)) << toUtf8(record.message);
  EXPECT_EQ(record.kind, kFormatCustom);
  EXPECT_EQ(lineValueOf(record, u"level"), u"WARN");
  EXPECT_EQ(record.fieldByRole(SemanticRole::Severity)->value, u"WARN");

  // The time and level match, but the repeated group cannot reach the end of the line because of
  // the exclamation mark. The record is refused with a message that differs from the one for user
  // patterns.
  EXPECT_FALSE(context.parseLine(u"2024-03-11T08:00:00Z WARN " + std::u16string(5'000, u'a') + u"!", record));
  EXPECT_FALSE(record.parsed);
  EXPECT_EQ(record.message, u"The pattern exceeded the regex engine's limits on this record");
}

TEST(LineParseTest, ColumnSelectionAppliesOnlyWhenMadeForTheseColumns) {
  // The sample text is a header line, and the column names are taken from it.
  FormatContext context = makeFormatContext(kFormatCsv, u"time,level,message\n", {});
  ASSERT_EQ(context.columnNames.size(), 3u);
  ColumnSelection selection;
  selection.off = false;
  // The selection applies only if this equals the number of columns in the context.
  selection.madeForColumns = 3;
  // Columns count from zero, so this asks for level alone.
  selection.want(1);
  constexpr std::u16string_view line = u"2024-03-11T08:00:00Z,ERROR,disk full";
  ParsedRecord record;
  ASSERT_TRUE(context.parseLineSelected(line, record, selection));
  ASSERT_EQ(record.fields.size(), 1u);
  EXPECT_EQ(record.fields[0].name, u"level");
  EXPECT_EQ(record.kind, kFormatCsv);

  // Neither an unset selection nor one made for four columns may hide anything, so all three
  // fields come back. The loop variable is a copy, which leaves the selection above unchanged.
  for (ColumnSelection unused : {ColumnSelection{}, selection}) {
    if (!unused.off) unused.madeForColumns = 4;  // made for another header
    ASSERT_TRUE(context.parseLineSelected(line, record, unused));
    EXPECT_EQ(record.fields.size(), 3u);
  }
}

TEST(LineParseTest, SharedContextStandsInForPlainText) {
  FormatContext plain = makeFormatContext(kFormatText, {}, {});
  FormatContext other = makeFormatContext(kFormatText, u"some text", {});
  const FormatContext& shared = sharedFormatContext(plain);
  // Two separate plain-text contexts lead to the same object, whatever sample they were made from.
  EXPECT_EQ(&shared, &sharedFormatContext(other));
  EXPECT_EQ(shared.kind, kFormatJsonl);
  FormatContext csv = makeFormatContext(kFormatCsv, {}, {});
  // A context of another kind is returned as it is, so the reference lives only as long as the
  // context passed in.
  EXPECT_EQ(&sharedFormatContext(csv), &csv);

  ParsedRecord record;
  ASSERT_TRUE(shared.parseLine(u"{\"level\":\"error\",\"msg\":\"disk full\"}", record));
  EXPECT_EQ(record.fieldByRole(SemanticRole::Severity)->value, u"error");
}

// Kinds whose parsers say why a text is no record.
bool explainsFailures(FormatKind kind) {
  // The two ranges depend on the numeric order of the kinds. A kind added between their ends is
  // included automatically and must then give a message for each line it refuses.
  return (kind >= kFormatSyslog3164 && kind <= kFormatMySqlGeneral) || kind == kFormatJson ||
         (kind >= kFormatDocker && kind <= kFormatLeef) || kind == kFormatJsonl || kind == kFormatIis;
}

// Hostile lines through the entry point for every kind: each finishes, says whether it parsed, and
// leaves no field outside the line.
TEST(LineParseTest, HostileLinesFinishWithAClearOutcome) {
  // The last line is balanced but nested 524,288 deep; the others repeat one character for one or
  // ten million units.
  const std::u16string lines[] = {
      std::u16string(10 * 1024 * 1024, u'x'),
      std::u16string(1024 * 1024, u'"'),
      std::u16string(1024 * 1024, u'{'),
      std::u16string(1024 * 1024, u'}'),
      std::u16string(512 * 1024, u'[') + std::u16string(512 * 1024, u']'),
  };
  // One record serves all kinds and lines, so anything left over from an earlier call would show
  // up in the checks.
  ParsedRecord record;
  for (FormatKind kind = 0; kind < kBuiltinFormatCount; ++kind) {
    FormatContext context =
        kind == kFormatPattern ? patternContext(u"(?<a>.*)(?<b>.*)x$") : makeFormatContext(kind, {}, {});
    for (const std::u16string& line : lines) {
      bool parsed = context.parseLine(line, record);
      EXPECT_EQ(parsed, record.parsed) << kind;
      EXPECT_EQ(record.kind, kind);
      if (!parsed && explainsFailures(kind)) {
        EXPECT_FALSE(record.message.empty()) << kind;
      }
      for (const RecordField& field : record.fields) {
        // Ranges are half open, so an end equal to the line's length is allowed. ASSERT ends the
        // test at the first bad range instead of reporting one for every field of a long line.
        ASSERT_LE(field.valueBegin, field.valueEnd) << kind;
        ASSERT_LE(field.valueEnd, line.size()) << kind;
        ASSERT_LE(field.keyEnd, line.size()) << kind;
      }
    }
  }
  // A JSON line nested past the depth limit is refused with a message, not read recursively.
  FormatContext json = makeFormatContext(kFormatJsonl, {}, {});
  EXPECT_FALSE(json.parseLine(std::u16string(100'000, u'[') + std::u16string(100'000, u']'), record));
  EXPECT_FALSE(record.message.empty());
}

}  // namespace
}  // namespace qv
