/*
 * Drives the search tools of the MCP server against real files opened in a workspace, and checks
 * the JSON an AI client would get back. The fixture starts a tool through callHandler, which gives
 * either a finished outcome or a pending one; a pending one is polled while the search service is
 * pumped, until it yields an outcome. Answers are parsed to a JsonNode and compared as text,
 * numbers and booleans included. The tests share the fixture's environment_ and workspace_, so a
 * permission set on environment_ or a search started holds for the later calls of the same test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "core/text/display/DisplayText.h"
#include "core/text/utf/Utf.h"
#include "eventlog/session/EventLogSession.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/pending/PendingTool.h"
#include "mcp/run/ToolRunner.h"
#include "mcp/tools/blocks/ToolWorkspace.h"
#include "mcp/tools/search/SearchAnswer.h"
#include "search/scan/Scan.h"
#include "search/service/SearchService.h"
#include "support/protocol/ParsedJson.h"
#include "support/search/FinishedSearch.h"

namespace qv::mcp::detail {
namespace {

// Turns a tool call into one blocking step: call() gives the outcome whatever it is, answer() also
// expects success and parses it. A test that wants to see the wait itself, or an expected refusal,
// uses callHandler or call() and not answer().
class SearchTools : public test::ToolWorkspace {
 protected:
  // The tool's outcome, polling a pending answer as the window does (pumping the searches between polls).
  ToolOutcome call(std::string_view tool, const std::string& arguments) {
    ToolStart start = callHandler(tool, arguments, environment_, workspace_.get());
    // The outcome is taken from the start only when nothing is pending; otherwise it has to come
    // from a poll.
    if (!start.pending) return std::move(start.outcome);
    for (;;) {
      workspace_->searchService().pump();
      workspace_->searchService().pumpAnalyses();
      // The clock is read before the poll, so the first poll at or after the deadline is told that
      // the time has passed. The loop has no exit of its own: it relies on that poll giving an
      // outcome, if only one that says the search is still running.
      const bool passed = PendingTool::Clock::now() >= start.pending->deadline();
      if (auto outcome = start.pending->poll(workspace_.get(), passed)) return std::move(*outcome);
      // The scan runs on a worker, so the pause gives it time between polls instead of spinning on
      // this thread.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // EXPECT and not ASSERT, since a fatal gtest assertion cannot be used in a function that returns
  // a value. After a failed call the parse still goes ahead, so the first failure reported, with
  // its category and message, is the one to read.
  JsonNode answer(std::string_view tool, const std::string& arguments) {
    const ToolOutcome outcome = call(tool, arguments);
    EXPECT_FALSE(outcome.isError()) << tool << ": " << outcome.category << " "
                                    << utf16ToUtf8(outcome.message);
    return test::parsedJson(utf8ToUtf16(outcome.answer));
  }

  // Reads the text of the node at the end of the path, one name for each level. A number comes
  // back as text, which is why the tests compare with u"30" and not with 30.
  static std::u16string at(const JsonNode& node, std::initializer_list<std::u16string_view> path) {
    return JsonNode::textAt(&node, path);
  }
  // The same lookup with the path as plain arguments: at_(found, u"counts", u"matches") reads
  // "matches" inside "counts".
  template <typename... Names>
  static std::u16string at_(const JsonNode& node, Names... names) {
    return JsonNode::textAt(&node, {std::u16string_view(names)...});
  }

  // key=value lines where every third is an error: 30 of 90.
  static std::string levelledLog() {
    std::string text;
    for (int n = 0; n < 90; ++n) {
      // For n=3 this gives "n=3 level=error msg=request3", the fourth line of the file. The digit
      // after "request" runs from 0 to 6 and starts over, while the word itself stands once in
      // each of the 90 lines.
      text += "n=" + std::to_string(n) + (n % 3 == 0 ? " level=error" : " level=info") + " msg=request" +
              std::to_string(n % 7) + "\n";
    }
    return text;
  }

  // The text goes into the JSON as it is, so it must hold no quote or backslash that JSON would
  // read as its own. What is passed as more lands just before the closing brace and has to begin
  // with a comma, as in ,"aggregate":{...}.
  std::string searchFor(std::string_view text, int maxResults, const std::string& more = "") {
    return R"({"definition":{"sources":[{"kind":"open"}],"predicate":{"text":")" + std::string(text) +
           R"("}},"waitMs":5000,"maxResults":)" + std::to_string(maxResults) + more + "}";
  }
};

TEST_F(SearchTools, EveryToolNamesTheWrongArgument) {
  // One wrong call in each row. The name is kept with its quotes, because the message is expected
  // to quote the argument it complains of.
  struct Case {
    const char* tool;
    const char* arguments;
    const char* named;  // the argument the message must name
  };
  // The rows cover a value out of range, a wrong type, a missing required argument, an unknown
  // member and two arguments that exclude each other. Several sit one step past a limit: a waitMs
  // of 5001 is refused here, while the other tests pass 5000 and are served.
  const Case cases[] = {
      {"varnek_search", R"({"waitMs":5001})", "\"waitMs\""},
      {"varnek_search", R"({"waitMs":"10"})", "\"waitMs\""},
      {"varnek_search", R"({"maxResults":101})", "\"maxResults\""},
      {"varnek_search", R"({"withFields":1})", "\"withFields\""},
      {"varnek_search", R"({"preview":"no"})", "\"preview\""},
      {"varnek_search", R"({"fields":["a",""]})", "\"fields\""},
      {"varnek_search", R"({"aggregate":[]})", "\"aggregate\""},
      {"varnek_search", R"({"aggregate":{"limit":3}})", "unknown member \"limit\""},
      {"varnek_search", R"({"definition":{},"extra":1})", "\"extra\""},
      {"varnek_get_search", R"({"searchId":0})", "\"searchId\""},
      {"varnek_get_search", R"({"offset":1000001})", "\"offset\""},
      {"varnek_get_search", R"({"waitMs":-1})", "\"waitMs\""},
      {"varnek_get_search_results", R"({})", "\"searchId\""},
      {"varnek_get_search_results", R"({"searchId":"3"})", "\"searchId\""},
      {"varnek_get_search_results", R"({"searchId":3,"fields":"a"})", "\"fields\""},
      {"varnek_cancel_search", R"({})", "\"searchId\""},
      {"varnek_cancel_search", R"({"searchId":1,"force":true})", "\"force\""},
      {"varnek_pin_search", R"({"searchId":1,"pinned":"yes"})", "\"pinned\""},
      {"varnek_pin_search", R"({"searchId":1,"preserveEvidence":0})", "\"preserveEvidence\""},
      {"varnek_pin_search", R"({"searchId":1,"contextRecords":1001})", "\"contextRecords\""},
      {"varnek_aggregate", R"({"waitMs":6000})", "\"waitMs\""},
      {"varnek_aggregate", R"({"analysisId":2,"groupBy":["a"]})", "\"analysisId\" alone"},
      {"varnek_aggregate", R"({"searchId":-2})", "\"searchId\""},
      {"varnek_aggregate", R"({"searchId":2,"limit":2})", "\"limit\""},
  };
  // Without this permission varnek_pin_search answers not_allowed, as a later test shows, and its
  // rows here are about the arguments alone.
  environment_.allowEvidenceSave = true;
  for (const Case& c : cases) {
    ToolStart start = callHandler(c.tool, c.arguments, environment_, workspace_.get());
    // Wrong arguments have to be refused at once: a pending start would mean that a search or a
    // wait had begun on them.
    ASSERT_FALSE(start.pending) << c.tool;
    EXPECT_EQ(start.outcome.category, "invalid_arguments") << c.tool << " " << c.arguments;
    EXPECT_NE(utf16ToUtf8(start.outcome.message).find(c.named), std::string::npos)
        << c.tool << " " << c.arguments << ": " << utf16ToUtf8(start.outcome.message);
  }
}

TEST_F(SearchTools, AnEndedWaitAnswersTheRunningStateAndLeavesTheSearchRunning) {
  // Big enough that the scan, which runs on a worker, cannot end before the tool looks at it.
  std::string log;
  // 2,000 copies of 90 lines make 180,000 lines, of which 60,000 match.
  for (int copy = 0; copy < 2'000; ++copy) log += levelledLog();
  ASSERT_NE(openFile("app.log", log).documentId, 0u);
  // Called directly and not through call(), which would pump the search and wait for its end.
  ToolStart start = callHandler("varnek_search", searchFor("level=error", 5), environment_, workspace_.get());
  ASSERT_TRUE(start.pending);
  // Nothing pumps the search: it is still running, so the wait goes on until it is ended.
  EXPECT_FALSE(start.pending->poll(workspace_.get(), false).has_value());
  // Cancels the wait and not the search. The next poll gives an outcome although its deadline flag
  // is false, and the state in it is "running".
  start.pending->cancel();
  const std::optional<ToolOutcome> ended = start.pending->poll(workspace_.get(), false);
  ASSERT_TRUE(ended.has_value());
  const JsonNode state = test::parsedJson(utf8ToUtf16(ended->answer));
  EXPECT_EQ(at(state, {u"state"}), u"running");
  const std::string searchId = utf16ToUtf8(at(state, {u"searchId"}));
  // A loaded machine may need more than one wait for the scan: ask again while it runs, as a client does.
  std::u16string later;
  // Sixty asks of up to 5,000 ms each bound this at about five minutes. A search that never
  // completes then fails the expectation below instead of hanging the test.
  for (int ask = 0; ask < 60; ++ask) {
    later = at(answer("varnek_get_search", R"({"searchId":)" + searchId + R"(,"waitMs":5000})"), {u"state"});
    if (later != u"running") break;
  }
  EXPECT_EQ(later, u"completed");
}

// A search over a log of many slices tells a polling client how far it has come, in records, lines and
// bytes, and its finished counts agree with the log: every record, line and byte searched. The log is
// timestamped, so its format lets a record span lines, and each of its lines starts one.
TEST_F(SearchTools, ALongSearchShowsItsProgressGrowAndEndsWithTheWholeCounts) {
  const std::string line = "2026-12-30 10:00:00 INFO request served in 12 ms by worker 7\n";
  // The line is 61 bytes with its newline. The division rounds down, so the log falls short of six
  // slice budgets by less than one line, and the scan needs several slices to get through it.
  const std::size_t lines = 6 * scan::kSliceBudget / line.size();
  std::string log;
  log.reserve(lines * line.size());
  for (std::size_t n = 0; n < lines; ++n) log += line;
  ASSERT_NE(openFile("big.log", log).documentId, 0u);
  // The text occurs nowhere in the log, so no match can end or shorten the scan and the counts
  // have to reach the whole file.
  ToolStart start = callHandler("varnek_search", searchFor("no such text", 5, R"(,"waitMs":0)"), environment_,
                                workspace_.get());
  std::string searchId;
  // Either kind of start is accepted, as only the search's number is wanted. A pending wait is
  // cancelled, which leaves the search itself running for the loop below to watch.
  if (start.pending) {
    start.pending->cancel();
    const std::optional<ToolOutcome> ended = start.pending->poll(workspace_.get(), false);
    ASSERT_TRUE(ended.has_value());
    searchId = utf16ToUtf8(at(test::parsedJson(utf8ToUtf16(ended->answer)), {u"searchId"}));
  } else {
    searchId = utf16ToUtf8(at(test::parsedJson(utf8ToUtf16(start.outcome.answer)), {u"searchId"}));
  }
  ASSERT_FALSE(searchId.empty());
  // Compared as a whole, so that a state that repeats the last one can be dropped.
  struct Counts {
    std::uint64_t records = 0;
    std::uint64_t lines = 0;
    std::uint64_t bytes = 0;
    bool operator==(const Counts&) const = default;
  };
  const auto countsOf = [](const JsonNode& state) {
    const auto number = [&](std::u16string_view name) {
      // The counts arrive as text. An empty text would make std::stoull throw, so a count missing
      // from the answer cannot pass for zero.
      return std::stoull(utf16ToUtf8(at(state, {u"counts", name})));
    };
    return Counts{number(u"recordsScanned"), number(u"linesScanned"), number(u"bytesScanned")};
  };
  std::vector<Counts> seen;  // while it ran
  JsonNode state;
  for (;;) {
    state = answer("varnek_get_search", R"({"searchId":)" + searchId + R"(,"waitMs":0})");
    if (at(state, {u"state"}) != u"running") break;
    const Counts now = countsOf(state);
    // Only a change is kept, so neighbours in seen differ in at least one count however often the
    // client asks between two slices.
    if (seen.empty() || !(seen.back() == now)) seen.push_back(now);
  }
  EXPECT_EQ(at(state, {u"state"}), u"completed");
  const Counts finished = countsOf(state);
  // The records equal the lines because each line begins with a timestamp and so starts a record
  // of its own.
  EXPECT_EQ(finished.records, lines);
  EXPECT_EQ(finished.lines, lines);
  EXPECT_EQ(finished.bytes, log.size());
  // Each slice adds its records, lines and bytes: the counts rise together and never fall.
  std::size_t between = 0;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (i > 0) {
      EXPECT_GE(seen[i].records, seen[i - 1].records);
      EXPECT_GE(seen[i].lines, seen[i - 1].lines);
      EXPECT_GE(seen[i].bytes, seen[i - 1].bytes);
    }
    // A line is counted together with its bytes: a state that shows one without the other would
    // have been read halfway through an update.
    EXPECT_EQ(seen[i].lines == 0, seen[i].bytes == 0) << seen[i].lines << " lines, " << seen[i].bytes;
    // Each line starts a record: a record is counted at its start, a line at its end.
    EXPECT_TRUE(seen[i].records == seen[i].lines || seen[i].records == seen[i].lines + 1)
        << seen[i].records << " records, " << seen[i].lines << " lines";
    if (seen[i].bytes > 0 && seen[i].bytes < log.size()) ++between;
  }
  // This is what the size of the log is for. A count that jumped from nothing to the end would
  // satisfy the checks above and still show a client no progress.
  EXPECT_GE(between, 1u) << "no count between the start and the end was seen";
}

TEST_F(SearchTools, ASearchFindsWhatThePlainCountFindsAndPagesItsResults) {
  const auto opened = openFile("app.log", levelledLog());
  // The page is smaller than the 30 matches on purpose: counts.matches has to give the whole
  // number, while returnedCount and nextOffset speak of the 12 on this page.
  const JsonNode first = answer("varnek_search", searchFor("level=error", 12));
  EXPECT_EQ(at(first, {u"state"}), u"completed");
  EXPECT_EQ(at(first, {u"requestedBy"}), u"aiClient");
  EXPECT_EQ(at(first, {u"counts", u"matches"}), u"30");
  EXPECT_EQ(at(first, {u"returnedCount"}), u"12");
  EXPECT_EQ(at(first, {u"nextOffset"}), u"12");
  EXPECT_EQ(at(first, {u"hasMore"}), u"true");
  const JsonNode* results = JsonNode::find(&first, u"results");
  ASSERT_TRUE(results && results->children.size() == 12);
  const JsonNode& hit = results->children[1];
  EXPECT_EQ(at(hit, {u"preview"}), u"n=3 level=error msg=request3");
  EXPECT_EQ(at(hit, {u"matchText"}), u"level=error");
  EXPECT_EQ(at(hit, {u"line"}), u"4");
  EXPECT_EQ(at(hit, {u"evidenceRef", u"sourceId"}), sourceIdText(opened.documentId));
  // The page's list of sources stands in for the state's text of them: one member of that name.
  ASSERT_EQ(std::count_if(first.children.begin(), first.children.end(),
                          [](const JsonNode& member) { return member.key == u"sources"; }),
            1);
  const JsonNode* sources = JsonNode::find(&first, u"sources");
  ASSERT_TRUE(sources && sources->children.size() == 1);
  EXPECT_EQ(at(sources->children[0], {u"open"}), u"true");

  const std::u16string number = at(first, {u"searchId"});
  // Offset 24 of 30 leaves 6 results. A maxResults of 0 returns them all in this call, and
  // nextOffset ends at 30, the number of matches, with nothing more to fetch.
  const JsonNode last = answer("varnek_get_search_results",
                               R"({"searchId":)" + utf16ToUtf8(number) + R"(,"offset":24,"maxResults":0})");
  EXPECT_EQ(at(last, {u"returnedCount"}), u"6");
  EXPECT_EQ(at(last, {u"nextOffset"}), u"30");
  EXPECT_EQ(at(last, {u"hasMore"}), u"false");

  // The lines hold no field called "nothing". The result still ends with a "values" member, so a
  // client that asks for fields finds it whether or not the name is known.
  const JsonNode fields = answer("varnek_get_search_results", R"({"searchId":)" + utf16ToUtf8(number) +
                                                                  R"(,"maxResults":1,"fields":["nothing"]})");
  EXPECT_EQ(JsonNode::findPath(&fields, {u"results"})->children.at(0).children.back().key, u"values");

  // The two page requests read the stored search and started none of their own, so the list still
  // holds one. The number is the first member of its entry.
  const JsonNode listed = answer("varnek_get_search", "{}");
  EXPECT_EQ(at(listed, {u"count"}), u"1");
  EXPECT_EQ(JsonNode::find(&listed, u"searches")->children.at(0).children.at(0).text, number);
}

TEST_F(SearchTools, EventResultsCarryTheEventWhileItsTabHoldsItAndAreStaleAfter) {
  const WorkspaceOpenResult events = openEvents();
  // The source is named by its id here, given as "path". The predicate is in lower case and the
  // provider is not, so the match also shows that case is ignored unless asked for.
  const std::string definition =
      R"({"definition":{"sources":[{"kind":"source","path":")" +
      utf16ToUtf8(sourceIdText(events.documentId)) +
      R"("}],"predicate":{"text":"synthetic-provider"}},"waitMs":5000,"maxResults":50})";
  const JsonNode found = answer("varnek_search", definition);
  EXPECT_EQ(at(found, {u"counts", u"matches"}), u"50");
  const JsonNode* results = JsonNode::find(&found, u"results");
  ASSERT_TRUE(results && results->children.size() == 50);
  // A reference to an entry of the workspace, so it is read only before the view is closed below.
  const EventLogSession& session = *workspace_->findEntry(events.documentId);
  for (const JsonNode& result : results->children) {
    EXPECT_EQ(at(result, {u"field"}), u"provider");
    EXPECT_EQ(at(result, {u"matchText"}), u"Synthetic-Provider");
    EXPECT_EQ(at(result, {u"stale"}), u"false");
    // The recordId leads back to the row in the open log, and the event's members are then checked
    // against that row and not against fixed values.
    const auto index = findEventRow(*session.rows(), std::stoull(utf16ToUtf8(at(result, {u"recordId"}))));
    ASSERT_TRUE(index);
    const EventRow& row = session.rows()->row(*index);
    EXPECT_EQ(at(result, {u"eventId"}), utf8ToUtf16(std::to_string(row.eventId)));
    EXPECT_EQ(at(result, {u"level"}), utf8ToUtf16(std::to_string(row.level)));
    EXPECT_EQ(at(result, {u"levelName"}), eventLevelText(row.level));
    EXPECT_EQ(at(result, {u"provider"}), session.providerName(row));
    EXPECT_EQ(at(result, {u"evidenceRef", u"sourceId"}), sourceIdText(events.documentId));
  }

  // With the tab closed the stored result keeps its matched text and turns stale. What had to be
  // read from the event, such as eventId, is left out along with evidenceRef, so a client is not
  // handed a reference to a source that is no longer open.
  workspace_->closeView(events.viewId);
  const JsonNode gone =
      answer("varnek_get_search_results",
             R"({"searchId":)" + utf16ToUtf8(at(found, {u"searchId"})) + R"(,"maxResults":1})");
  const JsonNode& stale = JsonNode::find(&gone, u"results")->children.at(0);
  EXPECT_EQ(at(stale, {u"stale"}), u"true");
  EXPECT_EQ(at(stale, {u"matchText"}), u"Synthetic-Provider");
  EXPECT_EQ(JsonNode::find(&stale, u"eventId"), nullptr);
  EXPECT_EQ(JsonNode::find(&stale, u"evidenceRef"), nullptr);
}

TEST_F(SearchTools, AggregationCountsMatchAPlainCount) {
  openFile("app.log", levelledLog());
  // A maxResults of 0 limits the page and not what the search stores: the aggregation below still
  // has 90 rows to work on.
  const JsonNode searched = answer("varnek_search", searchFor("request", 0));
  const std::string number = utf16ToUtf8(at(searched, {u"searchId"}));
  const JsonNode counted =
      answer("varnek_aggregate", R"({"searchId":)" + number + R"(,"groupBy":["level"],"waitMs":5000})");
  EXPECT_EQ(at(counted, {u"state"}), u"completed");
  EXPECT_EQ(at(counted, {u"covers"}), u"storedResults");
  EXPECT_EQ(at(counted, {u"rowsAnalyzed"}), u"90");
  const JsonNode* top = JsonNode::find(&counted, u"top");
  ASSERT_TRUE(top);
  // Keyed by the first groupBy value. A group missing from the answer reads as an empty count
  // below, which fails the comparison without a crash.
  std::map<std::u16string, std::u16string> counts;
  for (const JsonNode& group : top->children)
    counts[JsonNode::find(&group, u"key")->children.at(0).text] = at(group, {u"count"});
  EXPECT_EQ(counts[u"error"], u"30");
  EXPECT_EQ(counts[u"info"], u"60");

  const std::string analysis = utf16ToUtf8(at(counted, {u"analysisId"}));
  // An analysisId on its own fetches the finished analysis again, and the answer still names the
  // search it was made from.
  const JsonNode again = answer("varnek_aggregate", R"({"analysisId":)" + analysis + "}");
  EXPECT_EQ(at(again, {u"searchId"}), utf8ToUtf16(number));

  // Counting while searching gives the same groups inside the search's answer.
  const JsonNode during =
      answer("varnek_search", searchFor("request", 0, R"(,"aggregate":{"groupBy":["level"]})"));
  // The two ways differ in what they cover: an analysis of an ended search counts its stored
  // results, and one asked for along with the search counts all matches.
  EXPECT_EQ(at(during, {u"aggregate", u"covers"}), u"allMatches");
  EXPECT_EQ(at(during, {u"aggregate", u"totalMatchedRecords"}), u"90");
}

// A value masked in the answers cannot be rebuilt with the analysis tools: a group key of one or two
// characters taken where it stood, a regex group of any length, and a search's count are all worked out
// on what the client sees.
TEST_F(SearchTools, AMaskedValueCannotBeRebuiltFromPiecesGroupsOrCounts) {
  const std::u16string secret = u"KvPw_Secret_A1";
  const std::string line = "user=alice password=" + utf16ToUtf8(secret) + " action=login\n";
  // "password=" begins at 11 and is 9 characters long, so the value starts at 20. The line is
  // plain ASCII, which makes this byte position the character index that the substring mapping
  // takes.
  const std::size_t valueAt = line.find("password=") + 9;
  std::string log;
  for (int n = 0; n < 4; ++n) log += line + "user=bob action=logout\n";
  openFile("auth.log", log);
  const std::string number =
      utf16ToUtf8(at_(answer("varnek_search", searchFor("password=", 0)), u"searchId"));

  // Groups the four password lines by one mapping and returns the keys as the client sees them.
  // The search is made once, above, and every probe analyses its stored results.
  const auto keysOf = [&](const std::string& mapping) {
    const JsonNode counted = answer("varnek_aggregate", R"({"searchId":)" + number + R"(,"groupBy":[)" +
                                                            mapping + R"(],"top":1000,"waitMs":5000})");
    std::vector<std::u16string> keys;
    if (const JsonNode* top = JsonNode::find(&counted, u"top"))
      for (const JsonNode& group : top->children)
        keys.push_back(JsonNode::find(&group, u"key")->children.at(0).text);
    return keys;
  };
  for (const std::size_t length : {1u, 2u}) {
    SCOPED_TRACE(length);
    std::u16string rebuilt;
    // The value has 14 characters, so length 1 makes 14 probes and length 2 makes 13. Each window
    // slides by one, so the first characters of the keys, put together, would spell the value if
    // the keys came from the raw text.
    for (std::size_t i = 0; i + length <= secret.size(); ++i) {
      const std::vector<std::u16string> keys =
          keysOf(R"({"input":"text","extract":"substring","index":)" + std::to_string(valueAt + i) +
                 R"(,"length":)" + std::to_string(length) + "}");
      // The four lines are the same, so one key must come back: more than one would mean that
      // equal text is grouped differently.
      ASSERT_EQ(keys.size(), 1u);
      EXPECT_NE(keys[0], secret.substr(i, length)) << "at " << i;
      rebuilt += keys[0].substr(0, 1);
    }
    EXPECT_EQ(rebuilt.find(secret.substr(0, 3)), std::u16string::npos) << utf16ToUtf8(rebuilt);
  }
  // The patterns take the first character of the value, the fifth, the first two, and the whole of
  // it. The four backslashes become two in the C++ string and one once the JSON is read, which
  // leaves \S+ for the regex.
  const struct {
    const char* pattern;
    std::u16string piece;  // of the secret, which no key may be
  } groups[] = {
      {"password=(?<c>.)", secret.substr(0, 1)},
      {"password=.{4}(?<c>.)", secret.substr(4, 1)},
      {"password=(?<c>..)", secret.substr(0, 2)},
      {"password=(?<c>\\\\S+)", secret},
  };
  for (const auto& group : groups) {
    SCOPED_TRACE(group.pattern);
    const std::vector<std::u16string> keys =
        keysOf(R"({"input":"text","extract":"regex","case":true,"pattern":")" + std::string(group.pattern) +
               R"(","group":"c"})");
    // The number of keys is left open: what counts is that none is the piece itself or holds the
    // first two characters of the value.
    for (const std::u16string& key : keys) {
      EXPECT_NE(key, group.piece);
      EXPECT_EQ(key.find(secret.substr(0, 2)), std::u16string::npos) << utf16ToUtf8(key);
    }
  }

  // A count that tells one character from another is no count for the client: a guess right and a
  // guess wrong both find nothing, while what the client sees is still found.
  const auto count = [&](const std::string& predicate) {
    const JsonNode found =
        answer("varnek_search", R"({"definition":{"sources":[{"kind":"open"}],"predicate":)" + predicate +
                                    R"(},"waitMs":5000,"maxResults":0})");
    return at_(found, u"counts", u"matches");
  };
  EXPECT_EQ(count(R"({"text":"password="})"), u"4");
  EXPECT_EQ(count(R"({"text":"password=KvP","case":true})"), u"0");
  EXPECT_EQ(count(R"({"text":"password=Zz","case":true})"), u"0");
  EXPECT_EQ(count(R"({"text":"w_Secr","case":true})"), u"0");
  EXPECT_EQ(count(R"({"regex":"password=K"})"), u"0");
  // Joining the guess to a text that does match must not help either. The line below keeps the
  // join and drops the guess, and finds the 4 lines again, so the zero comes from the guess.
  EXPECT_EQ(count(R"({"all":[{"text":"action=login"},{"text":"password=KvP","case":true}]})"), u"0");
  EXPECT_EQ(count(R"({"all":[{"text":"action=login"},{"text":"password="}]})"), u"4");
}

// A search label is the client's query and Varnek's own count: the answer's masking reads the query
// alone, so "token=" before the count does not take the count for its value, and a secret in the query
// is still masked.
TEST_F(SearchTools, ALabelKeepsItsCountAndMasksTheQuery) {
  // Two lines hold "token=" and none holds "password=", which gives the counts 2 and 0 that the
  // labels must end with.
  openFile("app.log", "a token=x1 b\nc token=x2 d\n");
  for (const char16_t* text : {u"token=", u"password=Hunter2Secret"}) {
    SearchRequest users;  // the window's own search: its label shows the query as typed
    users.query.text = text;
    const auto started = workspace_->searchService().startRequest(users);
    ASSERT_NE(started.session, 0u);
    test::finishedSearch(workspace_->searchService(), started.session);
  }
  // Goes through runTool and not callHandler as the other tests do, so the label checked is the
  // one in the answer that runTool gives.
  ToolStart listed = runTool("varnek_get_search", "{}", environment_, workspace_.get());
  ASSERT_FALSE(listed.pending);
  ASSERT_FALSE(listed.outcome.isError()) << utf16ToUtf8(listed.outcome.message);
  const JsonNode searches = test::parsedJson(utf8ToUtf16(listed.outcome.answer));
  const JsonNode* list = JsonNode::find(&searches, u"searches");
  ASSERT_TRUE(list && list->children.size() == 2);
  // The list puts the newest search first: the password query was started last and is at index 0.
  const std::u16string secretLabel = at(list->children[0], {u"label"});
  const std::u16string tokenLabel = at(list->children[1], {u"label"});
  EXPECT_TRUE(tokenLabel.ends_with(u"\u2014 token=  (2)")) << utf16ToUtf8(tokenLabel);
  EXPECT_EQ(secretLabel.find(u"Hunter2Secret"), std::u16string::npos) << utf16ToUtf8(secretLabel);
  EXPECT_TRUE(secretLabel.ends_with(u"  (0)")) << utf16ToUtf8(secretLabel);
}

TEST_F(SearchTools, TheSixthAiSearchClosesTheOldestAndTheGoneNumberSaysWhy) {
  openFile("app.log", levelledLog());
  std::u16string firstNumber;
  for (int n = 0; n < 5; ++n) {
    // The same request each time, and still a search of its own: equal requests are not merged, so
    // five calls fill the limit for unpinned AI searches.
    const JsonNode done = answer("varnek_search", searchFor("level", 0));
    if (n == 0) firstNumber = at(done, {u"searchId"});
  }
  const JsonNode sixth = answer("varnek_search", searchFor("level", 0));
  const JsonNode* closed = JsonNode::find(&sixth, u"closedToMakeRoom");
  ASSERT_TRUE(closed && closed->children.size() == 1);
  EXPECT_EQ(at(closed->children[0], {u"searchId"}), firstNumber);
  EXPECT_EQ(at(closed->children[0], {u"reason"}), u"aiClientUnpinnedLimit");

  // call() and not answer(), because an error is the expected outcome. The closed number is still
  // remembered: the details say that it was evicted and which search took its place.
  const ToolOutcome gone = call("varnek_get_search", R"({"searchId":)" + utf16ToUtf8(firstNumber) + "}");
  EXPECT_EQ(gone.category, "not_found");
  const JsonNode details = test::parsedJson(utf8ToUtf16(gone.details));
  EXPECT_EQ(at(details, {u"state"}), u"evicted");
  EXPECT_EQ(at(details, {u"closedForSearchId"}), at(sixth, {u"searchId"}));
}

TEST_F(SearchTools, OnlyAnAiClientsSearchIsCancelledAndPinningNeedsThePermission) {
  openFile("app.log", levelledLog());
  // Started on the service itself and not by a tool, so it belongs to the window's user, and a
  // client may not cancel it.
  SearchRequest mine;
  mine.query.text = u"level";
  const auto started = workspace_->searchService().startRequest(mine);
  ASSERT_NE(started.session, 0u);
  test::finishedSearch(workspace_->searchService(), started.session);
  const std::string users = std::to_string(started.session);
  EXPECT_EQ(call("varnek_cancel_search", R"({"searchId":)" + users + "}").category, "not_allowed");

  const JsonNode ours = answer("varnek_search", searchFor("level", 0));
  const std::string number = utf16ToUtf8(at(ours, {u"searchId"}));
  // Cancelling a search that has already finished is no error: the call succeeds and just leaves
  // out "cancelRequested".
  const JsonNode cancelled = answer("varnek_cancel_search", R"({"searchId":)" + number + "}");
  EXPECT_EQ(JsonNode::find(&cancelled, u"cancelRequested"), nullptr);  // it had finished

  const ToolOutcome refused = call("varnek_pin_search", R"({"searchId":)" + number + "}");
  EXPECT_EQ(refused.category, "not_allowed");
  EXPECT_NE(refused.details.find("permission_required"), std::string::npos);

  environment_.allowEvidenceSave = true;
  // The pin and the preservation are answered apart. No captureEvidence has been set by this test
  // yet, so the search is pinned while the preservation stays "notStarted".
  const JsonNode pinned =
      answer("varnek_pin_search", R"({"searchId":)" + number + R"(,"preserveEvidence":true})");
  EXPECT_EQ(at(pinned, {u"pinned"}), u"true");
  EXPECT_EQ(at(pinned, {u"pinnedSearches"}), u"1");
  EXPECT_EQ(at(pinned, {u"preservation", u"state"}), u"notStarted");

  // The window's Evidence Store takes the capture; what it answers is the client's answer.
  EvidenceAsk asked;
  environment_.transport = u"http";
  // The callback writes to asked by reference, and environment_ outlives that local. The second
  // callback, set further down, replaces this one before asked goes out of scope.
  environment_.captureEvidence = [&asked](const EvidenceAsk& ask) {
    asked = ask;
    return EvidenceStart{7, u"EV-1", {}};
  };
  const JsonNode capturing = answer(
      "varnek_pin_search", R"({"searchId":)" + number + R"(,"preserveEvidence":true,"contextRecords":3})");
  EXPECT_EQ(at(capturing, {u"preservation", u"state"}), u"capturing");
  EXPECT_EQ(at(capturing, {u"preservation", u"jobId"}), u"7");
  EXPECT_EQ(at(capturing, {u"preservation", u"packageId"}), u"EV-1");
  EXPECT_EQ(asked.searchNumber, std::stoull(number));
  // One contextRecords value sets both sides: 3 gives three records before and three after. The
  // transport "http" reaches the store as "mcp-http".
  EXPECT_EQ(asked.recordsBefore, 3u);
  EXPECT_EQ(asked.recordsAfter, 3u);
  EXPECT_EQ(asked.via, u"mcp-http");
  EXPECT_EQ(asked.requestedBy, u"aiClient");
  environment_.captureEvidence = [](const EvidenceAsk&) {
    // A job number of 0 with a text is the store's refusal, and the client gets that text as the
    // reason.
    return EvidenceStart{0, {}, u"The store is full."};
  };
  const JsonNode refusedCapture =
      answer("varnek_pin_search", R"({"searchId":)" + number + R"(,"preserveEvidence":true})");
  EXPECT_EQ(at(refusedCapture, {u"pinned"}), u"true");  // the pin stands
  EXPECT_EQ(at(refusedCapture, {u"preservation", u"reason"}), u"The store is full.");

  // Pinned by the user, so the client may not unpin it, even with the permission that let it pin
  // its own search.
  ASSERT_TRUE(workspace_->searchService().setPinned(started.session, true, SearchRequest::Requester::user));
  EXPECT_EQ(call("varnek_pin_search", R"({"searchId":)" + users + R"(,"pinned":false})").category,
            "not_allowed");
  EXPECT_EQ(call("varnek_pin_search", R"({"searchId":999})").category, "not_found");
}

// A pin keeps the references only: once the searched file is closed and gone, the answer says so.
TEST_F(SearchTools, APinnedSearchSaysWhenItsSourceIsGone) {
  const WorkspaceOpenResult opened = openFile("pinned.log", levelledLog());
  environment_.allowEvidenceSave = true;
  const JsonNode found = answer("varnek_search", searchFor("level=error", 0));
  const std::string number = utf16ToUtf8(at(found, {u"searchId"}));
  EXPECT_EQ(JsonNode::find(&found, u"protection"), nullptr);  // not pinned

  const JsonNode pinned = answer("varnek_pin_search", R"({"searchId":)" + number + "}");
  EXPECT_EQ(at(pinned, {u"protection", u"state"}), u"sourceStillAvailable");
  EXPECT_EQ(at(pinned, {u"protection", u"evidencePreserved"}), u"false");
  EXPECT_EQ(JsonNode::find(JsonNode::find(&pinned, u"protection"), u"reason"), nullptr);

  // The view is closed first and the file removed after, so by the next call neither an open tab
  // nor the file on disk can supply the source.
  workspace_->closeView(opened.viewId);
  std::filesystem::remove(folder_.path("pinned.log"));
  const JsonNode gone = answer("varnek_get_search", R"({"searchId":)" + number + "}");
  EXPECT_EQ(at(gone, {u"protection", u"state"}), u"sourceDisappeared");
  EXPECT_EQ(at(gone, {u"protection", u"reason"}),
            u"1 source changed or gone since the search - what they held was not preserved");
  EXPECT_EQ(at(gone, {u"protection", u"evidencePreserved"}), u"false");
}

TEST_F(SearchTools, ScopesOutsideWhatIsOpenAreRefused) {
  const auto opened = openFile("app.log", levelledLog());
  // Only the source changes between the calls, so a different category can come only from the
  // scope asked for or from the environment.
  const auto refusal = [this](const std::string& source) {
    return call("varnek_search",
                R"({"definition":{"sources":[)" + source + R"(],"predicate":{"text":"x"}},"waitMs":0})");
  };
  // Safe mode: no folders.
  EXPECT_EQ(refusal(R"({"kind":"folder","path":"/tmp"})").category, "scope_not_allowed");
  environment_.extendedAvailable = true;
  // No rule allows it: the refusal does not tell whether it exists.
  const ToolOutcome outside = refusal(R"({"kind":"folder","path":"/tmp"})");
  EXPECT_EQ(outside.category, "outside_investigation_access");
  EXPECT_TRUE(outside.message.ends_with(u" (varnek_list_investigation_roots)"));
  EXPECT_EQ(refusal(R"({"kind":"session","session":77})").category, "not_found");
  EXPECT_EQ(refusal(R"({"kind":"source","path":"src-00000000-1"})").category, "source_not_found");

  // A source may also be named by the path of an open file. This is the counterpart of the
  // refusals: what is open can be searched, and all 30 errors are found.
  const std::string path = utf16ToUtf8(workspace_->findEntryById(opened.documentId)->path());
  const JsonNode byPath =
      answer("varnek_search", R"({"definition":{"sources":[{"kind":"source","path":")" + path +
                                  R"("}],"predicate":{"text":"level=error"}},"waitMs":5000,"maxResults":0})");
  EXPECT_EQ(at(byPath, {u"counts", u"matches"}), u"30");
}

TEST_F(SearchTools, ASequenceSearchPagesItsSequencesWithTheirMembers) {
  // Four requests, each answered half a second after it began; the third answer never comes.
  std::string log;
  for (int n = 0; n < 4; ++n) {
    // The seconds are a zero followed by 2 * n, which is a valid time only while 2 * n has one
    // digit; n stops at 3, so the last request begins at 06.
    log += "{\"time\":\"2026-03-01T10:00:0" + std::to_string(2 * n) + ".000Z\",\"msg\":\"begin " +
           std::to_string(n) + "\"}\n";
    if (n != 2)
      log += "{\"time\":\"2026-03-01T10:00:0" + std::to_string(2 * n) + ".500Z\",\"msg\":\"end " +
             std::to_string(n) + "\"}\n";
  }
  openFile("app.log", log);
  // The second step must come 0 to 1,000 ms after the first. Request 2 begins at 04.000 and the
  // next "end" is at 06.500, 2,500 ms later, so it forms no sequence and 3 of the 4 remain.
  const std::string sequence =
      R"({"definition":{"sources":[{"kind":"open"}],"predicate":{"all":[]},"sequence":{"steps":[)"
      R"({"predicate":{"all":[{"text":"begin"}]}},{"predicate":{"all":[{"text":"end"}]},)"
      R"("window":{"after":"previous","earliestMs":0,"latestMs":1000}}]}},"waitMs":5000,"maxResults":2})";
  const JsonNode first = answer("varnek_search", sequence);
  EXPECT_EQ(at(first, {u"state"}), u"completed");
  EXPECT_EQ(at(first, {u"storedSequences"}), u"3");
  EXPECT_EQ(at(first, {u"returnedCount"}), u"2");
  EXPECT_EQ(at(first, {u"hasMore"}), u"true");
  EXPECT_EQ(JsonNode::find(&first, u"results"), nullptr);
  // Index 1 is the second sequence, as the index counts from 0: it begins at 02.000 and ends at
  // 02.500, hence 500 ms. The step of a member counts from 1.
  const JsonNode& one = JsonNode::find(&first, u"sequences")->children.at(1);
  EXPECT_EQ(at(one, {u"index"}), u"1");
  EXPECT_EQ(at(one, {u"start"}), u"2026-03-01T10:00:02.000Z");
  EXPECT_EQ(at(one, {u"durationMs"}), u"500");
  const JsonNode& members = *JsonNode::find(&one, u"members");
  ASSERT_EQ(members.children.size(), 2u);
  EXPECT_EQ(at(members.children[1], {u"step"}), u"2");
  EXPECT_EQ(at(members.children[1], {u"evidenceKind"}), u"record");
  EXPECT_NE(at(members.children[1], {u"preview"}).find(u"end 1"), std::u16string::npos);
  EXPECT_EQ(JsonNode::find(&first, u"sources")->children.size(), 1u);

  // The offset counts sequences and not their member records: 2 skips two whole sequences and
  // leaves one, the request that begins at 06.000.
  const JsonNode rest = answer("varnek_get_search_results",
                               R"({"searchId":)" + utf16ToUtf8(at(first, {u"searchId"})) + R"(,"offset":2})");
  EXPECT_EQ(at(rest, {u"returnedCount"}), u"1");
  EXPECT_EQ(at(rest, {u"nextOffset"}), u"3");
  EXPECT_EQ(at(rest, {u"hasMore"}), u"false");
  // Relies on the members being the last child of a sequence; the first of them is the "begin"
  // record.
  EXPECT_NE(
      at(JsonNode::find(&rest, u"sequences")->children.at(0).children.back().children.at(0), {u"preview"})
          .find(u"begin 3"),
      std::u16string::npos);
}

TEST(ResultSourceStorage, NamesTheContainerOfACompressedFileOrAnArchiveEntryOnly) {
  qv::SourceRecord plain;
  plain.path = u"/logs/app.log";
  EXPECT_FALSE(resultSourceStorage(plain));
  qv::SourceRecord entry = plain;
  entry.archivePath = u"/logs/old.tar.lz4";
  entry.entryName = u"app.log";
  entry.archiveKind = ArchiveKind::TarLz4;
  const auto storage = resultSourceStorage(entry);
  ASSERT_TRUE(storage);
  EXPECT_EQ(storage->kind, StorageKind::tarEntry);
  EXPECT_EQ(storage->container, u"/logs/old.tar.lz4");
  EXPECT_EQ(storage->entry, u"app.log");
  // The archive fields are still set, so it is the event flag alone that takes the storage away.
  entry.event = true;
  EXPECT_FALSE(resultSourceStorage(entry));
}

}  // namespace
}  // namespace qv::mcp::detail
