/*
 * Feeds in-memory samples to detectFormatByContent and pins the chosen format, its exact score,
 * and in places the candidates and the wording of their reasons. A call takes a path, the head of
 * the text, its tail and an optional depth. The result holds the choice plus a candidate list in
 * which turned-down formats can stay, marked as rejected. Expected values are exact, so a changed
 * weight or reason text in a detection step shows up here. Two tests call the W3C field counter
 * and the IIS file name check directly, and the tests share no state and can run in any order.
 */
#include "formats/detection/ContentDetection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "formats/detection/W3cFieldNames.h"

namespace qv {
namespace {

// Each copy gets its own newline, so the text ends with one and holds exactly count lines. A count
// of zero or less gives an empty string.
std::u16string repeatLines(std::u16string_view line, int count) {
  std::u16string text;
  for (int i = 0; i < count; ++i) {
    text += line;
    text += u'\n';
  }
  return text;
}

// Returns the first entry of the kind, rejected or not, so callers check the rejected flag
// themselves; null means the kind is not listed at all. The pointer points into
// detection.candidates, so the detection must be a named object that outlives it, not the
// temporary of a call.
const DetectionCandidate* candidateOf(const ContentDetection& detection, FormatKind kind) {
  for (const auto& c : detection.candidates) {
    if (c.kind == kind) return &c;
  }
  return nullptr;
}

// One sample per row, with an empty tail, so the outcome rests on the path and the head alone.
// Some rows differ in the path only: the same access-log lines are kFormatApacheCommon as
// access.log but kFormatNginx under /var/log/nginx/. The last few rows have very short heads and a
// telling file name, and they score 74.
TEST(ContentDetectionTest, EachFamilyIsRecognised) {
  struct Case {
    std::u16string_view path;
    // An owning string, because many rows build the head with repeatLines and a view would outlive
    // that temporary.
    std::u16string head;
    FormatKind kind;
    std::int32_t score;
  };
  // A request line without any # directive, so the web.log row must be recognised from the shape
  // of its lines; it gets 88, against 97 for the row with the directives.
  const std::u16string iisLine =
      u"2024-01-01 10:00:00 10.0.0.1 GET /index.html - 80 - 192.168.1.5 Mozilla/5.0 - 200 0 0 15";
  const std::u16string pgRow =
      u"2024-05-01 10:00:00.123 UTC,\"app\",\"shop\",4242,\"10.0.0.1:5000\",663,1,\"SELECT\",2024-05-01 "
      u"09:00:00 UTC,3/7,0,ERROR,42P01,\"relation missing\",,,,,,\"select 1\",8,,\"psql\",\"client "
      u"backend\",,0";
  const Case cases[] = {
      {u"a.hl7", u"MSH|^~\\&|APP|FAC|||202405011000||ADT^A01|1|P|2.5\rPID|1||42", kFormatHl7, 95},
      {u"a.edi", u"ISA*00*          *00*          *ZZ*SENDER~GS*PO~", kFormatX12, 95},
      {u"a.edi", u"UNA:+.? 'UNB+UNOA:1+SENDER+RECEIVER'", kFormatEdifact, 95},
      {u"a.fix", repeatLines(u"8=FIX.4.2|9=65|35=D|49=A|56=B|10=123|", 4), kFormatFix, 95},
      {u"u_ex240101.log",
       u"#Software: Microsoft Internet Information Services 10.0\n#Version: 1.0\n#Date: 2024-01-01 00:00:00\n"
       u"#Fields: date time s-ip cs-method cs-uri-stem\n2024-01-01 10:00:00 10.0.0.1 GET /a\n",
       kFormatIis, 97},
      {u"web.log", repeatLines(iisLine, 4), kFormatIis, 88},
      {u"slow.log",
       u"# Time: 2024-05-01T10:00:00Z\n# User@Host: a[a] @ h []  Id: 5\n# Query_time: 2.5  Lock_time: 0\n"
       u"SELECT 1;\n",
       kFormatMySqlSlow, 90},
      {u"general.log",
       u"/usr/sbin/mysqld, Version: 8.0.36. started with:\nTcp port: 3306  Unix socket: /tmp/mysql.sock\n"
       u"Time                 Id Command    Argument\n2024-05-01T10:00:00.000000Z\t    5 Query\tSELECT 1\n",
       kFormatMySqlGeneral, 90},
      {u"a.xml", u"<?xml version=\"1.0\"?>\n<root><a/></root>\n", kFormatXml, 85},
      {u"a.txt", u"  <!DOCTYPE html>\n<html><body></body></html>", kFormatHtml, 85},
      {u"a.log", repeatLines(u"{\"level\":\"info\",\"msg\":\"hi\"}", 5), kFormatJsonl, 90},
      {u"a.log", repeatLines(u"{\"@t\":\"2024-05-01T10:00:00Z\",\"@mt\":\"hi\"}", 10), kFormatClef, 92},
      {u"a.log",
       repeatLines(u"{\"log\":\"hi\\n\",\"stream\":\"stdout\",\"time\":\"2024-05-01T10:00:00Z\"}", 3),
       kFormatDocker, 92},
      {u"a.log",
       repeatLines(u"{\"timestamp\":\"2024-05-01\",\"error_severity\":\"LOG\",\"message\":\"x\"}", 3),
       kFormatPgJson, 92},
      {u"a.json", u"{\n  \"items\": [1, 2.5e3, true, null, \"x\"]\n}\n", kFormatJson, 95},
      {u"trace.txt", u"10:00:00\nT << S\nLines fetched: 5\n10:00:01\nU << V\nLines fetched: 7\n10:00:02\n",
       kFormatQlikScriptTrace, 93},
      {u"a.log", repeatLines(u"2024-05-01T10:00:00.123456789Z stdout F hello", 3), kFormatCri, 95},
      {u"a.log", repeatLines(u"<34>1 2024-05-01T10:00:00Z host app 1 ID47 - message", 3), kFormatSyslog5424,
       90},
      {u"a.log", repeatLines(u"Oct 11 22:14:15 host CEF:0|Vendor|Product|1.0|100|Attack|10|src=1.2.3.4", 3),
       kFormatCef, 90},
      {u"a.log", repeatLines(u"LEEF:1.0|Vendor|Product|1.0|100|src=1.2.3.4", 3), kFormatLeef, 90},
      {u"access.log",
       repeatLines(u"127.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET /a HTTP/1.0\" 200 2326", 3),
       kFormatApacheCommon, 85},
      {u"access.log",
       repeatLines(
           u"127.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET /a HTTP/1.0\" 200 2326 \"-\" \"curl/8\"", 3),
       kFormatApacheCombined, 85},
      {u"/var/log/nginx/access.log",
       repeatLines(u"127.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET /a HTTP/1.0\" 200 2326", 3),
       kFormatNginx, 85},
      {u"messages", repeatLines(u"Oct 11 22:14:15 host app[42]: started", 3), kFormatSyslog3164, 85},
      {u"a.txt", u"GET /x HTTP/1.1\nHost: a\nAccept: */*\n\n", kFormatHttp, 80},
      {u"a.log", repeatLines(u"ts=2024-05-01T10:00:00Z level=info msg=\"hi there\" user=7", 4), kFormatLogfmt,
       75},
      {u"postgresql.log", repeatLines(pgRow, 3), kFormatPgCsv, 85},
      {u"a.log", repeatLines(u"[2024-05-01 10:00:00.123] [INFO] [Billing] charged", 3), kFormatAppLog, 92},
      {u"a.log", repeatLines(u"2024-05-01 10:00:00,123 INFO com.acme.Billing - charged", 3), kFormatAppLog,
       86},
      {u"a.csv", u"time,level,message\n" + repeatLines(u"2024-05-01,info,hello", 11), kFormatCsv, 88},
      {u"a.tsv", u"time\tlevel\tmessage\n" + repeatLines(u"2024-05-01\tinfo\thello", 11), kFormatTsv, 88},
      {u"a.txt", repeatLines(u"1|2|3|4", 12), kFormatDelimitedPipe, 84},
      {u"settings.ini", u"[main]\nkey=value\n", kFormatIni, 74},
      {u"app.properties", u"a=b\n", kFormatProperties, 74},
      {u".env.local", u"A=1\n", kFormatEnv, 74},
      {u"compose.yml", u"services:\n  web:\n    image: x\n", kFormatYaml, 74},
  };
  for (const Case& c : cases) {
    ContentDetection detection = detectFormatByContent(c.path, c.head, {});
    // Kind and score alone would not tell which row failed, so the trace adds the path and up to
    // 60 code units of the head. Starting at position 0, substr also accepts a shorter head.
    SCOPED_TRACE(toUtf8(c.path) + " " + toUtf8(c.head.substr(0, 60)));
    EXPECT_EQ(detection.kind, c.kind);
    EXPECT_EQ(detection.score, c.score);
    // The assertion ends the test before the next line can dereference a missing winner.
    auto winner = detection.winningCandidate();
    ASSERT_TRUE(winner);
    EXPECT_FALSE(winner->reasons.empty());
    // The boundary lies between the pipe row and the Apache rows: a score of 84 is level 2 and 85
    // is level 3. No row here scores below 74, so lower levels are not covered by this check.
    EXPECT_EQ(confidenceLevel(detection.score), c.score > 84 ? 3 : 2);
    // With choiceOnly the kind and the score have to agree with the full run. Candidates and
    // reasons are not compared, so that depth may leave them incomplete.
    const ContentDetection chosen = detectFormatByContent(c.path, c.head, {}, DetectionDepth::choiceOnly);
    EXPECT_EQ(chosen.kind, c.kind);
    EXPECT_EQ(chosen.score, c.score);
  }
}

// Ordinary sentences contain commas and a semicolon, yet must not pass as delimited data. Plain
// text is the fallback: it has score 0 and level 0 but is still listed as a candidate with a
// reason of its own, so winningCandidate can be used on it.
TEST(ContentDetectionTest, ProseIsPlainText) {
  const std::u16string prose =
      u"It was a bright cold day in April, and the clocks were striking thirteen.\n"
      u"Winston Smith, his chin nuzzled into his breast, slipped quickly through the doors.\n"
      u"The hallway smelt of boiled cabbage and old rag mats; at one end of it a poster hung.\n";
  ContentDetection detection = detectFormatByContent(u"novel.txt", prose, prose);
  EXPECT_EQ(detection.kind, kFormatText);
  EXPECT_EQ(detection.score, 0);
  EXPECT_EQ(confidenceLevel(detection.score), 0);
  ASSERT_FALSE(detection.candidates.empty());
  EXPECT_EQ(detection.candidates.front().kind, kFormatText);
  EXPECT_EQ(detection.candidates.front().reasons.front(), u"no format matched with enough confidence");
  EXPECT_EQ(detection.winningCandidate()->score, 0);
  EXPECT_EQ(detection.sampledLines, 5u);  // the tail's first line is skipped
  // The sample serves as head and tail, 3 lines each, which gives 3 + 2 = 5 sampled lines. The
  // characters of the skipped tail line are counted all the same, hence the full double size.
  EXPECT_EQ(detection.sampledChars, prose.size() * 2);

  // Without a path and without content the result is still plain text, not an empty one. With a
  // telling extension, as in the next call, the name alone is enough for level 2.
  EXPECT_EQ(detectFormatByContent({}, {}, {}).kind, kFormatText);
  ContentDetection yaml = detectFormatByContent(u"x.yaml", {}, {});
  EXPECT_EQ(yaml.kind, kFormatYaml);
  EXPECT_EQ(confidenceLevel(yaml.score), 2);
}

// The count depends on known names, not on the number of words: four made-up words give 0. Letter
// case does not matter (SC-STATUS counts), tabs and repeated spaces separate words, and without
// the colon after #Fields nothing is counted.
TEST(ContentDetectionTest, OnlyW3cFieldNamesCountAsNamedFields) {
  struct Case {
    std::u16string_view line;
    std::size_t count;
  };
  constexpr Case kCases[] = {
      {u"#Fields: date time s-ip cs(User-Agent) SC-STATUS", 5},
      {u"#Fields: alpha beta gamma delta", 0},
      {u"#Fields:\t date  ::time\tx-custom", 2},
      {u"#Fields date time", 0},
      {u"#Fields:", 0},
  };
  for (const Case& c : kCases) EXPECT_EQ(countW3cFieldNames(c.line), c.count) << utf16ToUtf8(c.line);

  // Words that are no W3C fields neither add the candidate nor name fields in its reasons.
  const ContentDetection made =
      detectFormatByContent(u"a.log", u"#Remark: x\n#Fields: alpha beta gamma delta\nalpha beta\n", {});
  // Null is stricter than rejected: the kind may not even be listed as turned down.
  EXPECT_EQ(candidateOf(made, kFormatIis), nullptr);
}

// Reasons are compared as whole ordered lists in places, so their order is fixed as well as their
// text. In the first sample, date, time and s-ip make the 3 fields, and #Software and #Fields make
// the 2 directives.
TEST(ContentDetectionTest, CandidatesAndReasons) {
  ContentDetection iis = detectFormatByContent(
      u"u_ex240101.log",
      u"#Software: Microsoft Internet Information Services 10.0\n#Fields: date time s-ip\n", {});
  EXPECT_EQ(iis.candidates.front().reasons,
            (std::vector<std::u16string>{u"#Fields directive naming 3 W3C fields",
                                         u"#Software: Microsoft Internet Information Services",
                                         u"2 W3C directives", u"IIS log file name (u_ex240101.log)"}));

  // Each CLEF record is also a JSON line, so both kinds match; the more specific one wins by 92 to
  // 90 and the general one stays second in the list with its own reasons.
  ContentDetection clef = detectFormatByContent(
      u"a.log", repeatLines(u"{\"@t\":\"2024-05-01T10:00:00Z\",\"@mt\":\"hi\"}", 10), {});
  ASSERT_GE(clef.candidates.size(), 2u);
  EXPECT_EQ(clef.candidates[1].kind, kFormatJsonl);
  EXPECT_EQ(clef.candidates[1].score, 90);
  EXPECT_EQ(clef.candidates[1].reasons.front(), u"10 records are complete JSON values");

  // A text that ends inside an open object and array still counts as JSON, at a lower score than
  // the 95 of the complete document above. The .json name adds 5 here, from 80 to 85.
  EXPECT_EQ(detectFormatByContent(u"a.txt", u"{\"a\": [1, 2", {}).score, 80);
  EXPECT_EQ(detectFormatByContent(u"a.json", u"{\"a\": [1, 2", {}).score, 85);
  // A wrong character, unlike an early end, rejects JSON even under a .json name. Line and column
  // count from 1: on the second line two spaces, the quoted key, the colon and a space fill
  // columns 1 to 7, so x is at column 8.
  ContentDetection bad = detectFormatByContent(u"a.json", u"{\n  \"a\": x}", {});
  EXPECT_EQ(bad.kind, kFormatText);
  const DetectionCandidate* json = candidateOf(bad, kFormatJson);
  ASSERT_TRUE(json && json->rejected);
  EXPECT_EQ(json->reasons.front(), u"not JSON: unexpected 'x' at line 2, column 8");
  ContentDetection followed = detectFormatByContent(u"a.txt", u"{}\nmore", {});
  const DetectionCandidate* trailing = candidateOf(followed, kFormatJson);
  ASSERT_TRUE(trailing && trailing->rejected);
  EXPECT_EQ(trailing->reasons.front(), u"text after the first JSON value at line 2, column 1");

  // Heads that only the learnt order reads: the level comes first.
  ContentDetection levelFirst =
      detectFormatByContent(u"a.log", repeatLines(u"INFO 2024-05-01 10:00:00 [Billing] charged", 4), {});
  EXPECT_EQ(levelFirst.kind, kFormatAppLog);
  // Same score as the Billing row of the first test that has the timestamp in front, so putting
  // the level first costs nothing.
  EXPECT_EQ(levelFirst.score, 86);
  EXPECT_EQ(levelFirst.candidates.front().reasons,
            (std::vector<std::u16string>{u"4/4 lines in one layout (level, timestamp, component)"}));
}

TEST(ContentDetectionTest, ApplicationLogReasonsCountRecordStarts) {
  const std::u16string sample =
      u"[2024-05-01 10:00:00.123] [INFO] [Billing] charged\n"
      u"java.lang.IllegalStateException: boom\n"
      u"\tat com.acme.Billing.charge(Billing.java:10)\n"
      u"[2024-05-01 10:00:01.000] [WARN] [Billing] retry\n"
      u"[2024-05-01 10:00:02.000] [INFO] [Billing] done\n";
  ContentDetection result = detectFormatByContent(u"a.log", sample, {});
  ASSERT_EQ(result.kind, kFormatAppLog);
  const std::vector<std::u16string> reasons = result.candidates.front().reasons;
  // Guards the front and back accesses below. The first and last reasons have fixed places; the
  // one about continuation lines may stand anywhere, so it is searched for.
  ASSERT_GE(reasons.size(), 3u);
  EXPECT_EQ(reasons.front(), u"3 record starts [timestamp] [severity]");
  EXPECT_NE(std::find(reasons.begin(), reasons.end(),
                      u"2 continuation or other lines (stack traces, payloads, text)"),
            reasons.end());
  EXPECT_EQ(reasons.back(), u"3/5 sampled lines start a record");
}

// Checks how the share of evenly split lines, the file name and a header row affect the score, and
// what happens when two delimiters fit equally well.
TEST(ContentDetectionTest, DelimitedScores) {
  std::u16string sample = u"a,b,c,d,e\n";
  for (int i = 0; i < 17; ++i) sample += u"1,2,3,4,5\n";
  sample += u"1,2,3,4\n1,2,3,4\n";  // 18 of 20 lines have 5 columns
  ContentDetection csv = detectFormatByContent(u"x.csv", sample, {});
  EXPECT_EQ(csv.kind, kFormatCsv);
  EXPECT_EQ(csv.score, 88);
  EXPECT_EQ(csv.candidates.front().columns, 5u);
  EXPECT_EQ(csv.candidates.front().reasons,
            (std::vector<std::u16string>{u"18/20 records split into 5 columns by comma (quotes respected)",
                                         u"the first line names the columns", u".csv extension"}));
  // Without the .csv name the same 18 of 20 lines score 6 less. With 20 of 20 lines in five
  // columns, the .txt name reaches 88 by itself, as the consistent sample below shows.
  EXPECT_EQ(detectFormatByContent(u"x.txt", sample, {}).score, 82);
  // A header line must split cleanly: text after a closing quote makes it no header.
  std::u16string stray = u"a,\"b\"x,c,d,e\n" + sample.substr(sample.find(u'\n') + 1);
  // Plain auto copies the list. A reference would dangle, because the detection it belongs to is a
  // temporary that ends with this statement.
  const auto strayReasons = detectFormatByContent(u"x.csv", stray, {}).candidates.front().reasons;
  EXPECT_EQ(std::count(strayReasons.begin(), strayReasons.end(), u"the first line names the columns"), 0);
  std::u16string consistent = u"a,b,c,d,e\n" + repeatLines(u"1,2,3,4,5", 19);
  EXPECT_EQ(detectFormatByContent(u"x.txt", consistent, {}).score, 88);

  // Both delimiters give three columns on each line: commas split it into 1, 2;3 and 4;5,
  // semicolons into 1,2 and 3,4 and 5. The scores tie at 74, comma comes first, and its last
  // reason names the rival.
  ContentDetection tie = detectFormatByContent(u"x.txt", repeatLines(u"1,2;3,4;5", 12), {});
  ASSERT_GE(tie.candidates.size(), 2u);
  EXPECT_EQ(tie.candidates[0].kind, kFormatCsv);
  EXPECT_EQ(tie.candidates[0].score, 74);
  EXPECT_EQ(tie.candidates[1].kind, kFormatCsvSemicolon);
  EXPECT_EQ(tie.candidates[1].score, 74);
  EXPECT_EQ(tie.candidates[0].reasons.back(), u"ambiguous: CSV (semicolon) splits the sample as well");

  // Two comma columns without a .csv name prove nothing; with a name that splits nothing, the name decides.
  EXPECT_EQ(detectFormatByContent(u"x.txt", repeatLines(u"1,2", 12), {}).kind, kFormatText);
  ContentDetection named = detectFormatByContent(u"x.csv", u"just words\nand more words\nnothing else\n", {});
  EXPECT_EQ(named.kind, kFormatCsv);
  EXPECT_EQ(named.score, 74);
}

// Looks candidates up by kind instead of taking the winner, because several rows expect the kind
// to be turned down and still be listed with a reason.
TEST(ContentDetectionTest, RequestLinesAndScriptTraceScores) {
  const std::u16string iisLine =
      u"2024-01-01 10:00:00 10.0.0.1 GET /index.html - 80 - 192.168.1.5 Mozilla/5.0 - 200 0 0 15";
  // Three markers but a single load, which gives 70; the sample of the first test, with two loads
  // between its three markers, reaches 93.
  const std::u16string trace = u"10:00:00\n10:00:01\n10:00:02\nT << S\nLines fetched: 5\n";
  struct Case {
    std::u16string_view path;
    std::u16string head;
    FormatKind kind;
    std::int32_t score;  // 0: turned down
    // Left empty where the row checks the score only; the loop then skips the comparison.
    std::u16string_view firstReason;
  };
  // The rows show how evidence adds up for one request line: 80 with an IIS file name, 65 without
  // it, and 0 once a plain line follows. Three such lines with the name reach 92. The name alone,
  // without a request line, leads to rejection.
  const Case cases[] = {
      {u"u_ex240101.log", repeatLines(iisLine, 3), kFormatIis, 92,
       u"3/3 lines: date time, IP, method + URI, status substatus win32-status"},
      {u"u_ex240101.log", iisLine, kFormatIis, 80, {}},
      {u"web.log", iisLine, kFormatIis, 65, {}},
      {u"web.log", iisLine + u"\nplain words\n", kFormatIis, 0, {}},
      {u"u_extend12.log", u"plain words\n", kFormatIis, 0,
       u"the file name looks like an IIS log (u_extend12.log), but no sampled line is a W3C request"},
      {u"trace.txt", trace, kFormatQlikScriptTrace, 70, u"3 standalone time markers (HH:mm:ss)"},
      {u"trace.txt", u"T << S\nplain words\n", kFormatQlikScriptTrace, 0,
       u"0 standalone time markers (HH:mm:ss)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(toUtf8(c.path) + " " + toUtf8(c.head.substr(0, 40)));
    ContentDetection detection = detectFormatByContent(c.path, c.head, {});
    const DetectionCandidate* candidate = candidateOf(detection, c.kind);
    ASSERT_TRUE(candidate);
    EXPECT_EQ(candidate->score, c.score);
    // In these rows a score of 0 and the rejected flag go together, so a rejected candidate may
    // not keep points it had gathered.
    EXPECT_EQ(candidate->rejected, c.score == 0);
    if (!c.firstReason.empty()) {
      EXPECT_EQ(candidate->reasons.front(), c.firstReason);
    }
  }
}

// Reaching the end is the real check, since the assertion asks for no particular format. Ten
// million open braces would exhaust the stack of a parser that makes one nested call per brace;
// the others stress runs of quotes, 60 rows of 100,000 commas each, and a million empty lines.
TEST(ContentDetectionTest, HostileSamplesFinish) {
  const std::u16string samples[] = {
      std::u16string(10'000'000, u'{'), std::u16string(1'000'000, u'"'),
      std::u16string(1'000'000, u'['),  repeatLines(std::u16string(100'000, u','), 60),
      std::u16string(1'000'000, u'\n'),
  };
  for (const auto& sample : samples) {
    // Passing the sample as head and tail makes both paths handle the large input.
    ContentDetection detection = detectFormatByContent(u"x.json", sample, sample);
    EXPECT_FALSE(detection.candidates.empty());
  }
}

// FIX needs more than half of the lines: 3 of 5 and 21 of 40 pass, while 2 of 4 and 20 of 40,
// exact halves, do not. The slow-log part checks which header lines bring in that kind.
TEST(ContentDetectionTest, FixNeedsMostHeadLinesAndSlowLogHeadersTheirHash) {
  struct Case {
    int fixLines;
    int otherLines;
    bool fix;
  };
  // Lines holding a message first or last: the count may stop early only once the outcome is settled.
  const Case cases[] = {{3, 2, true}, {2, 2, false},  {2, 3, false},
                        {1, 0, true}, {21, 19, true}, {20, 20, false}};
  for (const Case& c : cases) {
    // The share is the same in both orders, so the outcome must be too; a count that stops early
    // on the first lines would differ between them.
    for (bool fixFirst : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << c.fixLines << " of " << c.fixLines + c.otherLines << (fixFirst ? " first" : " last"));
      std::u16string fix, other;
      for (int i = 0; i < c.fixLines; ++i) fix += u"8=FIX.4.2|9=65|35=D|10=123|\n";
      for (int i = 0; i < c.otherLines; ++i) other += u"plain words here\n";
      const ContentDetection d = detectFormatByContent(u"a.txt", fixFirst ? fix + other : other + fix, u"");
      // FIX need not win here. An absent candidate and a rejected one both count as not found.
      EXPECT_EQ(std::any_of(d.candidates.begin(), d.candidates.end(),
                            [](const DetectionCandidate& k) { return k.kind == kFormatFix && !k.rejected; }),
                c.fix);
    }
  }
  // Unlike the FIX check above, this one ignores the rejected flag: it tells whether the kind is
  // listed at all.
  const auto slow = [](std::u16string_view head) {
    const ContentDetection d = detectFormatByContent(u"a.log", head, u"");
    return std::any_of(d.candidates.begin(), d.candidates.end(),
                       [](const DetectionCandidate& k) { return k.kind == kFormatMySqlSlow; });
  };
  // The # Time header brings in the kind together with the Tcp port line, in either order. It is
  // not enough alone, nor does it count without its hash, whereas a # Query_time line suffices
  // without the port line.
  EXPECT_TRUE(slow(u"x\nTcp port: 3306\n# Time: 2024-05-01T10:00:00Z\n"));
  EXPECT_TRUE(slow(u"x\n# Time: 2024-05-01T10:00:00Z\nTcp port: 3306\n"));
  EXPECT_FALSE(slow(u"x\nTcp port: 3306\n Time: 2024-05-01T10:00:00Z\n"));
  EXPECT_FALSE(slow(u"x\n# Time: 2024-05-01T10:00:00Z\n"));
  EXPECT_TRUE(slow(u"select 1;\n# Query_time: 2.5  Lock_time: 0\n"));
}

// The choice alone must be the full detection's choice. Samples mix application-log lines with lines of
// the steps the choice may leave out (a CSV header and rows, script-trace markers and loads, access-log,
// syslog, logfmt and JSON lines), so that those steps sometimes win and sometimes lose by a little.
TEST(ContentDetectionTest, ChoiceAloneChoosesAsEveryStep) {
  // Pool 0 holds the application-log lines and pools 1 to 4 the competing kinds. The loop below
  // relies on this order, and on entry 0 of the second pool being the CSV header.
  const std::u16string_view pools[][3] = {
      {u"2024-05-01 10:00:00,123 INFO com.acme.Billing - charged",
       u"2024-05-01 10:00:01,5 WARN com.acme.Shop - a,b",
       u"[2024-05-01 10:00:00.123] [INFO] [Billing] charged"},
      {u"when,level,message", u"2024-05-01 10:00:00,INFO,charged", u"2024-05-01 10:00:02,WARN,late"},
      {u"10:00:00", u"T << S", u"Lines fetched: 5"},
      {u"127.0.0.1 - - [10/Oct/2000:13:55:36 -0700] \"GET /a HTTP/1.0\" 200 2326",
       u"Oct 11 22:14:15 host app[42]: up", u"ts=2024-05-01T10:00:00Z level=info msg=hi"},
      {u"{\"level\":\"info\",\"msg\":\"hi\"}", u"\tat com.acme.Billing.charge(Billing.java:10)",
       u"plain words"},
  };
  const std::u16string_view paths[] = {u"a.log", u"a.csv", u"a.txt", u"trace.txt", u"u_ex240101.log"};
  // A fixed seed makes each run build the same samples, so a failure can be repeated. Adding,
  // removing or reordering calls of next changes the samples after that point and with them the
  // two tallies.
  std::uint32_t seed = 12345;
  // Returns 0 to below - 1; below must not be 0. The unsigned product wraps at 32 bits by design,
  // and the shift drops the low bits, which repeat after short cycles in such a generator. The
  // first call turns 12345 into 3554416254, shifted 13884438, so next(4) gives 2 and the first
  // round's other is 3.
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  std::size_t appLogBeaten = 0;  // the application-log step scored, and another kind won
  std::size_t appLogWon = 0;
  for (int round = 0; round < 1200; ++round) {
    // The first pool's share and one or two others', line by line.
    const std::uint32_t other = 1 + next(4);
    // Drawn independently of other, so the two can be the same pool; adding 1 keeps pool 0 out of
    // both.
    const std::uint32_t third = 1 + next(4);
    // Ranges from 0 to 100 while pick below stops at 99, so a share of 0 leaves pool 0 out and 100
    // fills the sample from it.
    const std::uint32_t appShare = next(101);
    std::u16string head;
    // About one round in three puts the first entry of the other pool on top. For the CSV pool
    // that is the header, which otherwise could turn up just by chance among the rows.
    if (next(3) == 0) head += std::u16string(pools[other][0]) + u'\n';
    const std::uint32_t lines = 3 + next(50);
    for (std::uint32_t i = 0; i < lines; ++i) {
      const std::uint32_t pick = next(100);
      // What the share leaves over is split by parity. With appShare 40, a pick of 39 takes pool
      // 0, 40 takes other and 41 takes third.
      const std::uint32_t pool = pick < appShare ? 0 : (pick % 2 == 0 ? other : third);
      head += pools[pool][next(3)];
      head += u'\n';
    }
    const std::u16string_view path = paths[next(5)];
    // Holds the whole sample, not an excerpt, so that a mismatch found in one of the 1200 rounds
    // can be rebuilt from the message.
    SCOPED_TRACE(toUtf8(path) + "\n" + toUtf8(head));
    const ContentDetection full = detectFormatByContent(path, head, head);
    const ContentDetection chosen = detectFormatByContent(path, head, head, DetectionDepth::choiceOnly);
    ASSERT_EQ(chosen.kind, full.kind);
    ASSERT_EQ(chosen.score, full.score);
    // The layout learnt from the head is part of the contract as well: leaving out steps may not
    // change its count.
    EXPECT_EQ(chosen.headLayout.tally.layout().count, full.headLayout.tally.layout().count);
    const DetectionCandidate* appLog = candidateOf(full, kFormatAppLog);
    // A round is tallied only if the application-log candidate could have won by its score, so
    // rounds without a real contest count on neither side.
    if (appLog && !appLog->rejected && appLog->score >= kMinWinningScore)
      ++(full.kind == kFormatAppLog ? appLogWon : appLogBeaten);
  }
  // Both sides of the choice were met often.
  EXPECT_GT(appLogBeaten, 50u);
  // If the samples drifted to one side, the comparisons above could pass without testing a close
  // choice; these two minimums make that fail.
  EXPECT_GT(appLogWon, 50u);
}

// Accepted names have 4, 6 or 8 digits after ex, or digits after extend, with u_ in front or not,
// letter case ignored, and a suffix such as _x is allowed before .log.
TEST(ContentDetectionTest, IisLogFileNames) {
  for (std::u16string_view name :
       {u"u_ex240101.log", u"EX2401.LOG", u"u_extend12.log", u"u_ex24010112_x.log"})
    EXPECT_TRUE(isIisLogFileName(name)) << utf16ToUtf8(name);
  // Each name breaks one condition: 3 or 9 digits after ex, none or 7 after extend, another
  // extension, another prefix.
  for (std::u16string_view name : {u"ex240.log", u"ex123456789.log", u"extend.log", u"extend1234567.log",
                                   u"u_ex240101.txt", u"in240101.log"})
    EXPECT_FALSE(isIisLogFileName(name)) << utf16ToUtf8(name);
}

}  // namespace
}  // namespace qv
