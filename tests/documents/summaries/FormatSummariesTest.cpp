/*
 * Checks how parsed log records of several formats become short summaries with a title, an
 * optional badge and message, and grouped rows. The samples sit in a table: each entry gives a
 * format, a record, the summarizer to call, whether it should succeed and the summary expected as
 * text, and one test passes the whole table to a shared helper. Two further tests call smaller
 * functions directly, for SQL state names, FIX status tones and the column count of IIS lines. The
 * inputs are literals, so no session or file is involved.
 */
#include "documents/summaries/FormatSummaries.h"

#include "support/records/RecordTestSupport.h"
#include "support/records/SummaryText.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/utf/Utf.h"
#include "formats/families/LayoutLearning.h"

namespace qv {
namespace {

// The table takes summarizers called with just a record and a summary, so this wrapper fixes the
// third argument. The CSV and JSON entries differ in that argument and otherwise reach the same
// function.
bool postgresCsv(const ParsedRecord& record, RecordSummary& summary) {
  return summarizePostgresRecord(record, summary, false);
}
// True goes with the JSON form. Its sample without a severity still gets a title starting with
// LOG, but no badge.
bool postgresJson(const ParsedRecord& record, RecordSummary& summary) {
  return summarizePostgresRecord(record, summary, true);
}

// Quotes inside a quoted CSV field are doubled, so the pairs around orders_pkey come out as single
// quotes in the expected message. Commas with nothing between them hold the place of empty
// columns; removing one would move later values, such as psql, into the wrong column.
constexpr std::u16string_view kPgCsvLine =
    u"2024-03-01 10:00:00.123 UTC,\"app\",\"shop\",4242,\"10.0.0.5:5050\",65e1,3,\"INSERT\",2024-03-01 "
    u"09:59:00 UTC,3/7,991,ERROR,23505,\"duplicate key value violates unique constraint "
    u"\"\"orders_pkey\"\"\","
    u"\"Key (id)=(7) already exists.\",,,,,\"INSERT INTO orders VALUES (7)\",,,\"psql\",\"client "
    u"backend\",,0";

// Rows carry their group in brackets, empty for none, and an entry that expects false has an empty
// text. Two FIX entries pin a choice: with both OrdStatus and ExecType, the first makes the title
// and badge and ExecType becomes a row, while ExecType alone takes over title and badge and leaves
// no row. A dash in an access log, as for the missing user, gives no row. The space after a hex
// escape also ends it; a hex digit there would be read as part of the escape.
const test::PresenterCase kCases[] = {
    {"fix execution report with OrdStatus and ExecType",
     kFormatFix,
     {},
     u"8=FIX.4.4|9=100|35=8|49=SELL|56=BUY|34=12|52=20240102-10:00:00|11=c1|37=o1|17=e1|150=F|39=2|55=MSFT|"
     u"54=1|38=100|44=10.5|32=100|31=10.5|14=100|151=0|6=10.5|58=done|10=000",
     summarizeFixRecord,
     true,
     "title: ExecutionReport \xE2\x80\x94 Filled\n"
     "badge: OrdStatus = 2 (Filled) tone 1\n"
     "message: Text = done\n"
     "[Order] Symbol = MSFT\n[Order] Side = 1 (Buy)\n[Order] Quantity = 100\n[Order] Price = 10.5\n"
     "[Order] Client Order ID = c1\n[Order] Order = o1\n"
     "[Execution] ExecType = F (Trade)\n[Execution] ExecID = e1\n[Execution] Last quantity = 100\n"
     "[Execution] Last price = 10.5\n[Execution] Cumulative quantity = 100\n[Execution] Leaves quantity = 0\n"
     "[Execution] Average price = 10.5\n"
     "[Session] Sender = SELL\n[Session] Target = BUY\n[Session] Sequence = 12\n"
     "[Session] Sending time = 20240102-10:00:00\n"},
    {"fix execution report with ExecType only",
     kFormatFix,
     {},
     u"8=FIX.4.4|9=100|35=8|49=SELL|56=BUY|34=12|150=F|17=e1|10=000",
     summarizeFixRecord,
     true,
     "title: ExecutionReport \xE2\x80\x94 Trade\n"
     "badge: ExecType = F (Trade) tone 1\n"
     "[Execution] ExecID = e1\n"
     "[Session] Sender = SELL\n[Session] Target = BUY\n[Session] Sequence = 12\n"},
    {"fix message type without a gloss",
     kFormatFix,
     {},
     u"8=FIX.4.4|9=20|35=AE|55=IBM|11=c9|262=md1|10=000",
     summarizeFixRecord,
     true,
     "title: MsgType AE\n[] Symbol = IBM\n[] Client Order ID = c9\n[] MDReqID = md1\n"},
    {"fix without MsgType", kFormatFix, {}, u"8=FIX.4.4|9=20|55=IBM|10=000", summarizeFixRecord, false, ""},
    {"postgres csv error",
     kFormatPgCsv,
     {},
     kPgCsvLine,
     postgresCsv,
     true,
     "title: ERROR \xC2\xB7 SQLSTATE 23505\n"
     "badge: Severity = ERROR tone 4\n"
     "message: Message = duplicate key value violates unique constraint \"orders_pkey\"\n"
     "[] SQLSTATE = 23505 (unique_violation)\n"
     "[] Detail = Key (id)=(7) already exists.\n"
     "[Session] Database = shop\n[Session] User = app\n[Session] PID = 4242\n[Session] Application = psql\n"
     "[Session] Time = 2024-03-01 10:00:00.123 UTC\n"
     "[Query] Query = INSERT INTO orders VALUES (7)\n"},
    {"postgres json without severity",
     kFormatPgJson,
     {},
     u"{\"timestamp\":\"2024-03-01 10:00:00.123 UTC\",\"user\":\"app\",\"dbname\":\"shop\",\"pid\":4242,"
     u"\"message\":\"checkpoint starting\",\"state_code\":\"23506\",\"statement\":\"CHECKPOINT\"}",
     postgresJson,
     true,
     "title: LOG \xC2\xB7 SQLSTATE 23506\n"
     "message: Message = checkpoint starting\n"
     "[] SQLSTATE = 23506\n"
     "[Session] Database = shop\n[Session] User = app\n[Session] PID = 4242\n"
     "[Session] Time = 2024-03-01 10:00:00.123 UTC\n"
     "[Query] Query = CHECKPOINT\n"},
    {"postgres json with neither severity nor message",
     kFormatPgJson,
     {},
     u"{\"pid\":1}",
     postgresJson,
     false,
     ""},
    {"combined access log",
     kFormatApacheCombined,
     {},
     u"10.0.0.1 - frank [10/Oct/2023:13:55:36 -0700] \"GET /index.html HTTP/1.1\" 404 2326 "
     u"\"http://example.com/start\" \"Mozilla/5.0\"",
     summarizeHttpAccessRecord,
     true,
     "title: GET /index.html\n"
     "badge: Status = 404 (Not Found) tone 3\n"
     "[] Client = 10.0.0.1\n[] User = frank\n[] Bytes = 2326\n[] Time = 10/Oct/2023:13:55:36 -0700\n"
     "[] User-Agent = Mozilla/5.0\n[] Referrer = http://example.com/start\n"},
    {"access log without a request",
     kFormatApacheCommon,
     {},
     u"10.0.0.1 - - [10/Oct/2023:13:55:36 -0700] \"-\" 502 0",
     summarizeHttpAccessRecord,
     true,
     "title: (request)\n"
     "badge: Status = 502 (Bad Gateway) tone 4\n"
     "[] Client = 10.0.0.1\n[] Bytes = 0\n[] Time = 10/Oct/2023:13:55:36 -0700\n"},
    {"slow query",
     kFormatMySqlSlow,
     {},
     u"# Time: 2024-03-01T10:00:00.123456Z\n# User@Host: app[app] @ localhost []  Id: 42\n"
     u"# Query_time: 2.5  Lock_time: 0.000123 Rows_sent: 1  Rows_examined: 5000\n"
     u"SET timestamp=1709287200;\nSELECT * FROM orders;",
     summarizeSlowQueryRecord,
     true,
     "title: Slow query\n"
     "message: Query = SELECT * FROM orders;\n"
     "[] Query time = 2.50 s raw=2.5\n[] Lock time = 0.1 ms raw=0.000123\n[] Rows sent = 1\n"
     "[] Rows examined = 5000\n[] User = app[app] @ localhost []\n[] Time = 2024-03-01T10:00:00.123456Z\n"},
    {"qlik trace load",
     kFormatQlikScriptTrace,
     {},
     u"10:00:00\nOrders << orders.qvd\nLines fetched: 1,234",
     summarizeQlikTraceRecord,
     true,
     "title: Qlik \xC2\xB7 10:00:00\n"
     "message: Message = Orders << orders.qvd\nLines fetched: 1,234\n"
     "[] Time = 10:00:00\n[] Entries = 2\n[] Kind = load\n[] Target table = Orders\n[] Source = orders.qvd\n"
     "[] Lines fetched = 1,234\n"},
    {"qlik trace with an error",
     kFormatQlikScriptTrace,
     {},
     u"10:00:01\nFound an ENDIF statement, but there is no open IF statement.: ENDIF",
     summarizeQlikTraceRecord,
     true,
     "title: ERROR \xC2\xB7 Qlik Script\n"
     "badge: Status = ERROR tone 4\n"
     "message: Message = Found an ENDIF statement, but there is no open IF statement.: ENDIF\n"
     "[] Time = 10:00:01\n[] Entries = 1\n[] Kind = script error\n"
     "[] Error = Found an ENDIF statement, but there is no open IF statement.: ENDIF\n[] Statement = "
     "ENDIF\n"},
    {"qlik trace before the first time marker",
     kFormatQlikScriptTrace,
     {},
     u"plain text",
     summarizeQlikTraceRecord,
     true,
     "title: Qlik \xC2\xB7 before the first time marker\n"
     "message: Message = plain text\n"
     "[] Entries = 1\n[] Kind = trace\n"},
};

TEST(FormatSummariesTest, EachFormatSampleGivesItsSummary) {
  // A new sample needs only an entry in the table, as long as its summarizer can be called with a
  // record and a summary.
  test::expectPresenterCases(kCases);
}

TEST(FormatSummariesTest, SqlStatesAndFixTones) {
  // A missing name turns into an empty string, so the comparison fails instead of reading an empty
  // optional.
  EXPECT_EQ(sqlStateName(u"40P01").value_or(u""), u"deadlock_detected");
  // A code of full length that has no name. The JSON sample uses the same one, and its SQLSTATE
  // row shows the number without a name in parentheses.
  EXPECT_FALSE(sqlStateName(u"23506"));
  EXPECT_FALSE(sqlStateName(u"2350"));  // the whole code is compared
  // The argument is the status in words, not the code from the message: Filled, for instance,
  // rather than 2.
  EXPECT_EQ(toneOfFixStatus(u"Rejected"), SummaryTone::Error);
  EXPECT_EQ(toneOfFixStatus(u"Canceled"), SummaryTone::Warning);
  EXPECT_EQ(toneOfFixStatus(u"New"), SummaryTone::Neutral);
  // A missing status is told apart from an ordinary one: None here, Neutral for New.
  EXPECT_EQ(toneOfFixStatus(u""), SummaryTone::None);
}

// The function returns the number of columns when a line fits the layout and 0 when it does not.
// The form with 14 columns has no referrer; the one with 15 has it between the agent and the
// status.
TEST(FormatSummariesTest, IisDefaultLayoutLines) {
  struct Case {
    std::u16string_view line;
    int columns;
  };
  // The refused lines that have text each break one rule, so a check that stops working shows up
  // as its own failing row. The quoted agent splits at its space into 15 parts, a permitted count,
  // so it has to be refused for its content. The doubled space also yields 15 parts, one of them
  // empty. The lone asterisk passes as a target although it is no path.
  const Case kLines[] = {
      {u"2024-03-01 10:00:00 10.0.0.2 GET /a q=1 443 - 10.0.0.9 Mozilla/5.0 200 0 0 15", 14},
      {u"2024-03-01 10:00:00 10.0.0.2 GET /a - 80 - ::1 Mozilla/5.0 http://r/ 404 0 2 1", 15},
      {u"2024-03-01 10:00:00 fe80::1 OPTIONS * - 80 bob 10.0.0.9 curl/8 200 0 0 3", 14},
      {u"2024-03-01 10:00:00 10.0.0.2 GET /a - 80 - 10.0.0.9 Mozilla/5.0 http://r/ x 404 0 2 1", 0},  // 16
      {u"2024-03-01 10:00:00 10.0.0.2 GET /a - 80 - 10.0.0.9 \"Mozilla 5\" 200 0 0 15", 0},  // quoted agent
      {u"2024-03-01 10:00:00 10.0.0.2 get /a - 80 - 10.0.0.9 Mozilla/5.0 200 0 0 15", 0},    // method's case
      {u"2024-03-01 10:00:00 10.0.0.2 GET a - 80 - 10.0.0.9 Mozilla/5.0 200 0 0 15", 0},     // not a path
      {u"2024-03-01 10:00:00 10.0.0.2 GET /a - 123456 - 10.0.0.9 Mozilla/5.0 200 0 0 15", 0},  // port
      {u"2024-03-01 10:00:00 10.0.0.2 GET /a - 80 - host Mozilla/5.0 200 0 0 15", 0},      // client address
      {u"2024-03-01 10:00:00 10.0.0.2 GET /a - 80 - 10.0.0.9 Mozilla/5.0 600 0 0 15", 0},  // status
      {u"2024-03-01 10:00:00 10.0.0.2 GET /a - 80 - 10.0.0.9 Mozilla/5.0 200 0 0 12345678901", 0},
      {u"2024-03-01 10:00:00  10.0.0.2 GET /a - 80 - 10.0.0.9 Mozilla/5.0 200 0 0 15", 0},  // two spaces
      {u"", 0},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure, and the printed line
  // tells which row it was.
  for (const auto& c : kLines) EXPECT_EQ(iisDefaultLayoutColumns(c.line), c.columns) << toUtf8(c.line);
}

}  // namespace
}  // namespace qv
