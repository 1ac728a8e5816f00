/*
 * Checks delimited and W3C lines in detail, then runs sample and stress lines of many formats
 * through FormatContext::parseLine. A context is first prepared from sample text, whose header or
 * #Fields directive supplies the column names, and then parses one line at a time into a
 * ParsedRecord. Successful parses are judged by field names, values, types and roles, failed ones
 * by the text in message.
 */
#include "formats/families/DelimitedFamily.h"

#include "formats/profile/FormatContext.h"
#include "support/records/RecordTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

using test::contextFor;
using test::namesAndValues;
using test::NameValues;

// The header names three columns, so the fourth value is named by its position, 4. Inside quotes a
// comma is text and a doubled quote stands for one.
TEST(FamilyParsersTest, DelimitedColumnsBecomeNamedFields) {
  FormatContext csv = contextFor(kFormatCsv, u"time,level,message\n");
  ParsedRecord record;
  std::u16string line = u"2024-01-02 10:00:00,WARN,\"disk \"\"sda\"\" full, 91%\",extra\r\n";
  ASSERT_TRUE(parseDelimitedLine(csv, line, record));
  EXPECT_EQ(namesAndValues(record), (NameValues{{u"time", u"2024-01-02 10:00:00"},
                                                {u"level", u"WARN"},
                                                {u"message", u"disk \"sda\" full, 91%"},
                                                {u"4", u"extra"}}));
  // The value is unescaped, but valueBegin is an offset into the raw line, so the length of the
  // value cannot be used to work out the range.
  const RecordField& message = record.fields[2];
  EXPECT_EQ(message.role, SemanticRole::Message);
  EXPECT_EQ(line.substr(message.valueBegin, 1), u"\"");  // a quoted column's range includes its quotes
  EXPECT_EQ(record.fields[1].role, SemanticRole::Severity);

  ParsedRecord numbers;
  // Without a header, names are column numbers counted from 1. In TSV a leading quote is ordinary
  // text, and a lone dash stays a string, unlike in W3C lines, where it is null.
  parseDelimitedLine(contextFor(kFormatTsv), u"1.5\t-\t\"q", numbers);
  EXPECT_EQ(namesAndValues(numbers), (NameValues{{u"1", u"1.5"}, {u"2", u"-"}, {u"3", u"\"q"}}));
  EXPECT_EQ(numbers.fields[0].number, 1.5);
  EXPECT_EQ(numbers.fields[1].type, ValueType::String);
}

TEST(FamilyParsersTest, ColumnSelectionSkipsColumns) {
  FormatContext csv = contextFor(kFormatCsv, u"a,b,c,d\n");
  ColumnSelection selection;
  selection.off = false;
  selection.madeForColumns = 4;
  selection.neededColumns = 2;
  // Columns are counted from 0 here, so 1 selects b. Skipped columns leave no placeholder: b
  // becomes the first field of the record.
  selection.want(1);
  ParsedRecord record;
  ASSERT_TRUE(parseDelimitedLine(csv, u"1,2,3,4", record, &selection));
  EXPECT_EQ(namesAndValues(record), (NameValues{{u"b", u"2"}}));

  selection.madeForColumns = 3;  // made for another header: not used
  ParsedRecord all;
  parseDelimitedLine(csv, u"1,2,3,4", all, &selection);
  EXPECT_EQ(all.fields.size(), 4u);
}

TEST(FamilyParsersTest, W3cLines) {
  FormatContext iis =
      contextFor(kFormatIis, u"#Software: IIS\n#Fields: date time cs-method sc-status time-taken\n");
  ParsedRecord directive;
  ASSERT_TRUE(iis.parseLine(u"#Software: Microsoft IIS", directive));
  ASSERT_EQ(directive.fields.size(), 1u);
  EXPECT_EQ(directive.fields[0].name, u"Software");
  EXPECT_EQ(directive.fields[0].value, u"Microsoft IIS");
  EXPECT_EQ(directive.fields[0].note, u"W3C directive");

  ParsedRecord record;
  ASSERT_TRUE(iis.parseLine(u"2024-05-01 10:00:00 GET - 15", record));
  // The date and time columns are joined into an extra field placed first. Its range covers both:
  // 10 units of date, a space and 8 of time end at offset 19. The date field remains but has no
  // role, so the record has one timestamp.
  EXPECT_EQ(record.fields[0].name, u"timestamp");
  EXPECT_EQ(record.fields[0].value, u"2024-05-01 10:00:00");
  EXPECT_EQ(record.fields[0].type, ValueType::Time);
  EXPECT_EQ(record.fields[0].note, u"UTC");
  EXPECT_EQ(record.fields[0].valueEnd, 19u);
  EXPECT_EQ(record.fieldByName(u"date")->role, SemanticRole::None);
  EXPECT_EQ(record.fieldByName(u"sc-status")->type, ValueType::Null);
  EXPECT_EQ(record.fieldByRole(SemanticRole::Duration)->number, 15);

  ParsedRecord noTime;
  // With a dash for the time there is nothing to join, so no timestamp field is added and date
  // comes first.
  ASSERT_TRUE(iis.parseLine(u"2024-05-01 - GET 200 15", noTime));
  EXPECT_EQ(noTime.fields[0].name, u"date");
  EXPECT_EQ(noTime.fieldByRole(SemanticRole::Timestamp), nullptr);

  ParsedRecord mismatch;
  // A wrong number of values fails the line, yet the values are kept, and the one beyond the named
  // columns is called 6 after its position.
  EXPECT_FALSE(iis.parseLine(u"2024-05-01 10:00:00 GET 200 15 x", mismatch));
  EXPECT_EQ(mismatch.message, u"6 values, but the #Fields directive names 5 fields");
  EXPECT_EQ(mismatch.fields.size(), 6u);
  EXPECT_EQ(mismatch.fields[5].name, u"6");
}

// One sample line per family, read through the dispatch: the fields that give the record its time,
// severity and message.
TEST(FamilyParsersTest, SampleLineOfEachFamily) {
  struct Case {
    FormatKind kind;
    std::u16string_view sample;  // also prepares the context
    std::u16string_view time;    // value of the timestamp-role field
    int severity;                // -1: no severity role
    std::u16string_view message;
  };
  // The syslog numbers in angle brackets hold facility times 8 plus severity: 11 is 1 * 8 + 3,
  // giving 3, and 14 is 1 * 8 + 6, giving 6. The CEF row expects no time, since its rt value does
  // not get the timestamp role.
  const Case kCases[] = {
      {kFormatCsv, u"ts,level,msg\n2024-01-02T10:00:00Z,error,boom", u"2024-01-02T10:00:00Z", 3, u"boom"},
      {kFormatLogfmt, u"time=2024-01-02T10:00:00Z level=warn msg=\"low disk\"", u"2024-01-02T10:00:00Z", 4,
       u"low disk"},
      {kFormatSyslog3164, u"<11>Jan  2 10:00:00 web nginx[12]: upstream gone", u"Jan  2 10:00:00", 3,
       u"upstream gone"},
      {kFormatSyslog5424, u"<14>1 2024-01-02T10:00:00.5+01:00 h app 1 - - started",
       u"2024-01-02T10:00:00.5+01:00", 6, u"started"},
      {kFormatApacheCombined,
       u"1.2.3.4 - - [02/Jan/2024:10:00:00 +0000] \"GET / HTTP/1.1\" 500 1 \"-\" \"ua\"",
       u"02/Jan/2024:10:00:00 +0000", -1, u""},
      {kFormatMySqlGeneral, u"2024-01-02T10:00:00.000000Z\t    7 Query\tSELECT 1",
       u"2024-01-02T10:00:00.000000Z", -1, u"SELECT 1"},
      {kFormatCef, u"CEF:0|V|P|1|42|Login failed|9|rt=1704189600000 src=1.2.3.4", u"", -1, u"Login failed"},
      {kFormatFix, u"8=FIX.4.2|9=5|35=0|52=20240102-10:00:00.000|58=hb|10=000", u"20240102-10:00:00.000", -1,
       u"hb"},
      {kFormatHl7, u"MSH|^~\\&|A|B|C|D|20240102100000||ADT^A01|1|P|2.5", u"20240102100000", -1, u"ADT^A01"},
  };
  for (const auto& c : kCases) {
    auto lines = c.sample;
    // Only the text after the last line break is parsed. For CSV that skips the header, which the
    // context has already seen in the full sample; a sample without a break is used whole.
    std::size_t lastBreak = lines.rfind(u'\n');
    std::u16string_view line = lastBreak == lines.npos ? lines : lines.substr(lastBreak + 1);
    FormatContext context = contextFor(c.kind, c.sample);
    ParsedRecord record;
    EXPECT_TRUE(context.parseLine(line, record)) << toUtf8(line) << " " << toUtf8(record.message);
    EXPECT_TRUE(record.parsed);
    const RecordField* time = record.fieldByRole(SemanticRole::Timestamp);
    // A missing field and an empty value both compare as empty text here.
    EXPECT_EQ(time ? time->value : u"", c.time) << toUtf8(line);
    const RecordField* severity = record.fieldByRole(SemanticRole::Severity);
    // The level comes from the stored number if there is one, otherwise from the word, so error
    // gives 3. An unknown word becomes -2, which matches no row, not even those expecting -1 for
    // no severity.
    int level = -1;
    if (severity && severity->hasNumber) level = static_cast<int>(severity->number);
    if (severity && !severity->hasNumber)
      level = static_cast<int>(severityFromWord(severity->value).value_or(-2));
    EXPECT_EQ(level, c.severity) << toUtf8(line);
    const RecordField* message = record.fieldByRole(SemanticRole::Message);
    EXPECT_EQ(message ? message->value : u"", c.message) << toUtf8(line);
  }
}

TEST(FamilyParsersTest, LineReadersSayWhenTheLineDoesNotMatch) {
  // These contexts get no sample text, so the refusal rests on the format alone.
  for (FormatKind kind : {kFormatSyslog3164, kFormatSyslog5424, kFormatApacheCommon, kFormatMySqlGeneral}) {
    ParsedRecord record;
    EXPECT_FALSE(contextFor(kind).parseLine(u"short", record)) << kind;
    EXPECT_FALSE(record.parsed);
    EXPECT_EQ(record.message, u"Line does not match the format");
  }
}

// Lines built to be slow or to break bounds: every family must finish them with an answer.
TEST(FamilyParsersTest, HostileLinesFinish) {
  // A million units: a family that went quadratic on one of these would never finish.
  const std::size_t kBig = 1'000'000;
  const std::u16string kLines[] = {
      std::u16string(kBig, u'"'),  std::u16string(kBig, u'{'), std::u16string(kBig, u'='),
      std::u16string(kBig, u'|'),  std::u16string(kBig, u' '), std::u16string(kBig, u'\\'),
      std::u16string(kBig, u'\t'), std::u16string(kBig, u'['), std::u16string(kBig, u'<'),
  };
  const FormatKind kKinds[] = {
      kFormatCsv,          kFormatTsv,    kFormatIis,        kFormatLogfmt,     kFormatIni,
      kFormatProperties,   kFormatEnv,    kFormatSyslog3164, kFormatSyslog5424, kFormatApacheCombined,
      kFormatMySqlGeneral, kFormatCef,    kFormatLeef,       kFormatFix,        kFormatHl7,
      kFormatX12,          kFormatEdifact};
  // One record serves all calls, so fields left over from an earlier line would count against the
  // limit of the next.
  ParsedRecord record;
  for (FormatKind kind : kKinds) {
    FormatContext context = contextFor(kind);
    for (const auto& line : kLines) {
      // The result is ignored because some of these lines may be valid in some formats; what
      // counts is that the call returns.
      context.parseLine(line, record);
      // A line of n separators can split into n + 1 values, so the line length alone would be too
      // tight a limit.
      EXPECT_LE(record.fields.size(), line.size() + 8) << kind;
    }
  }
}

}  // namespace
}  // namespace qv
