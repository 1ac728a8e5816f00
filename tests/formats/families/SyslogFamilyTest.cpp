/*
 * Checks the two syslog parsers, one for the older BSD lines and one for the versioned header with
 * structured data. Both split the leading priority number into a facility and a severity, then cut
 * the header from left to right and leave the rest as the message. The BSD parser insists on its
 * time stamp, while the other accepts "-" for absent header values and a header that breaks off
 * early.
 */
#include "formats/families/SyslogFamily.h"

#include "support/records/RecordTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

using test::namesAndValues;
using test::NameValues;

TEST(SyslogFamilyTest, BsdSyslog) {
  ParsedRecord record;
  // The priority is facility times 8 plus severity: 34 = 4 * 8 + 2, which gives auth and crit.
  ASSERT_TRUE(parseRfc3164Fields(u"<34>Oct 11 22:14:15 mymachine su[231]: 'su root' failed", record));
  EXPECT_EQ(namesAndValues(record), (NameValues{{u"priority", u"34"},
                                                {u"facility", u"auth"},
                                                {u"severity", u"crit"},
                                                {u"timestamp", u"Oct 11 22:14:15"},
                                                {u"host", u"mymachine"},
                                                {u"app", u"su"},
                                                {u"pid", u"231"},
                                                {u"message", u"'su root' failed"}}));
  const RecordField* severity = record.fieldByRole(SemanticRole::Severity);
  EXPECT_EQ(severity->number, 2);
  EXPECT_EQ(severity->valueBegin, 1u);  // the range is the priority's digits
  EXPECT_EQ(severity->valueEnd, 3u);

  struct Case {
    std::u16string line;
    std::u16string_view facility;  // empty: no priority fields
    std::u16string message;
  };
  // Priority 200 gives facility 25, past the last named one, 23, so it shows as "?". A tag of 63
  // characters is still an app name; at 64 the text stays in the message, tag and colon included.
  // A line that ends after the host still gets a message field, which is empty.
  const Case kCases[] = {
      {u"<200>Oct 11 22:14:15 h app: hi", u"?", u"hi"},
      {u"Oct 11 22:14:15 h " + std::u16string(64, u'x') + u": late", u"",
       std::u16string(64, u'x') + u": late"},
      {u"Oct 11 22:14:15 h " + std::u16string(63, u'x') + u": near", u"", u"near"},
      {u"Oct 11 22:14:15 h", u"", u""},
  };
  for (const auto& c : kCases) {
    ParsedRecord r;
    EXPECT_TRUE(parseRfc3164Fields(c.line, r)) << toUtf8(c.line);
    const RecordField* facility = r.fieldByName(u"facility");
    EXPECT_EQ(facility ? facility->value : u"", c.facility) << toUtf8(c.line);
    EXPECT_EQ(r.fieldByName(u"message")->value, c.message) << toUtf8(c.line);
  }
  // No BSD time where one must be: not a record (journalctl's own header line among them).
  for (std::u16string_view line :
       {std::u16string_view(u"<13>Oct 11 22:14"), std::u16string_view(u"<1234>Oct 11 22:14:15 h app: hi"),
        std::u16string_view(u"-- Journal begins at Mon 2024-06-10 08:00:01 UTC. --")}) {
    ParsedRecord notSyslog;
    // The first line lacks seconds and the second has four digits in its priority. A refused line
    // must also leave the record without fields.
    EXPECT_FALSE(parseRfc3164Fields(line, notSyslog)) << toUtf8(line);
    EXPECT_TRUE(notSyslog.fields.empty()) << toUtf8(line);
  }
}

TEST(SyslogFamilyTest, HeaderStructuredDataAndMessage) {
  ParsedRecord record;
  // Here 165 = 20 * 8 + 5, so local4 and notice. The "-" before the message stands for absent
  // structured data and gives no field.
  ASSERT_TRUE(parseSyslogRecord(u"<165>1 2003-10-11T22:14:15.003Z host app 42 ID47 - hello", record));
  EXPECT_EQ(namesAndValues(record), (NameValues{{u"priority", u"165"},
                                                {u"facility", u"local4"},
                                                {u"severity", u"notice"},
                                                {u"version", u"1"},
                                                {u"timestamp", u"2003-10-11T22:14:15.003Z"},
                                                {u"host", u"host"},
                                                {u"app", u"app"},
                                                {u"procid", u"42"},
                                                {u"msgid", u"ID47"},
                                                {u"message", u"hello"}}));
  EXPECT_EQ(record.fieldByRole(SemanticRole::Severity)->number, 5);
  EXPECT_EQ(record.fieldByRole(SemanticRole::Process)->name, u"procid");

  ParsedRecord sd;
  // In the second parameter an escaped quote and a "]" stand inside the quotes, and neither may
  // end the value or the element. The second element has an id but no parameters.
  std::u16string line = u"<14>1 - h a - - [origin ip=\"10.0.0.1\" x=\"a\\\"]b\"][meta] msg";
  ASSERT_TRUE(parseSyslogRecord(line, sd));
  const RecordField* ip = sd.fieldByName(u"origin.ip");
  ASSERT_NE(ip, nullptr);
  EXPECT_EQ(ip->value, u"10.0.0.1");
  EXPECT_EQ(ip->depth, 1);
  // The field's name is joined from element and parameter, "origin.ip", but the key range covers
  // only the part that stands in the line.
  EXPECT_EQ(line.substr(ip->keyBegin, ip->keyEnd - ip->keyBegin), u"ip");
  EXPECT_EQ(sd.fieldByName(u"origin.x")->value, u"a\\\"]b");  // not unescaped
  EXPECT_EQ(sd.fieldByName(u"sd")->value, u"origin");
  // Each element adds an "sd" field with its id. The message comes last, so the id of the element
  // before it is the last but one field.
  EXPECT_EQ(sd.fields[sd.fields.size() - 2].value, u"meta");
  EXPECT_EQ(sd.fieldByName(u"message")->value, u"msg");

  ParsedRecord cut;
  ASSERT_TRUE(parseSyslogRecord(u"<13>1 2024-01-02T10:00:00Z onlyhost", cut));
  // The line ends after the host, so the fields read up to there are kept and no empty ones are
  // added for the rest.
  EXPECT_EQ(cut.fields.back().name, u"host");

  // In turn: a letter in the priority, four digits, no opening bracket, no digits, and no text at
  // all.
  for (std::u16string_view bad : {u"<12a>1 x", u"<1234>1 x", u"12>1", u"<>1 x", u""}) {
    ParsedRecord r;
    EXPECT_FALSE(parseSyslogRecord(bad, r)) << toUtf8(bad);
  }
  ParsedRecord high;
  ASSERT_TRUE(parseSyslogRecord(u"<999>1 - - - - - - x", high));
  // Three digits are accepted whatever their value; 999 / 8 is 124, which has no facility name.
  EXPECT_EQ(high.fieldByName(u"facility")->value, u"?");
}

}  // namespace
}  // namespace qv
