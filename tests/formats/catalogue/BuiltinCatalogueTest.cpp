// Every format of the catalogue parses a small sample of its own kind through the one entry point: the
// right fields, with the roles that drive severity, time and message.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "core/time/TimestampParse.h"
#include "formats/colouring/MarkupLineColouring.h"
#include "formats/profile/CompiledFormat.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"

namespace qv {
namespace {

// One row for each format kind, placed at the index equal to its kind number, which the parse test
// asserts. A row with parsed false leaves the later members empty, because the test then checks
// only the kind and that no fields came out.
struct CatalogueCase {
  FormatKind kind;
  std::u16string_view sample;  // the head of the file the context is made from; the text when empty
  std::u16string_view text;    // one record as the entry point takes it
  bool parsed;
  std::u16string_view name;  // a field found by name, and its value
  std::u16string_view value;
  std::u16string_view time;            // the timestamp-role field's value; empty = none
  std::u16string_view level;           // the severity-role field's value; empty = none
  std::u16string_view message;         // the message-role field's value; empty = none
  TimeKind timeKind = TimeKind::none;  // what the time reader makes of `time`
};

// clang-format off
constexpr CatalogueCase kCases[] = {
  {kFormatText, {}, u"plain words", false, {}, {}, {}, {}, {}},
  {kFormatJson, {}, u"{\"time\":\"2024-03-11T08:00:00Z\",\"level\":\"error\",\"msg\":\"disk full\",\"n\":{\"k\":2}}", true,
   u"n.k", u"2", u"2024-03-11T08:00:00Z", u"error", u"disk full", TimeKind::instant},
  {kFormatJsonl, {}, u"{\"ts\":\"2024-03-11T08:00:00.5Z\",\"lvl\":\"WARN\",\"message\":\"slow\",\"user\":\"bob\"}", true,
   u"user", u"bob", u"2024-03-11T08:00:00.5Z", u"WARN", u"slow", TimeKind::instant},
  {kFormatXml, {}, u"<event level=\"error\"/>", false, {}, {}, {}, {}, {}},
  {kFormatHtml, {}, u"<p>error</p>", false, {}, {}, {}, {}, {}},
  {kFormatYaml, {}, u"level: error", false, {}, {}, {}, {}, {}},
  {kFormatCsv, u"time,level,message,code\n", u"2024-03-11 08:00:00,ERROR,\"disk, full\",7", true,
   u"code", u"7", u"2024-03-11 08:00:00", u"ERROR", u"disk, full", TimeKind::local},
  {kFormatCsvSemicolon, u"time;level;message\n", u"2024-03-11 08:00:00;INFO;started", true,
   u"level", u"INFO", u"2024-03-11 08:00:00", u"INFO", u"started", TimeKind::local},
  {kFormatTsv, u"time\tlevel\tmessage\n", u"2024-03-11 08:00:00\tDEBUG\tpoll", true,
   u"message", u"poll", u"2024-03-11 08:00:00", u"DEBUG", u"poll", TimeKind::local},
  {kFormatDelimitedPipe, u"time|level|message\n", u"2024-03-11 08:00:00|WARN|low disk", true,
   u"level", u"WARN", u"2024-03-11 08:00:00", u"WARN", u"low disk", TimeKind::local},
  {kFormatDelimited, u"time,severity,msg\n", u"2024-03-11 08:00:00,error,boom", true,
   u"msg", u"boom", u"2024-03-11 08:00:00", u"error", u"boom", TimeKind::local},
  {kFormatIis, u"#Fields: date time c-ip cs-method cs-uri-stem sc-status\n",
   u"2024-03-11 08:00:00 10.0.0.1 GET /index.html 404", true,
   u"cs-uri-stem", u"/index.html", u"2024-03-11 08:00:00", {}, {}, TimeKind::local},
  {kFormatPgCsv, {},
   u"2024-03-11 08:00:00.123 UTC,\"postgres\",\"shop\",1234,\"10.0.0.1:5432\",65ef1a2b.4d2,1,\"SELECT\","
   u"2024-03-11 07:59:00 UTC,3/14,0,ERROR,42P01,\"relation \"\"x\"\" does not exist\",,,,,,\"SELECT * FROM x\",15,,"
   u"\"psql\",\"client backend\",,0", true,
   u"database_name", u"shop", u"2024-03-11 08:00:00.123 UTC", u"ERROR", u"relation \"x\" does not exist", TimeKind::instant},
  {kFormatLogfmt, {}, u"ts=2024-03-11T08:00:00Z level=error msg=\"disk full\" port=80", true,
   u"port", u"80", u"2024-03-11T08:00:00Z", u"error", u"disk full", TimeKind::instant},
  {kFormatIni, {}, u"port = 5432", true, u"port", u"5432", {}, {}, {}},
  {kFormatProperties, {}, u"server.port: 8080", true, u"server.port", u"8080", {}, {}, {}},
  {kFormatEnv, {}, u"export DB_HOST=\"localhost\"", true, u"DB_HOST", u"localhost", {}, {}, {}},
  {kFormatSyslog3164, {}, u"<34>Mar 11 08:00:00 web-03 sshd[2212]: Accepted publickey", true,
   u"host", u"web-03", u"Mar 11 08:00:00", u"crit", u"Accepted publickey", TimeKind::none},
  {kFormatSyslog5424, {}, u"<165>1 2024-03-11T08:00:00.003Z web-03 app 2212 ID47 [ex@32473 iut=\"3\"] started", true,
   u"ex@32473.iut", u"3", u"2024-03-11T08:00:00.003Z", u"notice", u"started", TimeKind::instant},
  {kFormatApacheCommon, {}, u"10.0.0.1 - bob [11/Mar/2024:08:00:00 +0000] \"GET /a?b=1 HTTP/1.1\" 200 512", true,
   u"path", u"/a?b=1", u"11/Mar/2024:08:00:00 +0000", {}, {}, TimeKind::instant},
  {kFormatApacheCombined, {},
   u"10.0.0.1 - - [11/Mar/2024:08:00:00 +0000] \"POST /login HTTP/1.1\" 302 0 \"-\" \"curl/8.5\"", true,
   u"user_agent", u"curl/8.5", u"11/Mar/2024:08:00:00 +0000", {}, {}, TimeKind::instant},
  {kFormatNginx, {},
   u"10.0.0.2 - - [11/Mar/2024:08:00:01 +0000] \"GET / HTTP/2.0\" 500 17 \"https://a.example/\" \"Mozilla/5.0\"", true,
   u"status", u"500", u"11/Mar/2024:08:00:01 +0000", {}, {}, TimeKind::instant},
  {kFormatPattern, {}, u"2024-03-11T08:00:00Z ERROR disk full", true,
   u"level", u"ERROR", u"2024-03-11T08:00:00Z", u"ERROR", u"disk full", TimeKind::instant},
  {kFormatMySqlGeneral, {}, u"2024-03-11T08:00:00.123456Z\t   12 Query\tSELECT 1", true,
   u"thread", u"12", u"2024-03-11T08:00:00.123456Z", {}, u"SELECT 1", TimeKind::instant},
  {kFormatCri, {}, u"2024-03-11T08:00:00.123456789Z stderr P disk \n2024-03-11T08:00:00.2Z stderr F full", true,
   u"stream", u"stderr", u"2024-03-11T08:00:00.123456789Z", {}, u"disk full", TimeKind::instant},
  {kFormatDocker, {}, u"{\"log\":\"disk full\\n\",\"stream\":\"stderr\",\"time\":\"2024-03-11T08:00:00.123Z\"}", true,
   u"stream", u"stderr", u"2024-03-11T08:00:00.123Z", {}, u"disk full\n", TimeKind::instant},
  {kFormatClef, {}, u"{\"@t\":\"2024-03-11T08:00:00Z\",\"@l\":\"Error\",\"@mt\":\"Disk {Drive} full\",\"Drive\":\"C\"}", true,
   u"Drive", u"C", u"2024-03-11T08:00:00Z", u"Error", u"Disk {Drive} full", TimeKind::instant},
  {kFormatPgJson, {},
   u"{\"timestamp\":\"2024-03-11 08:00:00.123 UTC\",\"user\":\"postgres\",\"error_severity\":\"ERROR\",\"message\":\"disk full\"}", true,
   u"user", u"postgres", u"2024-03-11 08:00:00.123 UTC", u"ERROR", u"disk full", TimeKind::instant},
  {kFormatCef, {}, u"Mar 11 08:00:00 fw CEF:0|Acme|Firewall|1.0|100|Blocked connection|8|src=10.0.0.1 dst=10.0.0.2", true,
   u"dst", u"10.0.0.2", {}, {}, u"Blocked connection"},
  {kFormatLeef, {}, u"LEEF:1.0|Acme|Firewall|1.0|100|src=10.0.0.1\tdst=10.0.0.2\tsev=5", true,
   u"src", u"10.0.0.1", {}, {}, u"100"},
  {kFormatAppLog,
   u"2024-03-11T08:00:00.000Z INFO  [main] c.e.Svc - Started\n"
   u"2024-03-11T08:00:00.004Z WARN  [worker-1] c.e.Pool - Pool low\n"
   u"2024-03-11T08:00:00.009Z INFO  [main] c.e.Api - Listening\n",
   u"2024-03-11T08:00:00.010Z ERROR [main] c.e.Svc - Request failed\n"
   u"java.lang.IllegalStateException: boom\n\tat c.e.Svc.run(Svc.java:10)", true,
   u"component", u"c.e.Svc", u"2024-03-11T08:00:00.010Z", u"ERROR",
   u"Request failed\njava.lang.IllegalStateException: boom\n\tat c.e.Svc.run(Svc.java:10)", TimeKind::instant},
  {kFormatMySqlSlow, {},
   u"# Time: 2024-03-11T08:00:00.000000Z\n# User@Host: app[app] @ host []  Id: 5\n"
   u"# Query_time: 2.5  Lock_time: 0 Rows_sent: 1\nSET timestamp=1710144000;\nSELECT 1;", true,
   u"Query_time", u"2.5", u"2024-03-11T08:00:00.000000Z", {}, u"SELECT 1;", TimeKind::instant},
  {kFormatHttp, {}, u"GET /x HTTP/1.1\nHost: a.example\n\nbody line", true, u"Host", u"a.example", {}, {}, {}},
  {kFormatQlikScriptTrace, {}, u"10:00:00\nT << S\nLines fetched: 1,234", true,
   u"targetTable", u"T", u"10:00:00", {}, u"T << S\nLines fetched: 1,234", TimeKind::timeOfDay},
  {kFormatFix, {}, u"8=FIX.4.2|9=65|35=D|49=SENDER|56=TARGET|52=20240311-08:00:00.000|11=ORD1|10=123|", true,
   u"SenderCompID", u"SENDER", u"20240311-08:00:00.000", {}, {}, TimeKind::local},
  {kFormatHl7, {}, u"MSH|^~\\&|APP|FAC|RCV|RFAC|20240311080000||ADT^A01|MSG1|P|2.5\rPID|1||123^^^H", true,
   u"MSH-9", u"ADT^A01", u"20240311080000", {}, u"ADT^A01", TimeKind::local},
  {kFormatX12, {},
   u"ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       *240311*0800*^*00501*000000001*0*P*:~"
   u"GS*PO*SENDER*RECEIVER*20240311*0800*1*X*005010~ST*850*0001~", true,
   u"ST01", u"850", {}, {}, {}},
  {kFormatEdifact, {}, u"UNA:+.? 'UNB+UNOC:3+SENDER+RECEIVER+240311:0800+1'UNH+1+ORDERS:D:96A:UN'", true,
   u"UNH02", u"ORDERS:D:96A:UN", {}, {}, {}},
  {kFormatCustom, {}, u"2024-03-11T08:00:00Z [WARN] low disk", true,
   u"level", u"WARN", u"2024-03-11T08:00:00Z", u"WARN", u"low disk", TimeKind::instant},
};
// clang-format on

std::shared_ptr<const CompiledFormat> customProfile() {
  // Builds the profile behind the custom row: an envelope pattern with three named groups and one
  // field for each group.
  FormatDefinition definition;
  definition.id = u"test.bracketed";
  // On "2024-03-11T08:00:00Z [WARN] low disk" the first group takes the run up to the space, the
  // second the capitals between the brackets and the third everything after them. A lower-case
  // level would not match.
  definition.envelope = u"^(?<time>\\S+) \\[(?<level>[A-Z]+)\\] (?<msg>.*)$";
  const SemanticRole roles[] = {SemanticRole::Timestamp, SemanticRole::Severity, SemanticRole::Message};
  const std::u16string_view ids[] = {u"time", u"level", u"msg"};
  // The two arrays run in parallel, so entry i of both describes the same field. The id doubles as
  // the group name and must therefore be spelled as in the envelope.
  for (std::size_t i = 0; i < 3; ++i) {
    FieldDefinition field;
    field.id = ids[i];
    field.groupName = ids[i];
    field.role = roles[i];
    definition.fields.push_back(field);
  }
  // Comes after the last field is added and before the definition is moved away on the next line.
  definition.renumberPaths();
  return checkFormatProfile(std::move(definition));
}

// Makes a new context for a row, so no test sees state left by another row. Delimited kinds need
// the separate sample because their column names stand in a header line that is not part of the
// record; the other rows mostly let the record text serve as the head of the file.
FormatContext contextFor(const CatalogueCase& c) {
  FormatContextOptions options;
  // Set for every row, whatever its kind. No roles are given with it, yet the pattern row expects
  // the groups time, level and msg to fill the timestamp, severity and message roles.
  options.pattern = u"(?<time>\\S+) (?<level>[A-Z]+) (?<msg>.*)";
  FormatContext context = makeFormatContext(c.kind, c.sample.empty() ? c.text : c.sample, options);
  // A custom kind has no built-in rules to parse by, so its profile is attached before the context
  // is handed out.
  if (c.kind == kFormatCustom) context.attachCustomFormat(customProfile(), c.text);
  return context;
}

// Writes a record's fields on one line for failure messages, with each role as its number. No
// expectation depends on this text.
std::string fieldList(const ParsedRecord& record) {
  std::string out;
  for (const RecordField& field : record.fields) {
    out += toUtf8(field.name) + "=" + toUtf8(field.value) + " (role " +
           std::to_string(static_cast<int>(field.role)) + ") ";
  }
  return out;
}

// Gives an empty string both when no field has the role and when its value is empty. Rows can thus
// write an empty expectation for "no such role" and be compared without a null check.
std::u16string roleValue(const ParsedRecord& record, SemanticRole role) {
  const RecordField* field = record.fieldByRole(role);
  return field ? std::u16string(field->value) : std::u16string();
}

// Splits a record into lines that are views into the given text, so the text must outlive the
// result. CR and LF each end a line, which the HL7 sample needs as its segments are parted by CR
// alone; a CR LF pair would give an empty line between the two. A terminator at the very end adds
// no further line, and an empty text gives no lines.
std::vector<std::u16string_view> sampleLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  while (!text.empty()) {
    // Without a terminator the search gives npos, which the minimum turns into the length of the
    // text, so the last line is taken whole.
    const std::size_t end = std::min(text.find_first_of(u"\r\n"), text.size());
    lines.push_back(text.substr(0, end));
    // Skips the line and its terminator but never more than is left. For "a\nb" the first pass
    // removes 2 units; the second finds no terminator, and 1 is removed instead of 2.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

// What the catalogue promises of a kind beyond its fields: a highlighted kind colours the first line of its
// sample, and a multi-line kind frames the lines of its sample into one record while a single-line kind never
// joins two lines.
TEST(BuiltinCatalogueTest, HighlightingAndFramingFollowTheCapabilities) {
  for (const CatalogueCase& c : kCases) {
    SCOPED_TRACE(toUtf8(builtinFormatInfo(c.kind).key));
    const BuiltinFormat& info = builtinFormatInfo(c.kind);
    FormatContext context = contextFor(c);
    // Only the record text is split. The header sample has served to make the context and is no
    // line of the record.
    const std::vector<std::u16string_view> lines = sampleLines(c.text);
    ASSERT_FALSE(lines.empty());

    MarkupState markup;
    ParsedRecord scratch;
    std::vector<JsonSpan> spans;
    // The first line starts from a fresh markup state, as at the top of a file, so nothing can be
    // carried in from an earlier line.
    context.lineSpans(lines.front(), markup, scratch, spans);
    // The comparison works both ways: a kind with the capability must give at least one span, and
    // a kind without it must give none.
    EXPECT_EQ(!spans.empty(), info.has(FormatCapability::Highlight)) << spans.size() << " spans";

    // A single-line kind must have a one-line sample, and even a line followed by itself must not
    // be joined to it.
    if (!info.has(FormatCapability::Multiline)) {
      EXPECT_EQ(lines.size(), 1u);
      EXPECT_FALSE(context.continuesRecord(lines.front(), lines.front()));
      continue;
    }
    // Starts at 1 because the first line opens the record. Each later line is offered together
    // with the line just before it, so in the application log row both the exception line and the
    // indented frame must be taken as continuations. With a one-line sample the loop has nothing
    // to do.
    for (std::size_t i = 1; i < lines.size(); ++i) {
      EXPECT_TRUE(context.continuesRecord(lines[i], lines[i - 1])) << toUtf8(lines[i]);
    }
  }
}

TEST(BuiltinCatalogueTest, EveryKindParsesASampleOfItsOwn) {
  // Together with the index check below, this proves that no kind is left out or listed twice: as
  // many rows as kinds, and row i holding kind i.
  ASSERT_EQ(std::size(kCases), kBuiltinFormatCount);
  for (const CatalogueCase& c : kCases) {
    SCOPED_TRACE(toUtf8(builtinFormatInfo(c.kind).key));
    // The loop variable must be a reference, since the row's index is worked out from its address
    // within the table.
    ASSERT_EQ(c.kind, static_cast<FormatKind>(&c - kCases));
    FormatContext context = contextFor(c);
    ParsedRecord record;
    // On an unexpected result the record's message is printed as the explanation.
    ASSERT_EQ(context.parseLine(c.text, record), c.parsed) << toUtf8(record.message);
    // Holds for rejected text too: the kind is set even when no fields are.
    EXPECT_EQ(record.kind, c.kind);
    if (!c.parsed) {
      EXPECT_TRUE(record.fields.empty());
      continue;
    }
    // The lookup may give null, so the next line tests the pointer before it reads the value. A
    // missing field then fails with the list of fields that were found.
    const RecordField* probe = record.fieldByName(c.name);
    EXPECT_TRUE(probe && probe->value == c.value) << toUtf8(c.name) << " in " << fieldList(record);
    EXPECT_EQ(roleValue(record, SemanticRole::Timestamp), c.time) << fieldList(record);
    // The two syslog rows carry no level word. Their level comes from the number in angle
    // brackets, which is facility times 8 plus severity: 34 is 4 * 8 + 2, hence "crit", and 165 is
    // 20 * 8 + 5, hence "notice".
    EXPECT_EQ(roleValue(record, SemanticRole::Severity), c.level);
    // The message is not always a plain slice of one line. The CRI row joins the partial "disk "
    // with the final "full", the Docker row keeps the newline at the end of its log text, and the
    // LEEF row, whose header has no message, expects the event id "100".
    EXPECT_EQ(roleValue(record, SemanticRole::Message), c.message);
    // BSD syslog writes no year, and no kind of record time is a date without one: its time stays none.
    EXPECT_EQ(parseTimestamp(c.time).kind, c.timeKind) << toUtf8(c.time);
    // Goes through all fields of the record, not just the ones the row names, so a wrong range on
    // any field shows up here.
    for (const RecordField& field : record.fields) {
      // Ranges lie in the text, and a value that is a slice of the text lies in its range (the range may
      // hold the quotes around it).
      EXPECT_LE(field.valueBegin, field.valueEnd);
      // The end is exclusive and may therefore equal the length of the text.
      EXPECT_LE(field.valueEnd, c.text.size());
      const char16_t* begin = c.text.data();
      // Values stored elsewhere have no place in the text to compare with, for example "crit",
      // which is nowhere in its line, or a message whose doubled quotes were reduced to single
      // ones.
      if (field.value.data() < begin || field.value.data() >= begin + c.text.size()) continue;
      // In the logfmt row the words "disk full" occupy units 41 to 50, end excluded, and their
      // quotes stand at 40 and 50. A range of 40 to 51 or of 41 to 50 passes, whereas one starting
      // at 42 fails.
      EXPECT_GE(field.value.data(), begin + field.valueBegin) << toUtf8(field.name);
      EXPECT_LE(field.value.data() + field.value.size(), begin + field.valueEnd) << toUtf8(field.name);
    }
  }
}

}  // namespace
}  // namespace qv
