/*
 * Exercises the two halves of multi-line handling: grouping lines into records, and turning the
 * text of one record into fields. Framing is driven through RecordFramer and continuesRecord,
 * whose limits come from recordFramingLimits, for built-in kinds and for a custom profile attached
 * to the context. Parsing goes through parseMultilineRecord, which fills a ParsedRecord that the
 * tests read back by name or role. The last test feeds very large repetitive texts to both halves
 * and mainly asks that they return.
 */
#include "formats/record/MultiLineRecord.h"

#include "support/records/RecordTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "formats/families/LineRecognisers.h"
#include "formats/profile/CompiledFormat.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"

namespace qv {
namespace {

using test::contextFor;

// The number of lines of each record when `text` is framed line by line.
std::vector<std::size_t> frame(const FormatContext& context, std::u16string_view text) {
  // The framer carries state from line to line, so one instance must see all the lines in order.
  RecordFramer framer(context);
  std::vector<std::size_t> records;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    // find gives npos on the last line, and min turns that into the text's end. A text ending in a
    // line feed therefore yields one more, empty line, which is counted too.
    std::size_t end = std::min(text.find(u'\n', pos), text.size());
    std::u16string_view line = text.substr(pos, end - pos);
    // The added 1 stands for the line feed that was cut off. The first line has to start a record,
    // because back() on an empty vector is undefined.
    if (framer.add(line, line.size() + 1).startsRecord) records.push_back(0);
    ++records.back();
    if (end == text.size()) break;
    pos = end + 1;
  }
  return records;
}

std::u16string multiValueOf(const ParsedRecord& record, std::u16string_view name) {
  const RecordField* field = record.fieldByName(name);
  return field ? std::u16string(field->value) : u"<none>";
}

// A header line, an exception line and one indented frame: three lines that form one record.
constexpr std::u16string_view kJavaTrace =
    u"2024-05-01 10:00:00 ERROR com.acme.Svc - Request failed\n"
    u"System.InvalidOperationException: Sequence contains no elements\n"
    u"   at Foo.Bar()";

TEST(MultiLineRecordTest, FramesEachKindIntoRecords) {
  struct Case {
    FormatKind kind;
    std::u16string_view text;
    std::vector<std::size_t> records;
  };
  // Each number counts the lines of one record, blank ones included: in the second case the empty
  // line belongs to the first record, giving 3 and 2. In the CRI case, World and Next both carry
  // F, so only the P on the line before World can make it a continuation. In the slow log, a
  // User@Host line continues after a Time line but starts a record after a statement.
  const Case cases[] = {
      {kFormatAppLog, kJavaTrace, {3}},
      {kFormatAppLog,
       u"2024-05-01 10:00:00 INFO x\n\tat a\n\n2024-05-01 10:00:01 INFO y\nplain continuation",
       {3, 2}},
      {kFormatCri,
       u"2024-05-01T10:00:00.1Z stdout P Hello\n2024-05-01T10:00:00.2Z stdout F World\n"
       u"2024-05-01T10:00:00.3Z stdout F Next",
       {2, 1}},
      {kFormatMySqlSlow,
       u"# Time: 2024-05-01T10:00:00\n# User@Host: a[a] @ h []  Id: 5\nSELECT 1;\n"
       u"# User@Host: b[b] @ h []  Id: 6\nSELECT 2;",
       {3, 2}},
      {kFormatHttp, u"GET /x HTTP/1.1\nHost: a\n\nbody\nHTTP/1.1 200 OK\nContent-Length: 0", {4, 2}},
      {kFormatQlikScriptTrace, u"10:00:00\nT << S\nLines fetched: 5\n10:00:01\nx", {3, 2}},
      {kFormatHl7, u"MSH|^~\\&|a\nPID|1\nMSH|^~\\&|b", {2, 1}},
      {kFormatJsonl, u"{}\n{}", {1, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frame(contextFor(c.kind), c.text), c.records) << toUtf8(c.text);
  }
}

TEST(MultiLineRecordTest, LimitsEndARecord) {
  FramingLimits applog = recordFramingLimits(contextFor(kFormatAppLog));
  EXPECT_TRUE(applog.multiLine);
  EXPECT_EQ(applog.mode, 1);
  EXPECT_EQ(applog.maxLines, 2000u);
  EXPECT_EQ(applog.maxBytes, 4u * 1024 * 1024);
  // Mode 2 goes with CRI, where the line alone does not settle whether it continues a record.
  EXPECT_EQ(recordFramingLimits(contextFor(kFormatCri)).mode, 2);
  EXPECT_FALSE(recordFramingLimits(contextFor(kFormatCsv)).multiLine);

  std::u16string trace = u"2024-05-01 10:00:00 ERROR boom\n";
  // One header, 4500 frames and the empty line after the last line feed make 4502 lines, which the
  // limit of 2000 splits into 2000 + 2000 + 502.
  for (int i = 0; i < 4500; ++i) trace += u"  at Frame()\n";
  EXPECT_EQ(frame(contextFor(kFormatAppLog), trace), (std::vector<std::size_t>{2000, 2000, 502}));

  FormatContext context = contextFor(kFormatAppLog);
  RecordFramer framer(context);
  // The size is passed apart from the text, so a short line can stand for 3 MiB.
  EXPECT_TRUE(framer.add(u"2024-05-01 10:00:00 ERROR boom", 3 * 1024 * 1024).startsRecord);
  // 3 MiB + 2 MiB exceeds the 4 MiB limit, so a line that would normally continue opens a new
  // record and is flagged as a split. That record then holds 2 MiB, and the next 1024 bytes fit in
  // it.
  auto step = framer.add(u"  at Frame()", 2 * 1024 * 1024);
  EXPECT_TRUE(step.startsRecord && step.splitByLimit);
  EXPECT_FALSE(framer.add(u"  at Frame()", 1024).startsRecord);
}

TEST(MultiLineRecordTest, CustomProfileFraming) {
  FormatDefinition definition;
  definition.id = u"custom.trace";
  definition.name = u"Trace";
  definition.framing.kind = FramingKind::Multiline;
  definition.framing.recordStart = u"^\\d{4}-";
  // Both limits lie outside the accepted range on purpose: 0 lines is raised to 1, and 100,000,000
  // bytes is lowered to 4,194,304.
  definition.framing.maxLines = 0;
  definition.framing.maxBytes = 100'000'000;
  FormatContext context = contextFor(kFormatCustom);
  context.attachCustomFormat(checkFormatProfile(definition), {});
  // Stops here if the pattern did not compile; the expectations below would then say nothing about
  // matching.
  ASSERT_TRUE(context.customFormat && context.customFormat->recordStart.pattern);

  // Without a continuation pattern, a line continues the record exactly when recordStart does not
  // match it.
  EXPECT_FALSE(context.continuesRecord(u"2024-05-01 start", {}));
  EXPECT_TRUE(context.continuesRecord(u"anything else", {}));
  FramingLimits limits = recordFramingLimits(context);
  EXPECT_TRUE(limits.multiLine);
  EXPECT_EQ(limits.maxLines, 1u);  // 0 counts as 1
  EXPECT_EQ(limits.maxBytes, 4u * 1024 * 1024);
  EXPECT_EQ(limits.mode, 1);  // no continuation pattern: the line alone decides

  // Only the first 4,096 units are tested, never ending in half a surrogate pair.
  definition.framing.recordStart = u"^a{4095}b?$";
  context.attachCustomFormat(checkFormatProfile(definition), {});
  ASSERT_TRUE(context.customFormat && context.customFormat->recordStart.pattern);
  // The first 4096 units are 4095 a's and the b, so $ matches there although 900 more units
  // follow.
  EXPECT_FALSE(context.continuesRecord(std::u16string(4095, u'a') + u"b" + std::u16string(900, u'c'), {}));
  // Unit 4096 would be the first half of the emoji, so the tested part shrinks to 4095 a's, which
  // match because b is optional.
  EXPECT_FALSE(context.continuesRecord(std::u16string(4095, u'a') + u"\U0001F600 tail", {}));
  // Here the pair occupies units 4095 and 4096 and fits whole. The tested part then has just 4094
  // a's, and the line does not start a record.
  EXPECT_TRUE(context.continuesRecord(std::u16string(4094, u'a') + u"\U0001F600 tail", {}));

  definition.framing.recordStart = u"^\\d{4}-";
  definition.framing.continuation = u"^\\s";
  context.attachCustomFormat(checkFormatProfile(definition), {});
  EXPECT_TRUE(context.continuesRecord(u"  indented", {}));
  // Once a continuation pattern is set, it decides: this line does not match recordStart either,
  // yet it starts a record.
  EXPECT_FALSE(context.continuesRecord(u"not indented", {}));
  definition.framing.maxLines = 5000;
  definition.framing.maxBytes = 0;
  // The edited definition has to be checked and attached again before the context shows the new
  // limits: 5000 lines become 2000, and 0 bytes become 1.
  context.attachCustomFormat(checkFormatProfile(definition), {});
  limits = recordFramingLimits(context);
  EXPECT_EQ(limits.mode, 2);
  EXPECT_EQ(limits.maxLines, 2000u);
  EXPECT_EQ(limits.maxBytes, 1u);

  // Both patterns are still set, but with line framing they have no effect.
  definition.framing.kind = FramingKind::Line;
  context.attachCustomFormat(checkFormatProfile(definition), {});
  EXPECT_FALSE(context.continuesRecord(u"  indented", {}));
  EXPECT_FALSE(recordFramingLimits(context).multiLine);
}

TEST(MultiLineRecordTest, StackTraces) {
  ParsedRecord record;
  ASSERT_TRUE(parseMultilineRecord(contextFor(kFormatAppLog), kJavaTrace, record));
  EXPECT_EQ(multiValueOf(record, u"level"), u"ERROR");
  EXPECT_EQ(multiValueOf(record, u"component"), u"com.acme.Svc");
  EXPECT_EQ(multiValueOf(record, u"exception"), u"System.InvalidOperationException");
  EXPECT_EQ(record.fieldByName(u"exception")->role, SemanticRole::Exception);
  EXPECT_EQ(multiValueOf(record, u"exceptionMessage"), u"Sequence contains no elements");
  EXPECT_EQ(multiValueOf(record, u"frames"), u"1");
  EXPECT_EQ(multiValueOf(record, u"lines"), u"3");
  // The message keeps the continuation lines after the header's own text, line feeds included.
  EXPECT_TRUE(multiValueOf(record, u"message").starts_with(u"Request failed\nSystem."));

  struct Case {
    std::u16string_view text;
    std::u16string_view exception;
    std::u16string_view frames;
  };
  // A Caused by line alone gives no exception field, though its frame is counted. The Python trace
  // names its exception on the last line, after the File line that counts as a frame. In the third
  // case the code in parentheses is left out of the exception name.
  const Case cases[] = {
      {u"2024-05-01 10:00:00 ERROR x\nCaused by: java.io.IOException: x\n\tat a.b(C.java:1)", u"<none>",
       u"1"},
      {u"2024-05-01 10:00:00 ERROR x\nTraceback (most recent call last):\n  File \"a.py\", line 1, in "
       u"<module>\n"
       u"ValueError: bad value",
       u"ValueError", u"1"},
      {u"2024-05-01 10:00:00 ERROR x\nSystem.IO.IOException (0x80070005): Access denied",
       u"System.IO.IOException", u"0"},
  };
  for (const Case& c : cases) {
    ParsedRecord parsed;
    parseMultilineRecord(contextFor(kFormatAppLog), c.text, parsed);
    EXPECT_EQ(multiValueOf(parsed, u"exception"), c.exception) << toUtf8(c.text);
    EXPECT_EQ(multiValueOf(parsed, u"frames"), c.frames) << toUtf8(c.text);
  }

  ParsedRecord single;
  parseMultilineRecord(contextFor(kFormatAppLog), u"2024-05-01 10:00:00 INFO only line", single);
  EXPECT_EQ(multiValueOf(single, u"message"), u"only line");
  // The line count is added just for records of more than one line.
  EXPECT_EQ(single.fieldByName(u"lines"), nullptr);

  // Line feeds are found sixteen units at a time: at every place of a block and of the tail, after a
  // carriage return, and never in a unit whose low byte is one (U+0A0A).
  for (std::size_t length = 0; length < 40; ++length) {
    for (std::u16string_view end : {u"\n", u"\r\n"}) {
      // The prefix has 25 units and U+0A0A follows the m's, so with a plain line feed the break
      // moves from index 26 to 65, passing each place of a block of sixteen more than once. Taking
      // U+0A0A for a break would raise the line count above 2.
      const std::u16string message = std::u16string(length, u'm') + u"\u0A0A";
      const std::u16string text =
          u"2024-05-01 10:00:00 INFO " + message + std::u16string(end) + u"\tat a.b(C.java:1)";
      ParsedRecord parsed;
      parseMultilineRecord(contextFor(kFormatAppLog), text, parsed);
      EXPECT_EQ(multiValueOf(parsed, u"lines"), u"2") << length;
      EXPECT_EQ(multiValueOf(parsed, u"frames"), u"1") << length;
      EXPECT_EQ(multiValueOf(parsed, u"message"), message + std::u16string(end) + u"\tat a.b(C.java:1)")
          << length;
    }
  }
}

TEST(MultiLineRecordTest, OtherKinds) {
  ParsedRecord cri;
  ASSERT_TRUE(parseMultilineRecord(
      contextFor(kFormatCri),
      u"2024-05-01T10:00:00.1Z stdout P Hello\r\n2024-05-01T10:00:00.2Z stdout F World", cri));
  // The parts are joined with nothing between them, and the carriage return that ended the first
  // line is dropped.
  EXPECT_EQ(multiValueOf(cri, u"message"), u"HelloWorld");
  EXPECT_EQ(multiValueOf(cri, u"parts"), u"2");
  EXPECT_EQ(multiValueOf(cri, u"stream"), u"stdout");
  // The record takes the time of its first part, not of the later one.
  EXPECT_EQ(multiValueOf(cri, u"timestamp"), u"2024-05-01T10:00:00.1Z");
  // The first line's reader: its flag and what it means, and an error stream's severity.
  EXPECT_EQ(multiValueOf(cri, u"flag"), u"P");
  EXPECT_EQ(cri.fieldByName(u"flag")->note, u"partial");
  EXPECT_FALSE(cri.fieldByName(u"stream")->hasNumber);
  ParsedRecord errors;
  ASSERT_TRUE(
      parseMultilineRecord(contextFor(kFormatCri), u"2024-05-01T10:00:00.1Z stderr F disk full", errors));
  EXPECT_EQ(errors.fieldByName(u"flag")->note, u"complete");
  EXPECT_EQ(errors.fieldByName(u"stream")->number, 3);
  EXPECT_EQ(errors.fieldByRole(SemanticRole::Message)->value, u"disk full");
  ParsedRecord notCri;
  // A first line that does not fit the format makes the parse fail with a message and no fields.
  EXPECT_FALSE(parseMultilineRecord(contextFor(kFormatCri), u"no blanks", notCri));
  EXPECT_EQ(notCri.message, u"Line does not match the format");
  EXPECT_TRUE(notCri.fields.empty());

  ParsedRecord slow;
  ASSERT_TRUE(
      parseMultilineRecord(contextFor(kFormatMySqlSlow),
                           u"# Time: 2024-05-01T10:00:00.000000Z\n# User@Host: app[app] @ host []  Id: 5\n"
                           u"# Query_time: 2.5  Lock_time: 0 Rows_sent: 1\nuse shop;\n"
                           u"SET timestamp=1700000000;\nSELECT 1;",
                           slow));
  EXPECT_EQ(multiValueOf(slow, u"Time"), u"2024-05-01T10:00:00.000000Z");
  // The User@Host line gives two fields: the value stops before the Id, without the blanks between
  // them.
  EXPECT_EQ(multiValueOf(slow, u"User@Host"), u"app[app] @ host []");
  EXPECT_EQ(multiValueOf(slow, u"Id"), u"5");
  EXPECT_EQ(slow.fieldByName(u"Query_time")->role, SemanticRole::Duration);
  EXPECT_EQ(multiValueOf(slow, u"Lock_time"), u"0");
  EXPECT_EQ(multiValueOf(slow, u"Rows_sent"), u"1");
  // The SET line becomes a field of its own, and neither it nor the use line appears in the SQL
  // text.
  EXPECT_EQ(multiValueOf(slow, u"timestamp"), u"1700000000");
  EXPECT_EQ(multiValueOf(slow, u"SQL"), u"SELECT 1;");

  ParsedRecord http;
  ASSERT_TRUE(parseMultilineRecord(contextFor(kFormatHttp), u"GET /x HTTP/1.1\nHost: a\n\nbody line", http));
  EXPECT_EQ(multiValueOf(http, u"type"), u"request");
  EXPECT_EQ(multiValueOf(http, u"method"), u"GET");
  EXPECT_EQ(multiValueOf(http, u"url"), u"/x");
  EXPECT_EQ(multiValueOf(http, u"version"), u"HTTP/1.1");
  EXPECT_EQ(multiValueOf(http, u"Host"), u"a");
  // Headers sit one level deep, which sets them apart from the fields of the start line.
  EXPECT_EQ(http.fieldByName(u"Host")->depth, 1);
  EXPECT_EQ(multiValueOf(http, u"body"), u"body line");
  ParsedRecord response;
  parseMultilineRecord(contextFor(kFormatHttp), u"HTTP/1.1 404 Not Found", response);
  EXPECT_EQ(multiValueOf(response, u"status"), u"404");
  // The reason is the whole rest of the status line, blanks included.
  EXPECT_EQ(multiValueOf(response, u"reason"), u"Not Found");

  ParsedRecord trace;
  ASSERT_TRUE(parseMultilineRecord(contextFor(kFormatQlikScriptTrace),
                                   u"10:00:00\nT << S\nLines fetched: 1,234", trace));
  EXPECT_EQ(multiValueOf(trace, u"time"), u"10:00:00");
  EXPECT_EQ(multiValueOf(trace, u"targetTable"), u"T");
  EXPECT_EQ(multiValueOf(trace, u"source"), u"S");
  // The count stays as written, with its thousands separator.
  EXPECT_EQ(multiValueOf(trace, u"linesFetched"), u"1,234");
  EXPECT_EQ(multiValueOf(trace, u"entries"), u"2");
  EXPECT_EQ(multiValueOf(trace, u"kind"), u"load");
  ParsedRecord empty;
  EXPECT_FALSE(parseMultilineRecord(contextFor(kFormatHttp), u"", empty));
}

TEST(MultiLineRecordTest, HostileRecordsFinish) {
  std::u16string longLine(10'000'000, u'{');
  std::u16string manyLines;
  for (int i = 0; i < 20000; ++i) manyLines += u"at x\n";
  for (FormatKind kind : {kFormatAppLog, kFormatCri, kFormatMySqlSlow, kFormatHttp, kFormatQlikScriptTrace}) {
    FormatContext context = contextFor(kind);
    // The braced list copies its three strings, so the 10,000,000-unit text is copied once for
    // each kind.
    for (const std::u16string& text : {longLine, manyLines, std::u16string(100000, u'"')}) {
      ParsedRecord record;
      // CRI alone rejects these texts, since its lines need a fixed head; the other kinds accept
      // them however odd they are.
      EXPECT_EQ(parseMultilineRecord(context, text, record), kind != kFormatCri) << kind;
      // The answer is ignored: the call just has to come back, with a huge text in both arguments.
      context.continuesRecord(text, text);
    }
  }
}

}  // namespace
}  // namespace qv
