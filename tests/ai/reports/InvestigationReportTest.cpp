#include <gtest/gtest.h>

#include "ai/reports/InvestigationReportJson.h"
#include "ai/reports/InvestigationReportText.h"
#include "ai/reports/ReportFixture.h"
#include "ai/trace/InvestigationJournal.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// The sink of a report that must be taken whole.
struct Report {
  bool written = false;
  std::string text;
};

Report textReport(InvestigationReportOptions options, std::vector<TraceEvent> events = test::reportedEvents(),
                  InvestigationInfo info = test::reportedInvestigation(), bool whole = true) {
  BoundedStringSink sink(1 << 20);
  const bool written =
      writeInvestigationReportText(sink, info, test::sourceOf(events, whole), options, test::fixedContext());
  return {written, sink.text};
}

Report jsonReport(InvestigationReportOptions options,
                  std::vector<TraceEvent> events = test::reportedEvents()) {
  BoundedStringSink sink(1 << 20);
  const bool written = writeInvestigationReportJson(sink, test::reportedInvestigation(),
                                                    test::sourceOf(events), options, test::fixedContext());
  return {written, sink.text};
}

constexpr std::string_view kHead = R"(Varnek - AI Investigation Report
================================

What an AI client did through Varnek during one investigation: its tool calls, how each was authorized, what it
covered and what came of it, with references to Varnek's own records (Jobs, searches, evidence, alerts).
Not recorded: the AI's reasoning, its prompts or its internal state - nothing that did not pass through Varnek.
Every text below passed Varnek's AI Data Protection rules before it was recorded.

Investigation:   inv-00000000000000a1 - disk full
Client:          MCP over stdio (client process 42)
Started:         2026-03-01 10:00:00
Ended:           2026-03-01 10:10:00 - idle
Tool calls:      3 kept
Access policy:   ap-0123456789abcdef at the start; ap-fedcba9876543210 now (it changed) - the AI Access Report names the same identity
)";

constexpr std::string_view kSummary = R"(
Summary
-------
3 tool calls: 1 File SHA-256, 1 Search, 1 Status
Activity from 2026-03-01 10:00:00 to 2026-03-01 10:12:00
Denied: 1 (1 explicitDeny)
Not completed: 1 failed, 0 cancelled, 0 timed out, 0 incomplete
Scopes:
  /var/log
Varnek records it produced or read:
  Hash 5
Denials, failures and warnings:
  varnek_search denied - a Deny rule of the AI access rules covers it: rule r2
  varnek_hash_file failed: read error
  varnek_hash_file: file changed while read
)";

TEST(InvestigationReportTest, TheTextReportOfAStandardLevel) {
  const Report report = textReport(reportOptionsForLevel(InvestigationReportLevel::Standard));
  EXPECT_TRUE(report.written);
  // The paths are shortened in the texts, the longer path first so that app.log.1 keeps its digit.
  EXPECT_EQ(
      report.text,
      test::crlfLines(
          std::string(kHead) +
          R"(Report:          standard - generated 2026-03-01 11:00:00 by Varnek 1.2.0 (abc1234); exact paths not included
)" + std::string(kSummary) +
          R"(
Timeline
--------
10:00:00  status read  [varnek_status]
          -> completed (250 ms)
10:01:00  search in .../app.log  [varnek_search]
          -> denied - a Deny rule of the AI access rules covers it (90.0 s)
          Decided by: rule r2
          Paths: .../app.log
10:02:00  hash of .../app.log and .../app.log.1  [varnek_hash_file]
          -> failed: bytes 1200 (10 min)
          Scope: /var/log
          Paths: .../app.log; .../app.log.1
          Related: Hash 5 (still hashing); Job 9
          Message: read error
          Warning: file changed while read

End of report.
)"));
}

TEST(InvestigationReportTest, TheSummaryLevelEndsAfterTheSummary) {
  const Report report = textReport(reportOptionsForLevel(InvestigationReportLevel::Summary));
  EXPECT_EQ(
      report.text,
      test::crlfLines(
          std::string(kHead) +
          R"(Report:          summary - generated 2026-03-01 11:00:00 by Varnek 1.2.0 (abc1234); exact paths not included
)" + std::string(kSummary) +
          "\nEnd of report.\n"));
}

TEST(InvestigationReportTest, TheHeadFollowsTheInvestigationsState) {
  InvestigationInfo open = test::reportedInvestigation();
  open.reason = InvestigationEndReason::none;
  open.accessPolicy.clear();
  open.dropped = 1200;
  open.events = 1500;
  const std::string text =
      textReport(reportOptionsForLevel(InvestigationReportLevel::Standard), {}, open).text;
  for (std::string_view line :
       {"Ended:           still open\r\n",
        "Tool calls:      1,500 kept, 1,200 more not kept (the investigation's size bound)\r\n",
        "Access policy:   - at the start; ap-fedcba9876543210 now (it changed)", "0 tool calls\r\n",
        "Timeline\r\n--------\r\n(no event of the chosen kinds)\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST(InvestigationReportTest, PollsAndAnUnreadableTraceAreTold) {
  std::vector<TraceEvent> events = test::reportedEvents();
  events[0].phase = u"poll";
  const Report standard = textReport(reportOptionsForLevel(InvestigationReportLevel::Standard), events,
                                     test::reportedInvestigation(), false);
  EXPECT_NE(standard.text.find("3 tool calls: 1 File SHA-256, 1 Search\r\n"), std::string::npos);
  EXPECT_EQ(standard.text.find("status read"), std::string::npos);
  EXPECT_NE(standard.text.find("(the trace could not be read whole - the report is partial)\r\n"),
            std::string::npos);
  EXPECT_NE(standard.text.find("(the trace could not be read whole - the timeline is partial)\r\n"),
            std::string::npos);
  EXPECT_NE(
      textReport(reportOptionsForLevel(InvestigationReportLevel::FullAudit), events).text.find("status read"),
      std::string::npos);
}

TEST(InvestigationReportTest, TheFirstRefusedWriteEndsTheReport) {
  // Refuses the third write: the first line and its CR LF are all that is written.
  struct CountingSink final : ReportSink {
    bool write(std::string_view bytes) override {
      if (++writes >= 3) return false;
      text += bytes;
      return true;
    }
    int writes = 0;
    std::string text;
  } sink;
  EXPECT_FALSE(writeInvestigationReportText(
      sink, test::reportedInvestigation(), test::sourceOf(test::reportedEvents()),
      reportOptionsForLevel(InvestigationReportLevel::Standard), test::fixedContext()));
  EXPECT_EQ(sink.text, "Varnek - AI Investigation Report\r\n");
  EXPECT_EQ(sink.writes, 3);

  BoundedStringSink small(100);
  EXPECT_FALSE(writeInvestigationReportJson(
      small, test::reportedInvestigation(), test::sourceOf(test::reportedEvents()),
      reportOptionsForLevel(InvestigationReportLevel::Standard), test::fixedContext()));
  EXPECT_TRUE(small.overflow);
  EXPECT_TRUE(small.text.empty());
}

TEST(InvestigationReportTest, TheJsonReportOfAStandardLevel) {
  const Report report = jsonReport(reportOptionsForLevel(InvestigationReportLevel::Standard));
  EXPECT_TRUE(report.written);
  EXPECT_EQ(
      report.text,
      std::string(
          R"json({"kind":"varnek.aiInvestigationReport","schemaVersion":1,"compatibility":"Members may be added withi)json"
          R"json(n schemaVersion 1; a reader ignores members it does not know. A change of meaning is a new schemaVer)json"
          R"json(sion.","notRecorded":"The activity never holds the AI's reasoning, its prompts or its internal state)json"
          R"json(, the raw tool requests, secrets (masked by AI Data Protection), or anything that did not pass throu)json"
          R"json(gh Varnek.","generated":"2026-03-01T11:00:00.0000000Z","product":{"name":"Varnek","version":"1.2.0",)json"
          R"json("commit":"abc1234"},"level":"standard","options":{"timeline":true,"toolCalls":true,"parameters":fals)json"
          R"json(e,"excerpts":false,"exactPaths":false,"nodeIds":false,"pollEvents":false},"investigation":{"id":"inv)json"
          R"json(-00000000000000a1","title":"disk full","started":"2026-03-01T10:00:00.0000000Z","ended":"2026-03-01T)json"
          R"json(10:10:00.0000000Z","end":"idle","origin":{"transport":"stdio","relayPid":42},"client":"MCP over stdi)json"
          R"json(o (client process 42)","accessPolicy":"ap-0123456789abcdef","accessPolicyNow":"ap-fedcba9876543210",)json"
          R"json("events":3,"dropped":0},"summary":{"toolCalls":3,"denied":1,"failed":1,"cancelled":0,"timedOut":0,"i)json"
          R"json(ncomplete":0,"firstActivity":"2026-03-01T10:00:00.0000000Z","lastActivity":"2026-03-01T10:12:00.0000)json"
          R"json(000Z","operations":{"File SHA-256":1,"Search":1,"Status":1},"denials":{"explicitDeny":1},"scopes":[")json"
          R"json(/var/log"],"artifacts":["Hash 5"],"problems":["varnek_search denied - a Deny rule of the AI access r)json"
          R"json(ules covers it: rule r2","varnek_hash_file failed: read error","varnek_hash_file: file changed while)json"
          R"json( read"],"traceReadWhole":true},"events":[{"seq":1,"investigationId":"inv-00000000000000a1","started")json"
          R"json(:"2026-03-01T10:00:00.0000000Z","finished":"2026-03-01T10:00:00.2500000Z","tool":"varnek_status","op)json"
          R"json(eration":"status","status":"completed","decision":"allowed","accessPolicy":"ap-0123456789abcdef","su)json"
          R"json(mmary":"status read"},{"seq":2,"investigationId":"inv-00000000000000a1","started":"2026-03-01T10:01:)json"
          R"json(00.0000000Z","finished":"2026-03-01T10:02:30.0000000Z","tool":"varnek_search","operation":"search",")json"
          R"json(status":"denied","decision":"explicitDeny","decisionDetail":"rule r2","accessPolicy":"ap-0123456789a)json"
          R"json(bcdef","summary":"search in .../app.log","paths":[".../app.log"]},{"seq":3,"investigationId":"inv-)json"
          R"json(00000000000000a1","started":"2026-03-01T10:02:00.0000000Z","finished":"2026-03-01T10:12:00.0000000Z")json"
          R"json(,"tool":"varnek_hash_file","operation":"fileHash","status":"failed","decision":"allowed","accessPoli)json"
          R"json(cy":"ap-0123456789abcdef","summary":"hash of .../app.log and .../app.log.1","scope":"/var/log","re)json"
          R"json(sults":[{"k":"bytes","v":"1200"}],"refs":[{"kind":"hash","id":"5","label":"Hash 5","role":"started"})json"
          R"json(,{"kind":"job","id":"9","label":"Hashing"}],"paths":[".../app.log",".../app.log.1"],"warnings":["f)json"
          R"json(ile changed while read"],"error":"read error","refsNow":[{"kind":"hash","id":"5","now":"still hashin)json"
          R"json(g"},{"kind":"job","id":"9","now":""}]}]})json") +
          "\n");
}

TEST(InvestigationReportTest, TheJsonSummaryLevelHasNoEvents) {
  const Report report = jsonReport(reportOptionsForLevel(InvestigationReportLevel::Summary), {});
  EXPECT_TRUE(report.written);
  EXPECT_TRUE(report.text.ends_with(R"("operations":{},"denials":{},"traceReadWhole":true}})"
                                    "\n"))
      << report.text;
  EXPECT_EQ(report.text.find("\"events\":["), std::string::npos);
  EXPECT_EQ(report.text.find("\"nodeId\""), std::string::npos);
}

TEST(InvestigationReportTest, DurationsAndOutcomesReadForPeople) {
  const struct {
    std::int64_t ticks;
    std::u16string_view text;
  } durations[] = {
      {0, u""}, {-5, u""}, {2'500'000, u"250 ms"}, {900'000'000, u"90.0 s"}, {6'000'000'000, u"10 min"}};
  for (const auto& each : durations) EXPECT_EQ(reportDurationText(each.ticks), each.text) << each.ticks;
  EXPECT_EQ(reportTimeOfDay(0, test::fixedContext()), u"-");
  EXPECT_EQ(reportTimeOfDay(test::kTraceEpoch, {}), u"10:00:00");
  EXPECT_EQ(shortPathText(u"C:"), u"C:");
  EXPECT_EQ(shortPathText(u"/var/log/app.log"), u".../app.log");
  EXPECT_EQ(shortPathText(u"D:\\logs\\app.log"), u"...\\app.log");
  EXPECT_EQ(keyValueListText({{u"a", u"1"}, {u"b", u"2"}}), u"a 1; b 2");
}

}  // namespace
}  // namespace qv
