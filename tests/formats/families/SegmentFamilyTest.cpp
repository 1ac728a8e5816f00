/*
 * Checks how HL7, EDIFACT and X12 messages are cut into segments, elements and components, which
 * all land in one flat list of fields. The separators come from a format context, which is made
 * either from the kind alone or from a header line as well. The tests compare names and values
 * first, then depths, types and roles, and last the blank input and the limit on fields.
 */
#include "formats/families/SegmentFamily.h"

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

// Names count positions, and empty elements are skipped without shifting the count:
// "PID|1||12345^^^HOSP" gives PID-1 and PID-3 but no PID-2. An element with components appears
// whole first, then by its components that aren't empty, here PID-3.1 and PID-3.4. In MSH the
// separator itself is MSH-1, so the first value after the service characters is MSH-3. In EDIFACT
// a "?" keeps the next quote from ending the segment, and it stays in the value: "It?'s".
TEST(SegmentMessageTest, CutsSegmentsFieldsAndComponents) {
  struct Case {
    FormatKind kind;
    std::u16string line;
    NameValues fields;
  };
  const Case kCases[] = {
      {kFormatHl7,
       u"MSH|^~\\&|APP|FAC",
       {{u"MSH", u"MSH"}, {u"MSH-1", u"|"}, {u"MSH-2", u"^~\\&"}, {u"MSH-3", u"APP"}, {u"MSH-4", u"FAC"}}},
      {kFormatHl7,
       u"PID|1||12345^^^HOSP",
       {{u"PID", u"PID"},
        {u"PID-1", u"1"},
        {u"PID-3", u"12345^^^HOSP"},
        {u"PID-3.1", u"12345"},
        {u"PID-3.4", u"HOSP"}}},
      {kFormatEdifact,
       u"NAD+BY+123::9'",
       {{u"NAD", u"NAD"},
        {u"NAD01", u"BY"},
        {u"NAD02", u"123::9"},
        {u"NAD02-1", u"123"},
        {u"NAD02-3", u"9"}}},
      {kFormatEdifact,
       u"FTX+AAA+It?'s'UNT+2",
       {{u"FTX", u"FTX"}, {u"FTX01", u"AAA"}, {u"FTX02", u"It?'s"}, {u"UNT", u"UNT"}, {u"UNT01", u"2"}}},
      {kFormatEdifact,
       u"IMD+F+?:a:b'",
       {{u"IMD", u"IMD"},
        {u"IMD01", u"F"},
        {u"IMD02", u"?:a:b"},
        {u"IMD02-1", u"?"},
        {u"IMD02-2", u"a"},
        {u"IMD02-3", u"b"}}},
      {kFormatEdifact,
       u"UNA:+.? 'UNB+X",
       // The service string advice ends after its eighth character, whatever its terminator is, and its
       // service characters are one value: they are the separators, not cut by them.
       {{u"UNA", u"UNA"}, {u"UNA01", u":+.? "}, {u"UNB", u"UNB"}, {u"UNB01", u"X"}}},
      {kFormatEdifact, u"UNA:+", {{u"UNA", u"UNA"}, {u"UNA01", u":"}}},
      {kFormatX12,
       u"NM1*85*2*NAME~N3*MAIN ST~",
       {{u"NM1", u"NM1"},
        {u"NM101", u"85"},
        {u"NM102", u"2"},
        {u"NM103", u"NAME"},
        {u"N3", u"N3"},
        {u"N301", u"MAIN ST"}}},
      {kFormatHl7,
       u"MSH|^~\\&\rPID|1\r\n",
       {{u"MSH", u"MSH"}, {u"MSH-1", u"|"}, {u"MSH-2", u"^~\\&"}, {u"PID", u"PID"}, {u"PID-1", u"1"}}},
  };
  for (const auto& c : kCases) {
    ParsedRecord record;
    EXPECT_TRUE(parseSegmentMessage(contextFor(c.kind), c.line, record)) << toUtf8(c.line);
    EXPECT_TRUE(record.parsed);
    // The comparison covers the order too, so a segment's id must come before its elements, and an
    // element before its components.
    EXPECT_EQ(namesAndValues(record), c.fields) << toUtf8(c.line);
  }
}

TEST(SegmentMessageTest, DepthsKindsAndHeaderRoles) {
  ParsedRecord record;
  // Counting from MSH-1, the separator, puts the date at MSH-7, the empty element at MSH-8,
  // "ADT^A01" at MSH-9 and "2.5" at MSH-12.
  std::u16string line = u"MSH|^~\\&|A|B|C|D|20240102103000||ADT^A01|MSG00001|P|2.5";
  parseSegmentMessage(contextFor(kFormatHl7), line, record);
  const RecordField* id = record.fieldByName(u"MSH");
  EXPECT_EQ(id->type, ValueType::Object);
  EXPECT_EQ(id->depth, 0);
  // The key range points into the line itself, at the three letters of the segment id.
  EXPECT_EQ(line.substr(id->keyBegin, id->keyEnd - id->keyBegin), u"MSH");
  EXPECT_EQ(record.fieldByName(u"MSH-7")->role, SemanticRole::Timestamp);
  EXPECT_EQ(record.fieldByName(u"MSH-9")->role, SemanticRole::Message);
  EXPECT_EQ(record.fieldByName(u"MSH-10")->role, SemanticRole::Correlation);
  EXPECT_EQ(record.fieldByName(u"MSH-9.2")->depth, 2);
  EXPECT_EQ(record.fieldByName(u"MSH-12")->type, ValueType::Number);

  // PID and MSG are segment names that read like role words; the ids carry no role.
  const std::pair<FormatKind, std::u16string> kRoleWordIds[] = {{kFormatHl7, u"PID|1||7"},
                                                                {kFormatX12, u"MSG*hello~"}};
  for (const auto& [kind, text] : kRoleWordIds) {
    ParsedRecord segment;
    parseSegmentMessage(contextFor(kind), text, segment);
    // Field 0 is the segment id. The next two checks make sure that no other field of the segment
    // took the role either.
    EXPECT_EQ(segment.fields.at(0).role, SemanticRole::None) << toUtf8(text);
    EXPECT_EQ(segment.fieldByRole(SemanticRole::Process), nullptr) << toUtf8(text);
    EXPECT_EQ(segment.fieldByRole(SemanticRole::Message), nullptr) << toUtf8(text);
  }
}

TEST(SegmentMessageTest, HeaderLineSetsSeparators) {
  std::u16string isa =
      u"ISA|00|          |00|          |ZZ|SENDER         |ZZ|RECEIVER       "
      u"|240102|1030|U|00401|000000001|0|P|>~";
  // The context takes its separators from the ISA line: "|" between elements, ">" between
  // components and "~" at the end of a segment. The X12 contexts made without such a line cut at
  // "*" instead.
  FormatContext context = contextFor(kFormatX12, isa);
  ParsedRecord record;
  const std::u16string line = isa + u"NM1|85|A>B~";
  parseSegmentMessage(context, line, record);
  // The last ISA element holds the component separator, so it must be kept as a value and not cut
  // by itself.
  EXPECT_EQ(record.fieldByName(u"ISA16")->value, u">");
  EXPECT_EQ(record.fieldByName(u"NM102-2")->value, u"B");
}

TEST(SegmentMessageTest, BlankLinesAndFieldLimit) {
  ParsedRecord record;
  EXPECT_FALSE(parseSegmentMessage(contextFor(kFormatEdifact), u" \r\n ", record));
  EXPECT_TRUE(record.fields.empty());

  // Each segment gives 3 fields; the limit is checked between segments only.
  std::u16string line;
  for (int i = 0; i < 8000; ++i) line += u"AB*1*2~";
  ParsedRecord big;
  EXPECT_TRUE(parseSegmentMessage(contextFor(kFormatX12), line, big));
  // All 8,000 segments would give 24,000 fields. After 6,666 of them there are 19,998, still below
  // the limit, so one more segment goes in whole and makes 20,001; the next check stops the parse,
  // which still reports success.
  EXPECT_EQ(big.fields.size(), 20001u);
}

}  // namespace
}  // namespace qv
