// What an investigation records of a call, by tool family: the facts picked from the arguments and the
// answer, their bounds, and what a refusal still records.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ai/trace/TraceRecords.h"
#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"
#include "mcp/outcome/ToolOutcome.h"
#include "mcp/tools/trace/FamilyTrace.h"
#include "mcp/tools/trace/TraceFacts.h"

namespace qv::mcp {
namespace {

// Feeds the arguments and a successful answer, both JSON text, to describeToolCall on a blank
// event. Whatever a test finds in the returned event was therefore put there by that one call.
TraceEvent traced(std::u16string_view tool, std::string_view arguments, std::string answer) {
  TraceEvent event;
  describeToolCall(tool, arguments, setToolResult(std::move(answer)), event);
  return event;
}

// Same path as traced, but with an error outcome. The details are set after makeToolError because
// it takes only the category and the message; left empty, the refusal carries no reason beyond its
// category.
TraceEvent refusedCall(std::u16string_view tool, std::string_view arguments, std::string category,
                       std::string details = {}) {
  ToolOutcome outcome = makeToolError(std::move(category), u"refused");
  outcome.details = std::move(details);
  TraceEvent event;
  describeToolCall(tool, arguments, outcome, event);
  return event;
}

// A missing name gives the marker <absent>, so a fact that was never recorded can be told from one
// recorded as empty text. With a repeated name only the first pair is seen.
std::u16string pairValue(const TracePairs& pairs, std::u16string_view name) {
  const auto found =
      std::find_if(pairs.begin(), pairs.end(), [&](const auto& pair) { return pair.first == name; });
  return found == pairs.end() ? u"<absent>" : found->second;
}

// Kind, id and role must all match on the same reference. The label is not compared and further
// references do no harm, so tests that care about either check event.refs directly.
bool hasRef(const TraceEvent& event, std::u16string_view kind, std::u16string_view id,
            std::u16string_view role) {
  return std::any_of(event.refs.begin(), event.refs.end(), [&](const TraceRef& ref) {
    return ref.kind == kind && ref.id == id && ref.role == role;
  });
}

TEST(TraceFacts, BoundedJsonLeavesOutValuesPastTheBoundAndDigitsAreGrouped) {
  const JsonParseResult parsed = parseJson(u"{\"a\":\"xyz\",\"b\":[1,2]}", kDefaultJsonLimits);
  ASSERT_TRUE(parsed.node);
  EXPECT_EQ(boundedJsonText(&*parsed.node, 600), u"{\"a\":\"xyz\",\"b\":[1,2]}");
  // A value past the bound is dropped whole while names and punctuation are still written. The
  // text can thus be longer than the bound (16 characters here for a bound of 6), and with a value
  // missing it no longer parses as JSON.
  EXPECT_EQ(boundedJsonText(&*parsed.node, 6), u"{\"a\":\"xyz\",\"b\":}");
  EXPECT_EQ(boundedJsonText(&*parsed.node, 3), u"{\"a\":,\"b\":}");
  EXPECT_EQ(boundedJsonText(nullptr, 3), u"");
  // Commas go in only when the whole text is digits. A sign or a letter anywhere leaves it as it
  // came, so -1234 stays ungrouped although 1234567 becomes 1,234,567.
  for (const auto& [in, out] : {std::pair<std::u16string_view, std::u16string_view>{u"12345", u"12,345"},
                                {u"1234567", u"1,234,567"},
                                {u"999", u"999"},
                                {u"12a45", u"12a45"},
                                {u"-1234", u"-1234"},
                                {u"", u""}})
    EXPECT_EQ(groupDigits(in), out) << toUtf8(in);
  TraceEvent event;
  addTraceRef(event, u"search", u"24", u"first", u"started");
  // Kind and id identify a reference. Adding search 24 again under another role and label makes no
  // second entry, and the first label stays.
  addTraceRef(event, u"search", u"24", u"second", u"read");
  ASSERT_EQ(event.refs.size(), 1u);
  EXPECT_EQ(event.refs[0].label, u"first");
}

TEST(FamilyTrace, ASearchRecordsItsDefinitionAsADigestWithItsConditionsScopesAndState) {
  // The only text condition asks for the record scope, which is what makes the whole-record
  // wording appear below. The same arguments serve the refused call at the end of the test.
  const std::string recordOnly =
      R"({"definition":{"predicate":{"all":[{"text":"disk","scope":"record"}]},"schemaVersion":3},"waitMs":0})";
  TraceEvent event =
      traced(u"varnek_search", recordOnly,
             R"({"searchId":"24","state":"completed","evidenceMayBeMissing":true,)"
             R"("counts":{"matches":12345,"stored":100,"sourcesTotal":0},"results":[{"preview":"a"}]})");
  // The definition is kept as a digest with the prefix sha256:, not as its JSON. What a reader
  // needs from it is recorded in pairs of its own, such as the text conditions and the schema
  // version.
  EXPECT_TRUE(pairValue(event.args, u"definition").starts_with(u"sha256:"));
  EXPECT_EQ(pairValue(event.args, u"waitMs"), u"<absent>");  // the raw list gave way to the audited one
  EXPECT_EQ(pairValue(event.args, u"text conditions"), u"whole record (ADR-099)");
  EXPECT_NE(pairValue(event.args, u"record bound"), u"<absent>");
  EXPECT_EQ(pairValue(event.args, u"schemaVersion"), u"3");
  // The arguments hold no search id, so the activity that ties later polls to this call takes its
  // id from the answer.
  EXPECT_EQ(event.activity, u"search:24");
  EXPECT_EQ(event.phase, u"start");
  EXPECT_TRUE(hasRef(event, u"search", u"24", u"started"));
  EXPECT_EQ(pairValue(event.results, u"matches"), u"12,345");
  // The answer gave sourcesTotal as 0, and a zero total is left out instead of being shown as a
  // fact.
  EXPECT_EQ(pairValue(event.results, u"sources"), u"<absent>");
  // Counted from the results array of this answer, which has one entry, and not taken from the
  // stored count of 100.
  EXPECT_EQ(pairValue(event.results, u"returned"), u"1");
  EXPECT_EQ(event.excerpts, std::vector<std::u16string>{u"a"});
  // The search completed, so its status alone would hide that evidence may be missing. The warning
  // carries that, and it is the only one.
  ASSERT_EQ(event.warnings.size(), 1u);
  EXPECT_NE(event.warnings[0].find(u"evidence of the rest may be missing"), std::u16string::npos);

  // The first condition names no scope and counts as a line condition, the second asks for the
  // record, so the wording joins both.
  const TraceEvent both =
      traced(u"varnek_search",
             R"({"definition":{"predicate":{"any":[{"text":"a"},{"regex":"b","scope":"record"}]}}})",
             R"({"searchId":"25","state":"incomplete","evidenceMayBeMissing":true})");
  EXPECT_EQ(pairValue(both.args, u"text conditions"), u"line and whole record");
  EXPECT_EQ(both.status, TraceStatus::incomplete);
  // Here the state itself is incomplete and already tells of the gap, so the same
  // evidenceMayBeMissing flag adds no warning.
  EXPECT_TRUE(both.warnings.empty());

  // A refused search began nothing.
  EXPECT_EQ(refusedCall(u"varnek_search", recordOnly, "invalid_arguments").phase, u"");
}

TEST(FamilyTrace, ASearchReadAgainThatIsGoneNamesWhy) {
  // A refusal has no answer to read, so the activity, the offset and the reference come from the
  // arguments. The role of the reference is the reason in the details, here evicted.
  const TraceEvent evicted = refusedCall(u"varnek_get_search_results", R"({"searchId":"7","offset":40})",
                                         "not_found", R"({"reason":"evicted"})");
  EXPECT_EQ(evicted.phase, u"poll");
  EXPECT_EQ(evicted.activity, u"search:7");
  EXPECT_EQ(pairValue(evicted.args, u"offset"), u"40");
  EXPECT_TRUE(hasRef(evicted, u"search", u"7", u"evicted"));
  // Without a reason in the details the role falls back to gone.
  EXPECT_TRUE(hasRef(refusedCall(u"varnek_get_search", R"({"searchId":"7"})", "not_found"), u"search", u"7",
                     u"gone"));
  // The status follows the state in the answer: the cancelling call itself succeeded, yet the
  // event is recorded as cancelled.
  EXPECT_EQ(traced(u"varnek_cancel_search", R"({"searchId":"7"})", R"({"searchId":"7","state":"cancelled"})")
                .status,
            TraceStatus::cancelled);
}

TEST(FamilyTrace, AHashRequestKeepsItsResultsBoundedAndNoDeniedPath) {
  std::string files;
  // Thirty files are more than the event keeps, and number 3 is denied. It sits among the first
  // ones on purpose: past the bound its path would be missing anyway and the check on it would
  // prove nothing.
  for (int i = 0; i < 30; ++i) {
    if (i > 0) files += ",";
    const std::string n = std::to_string(i);
    files += R"({"name":"f)" + n + R"(","path":"/logs/f)" + n + R"(","status":")" +
             (i == 3 ? "denied" : "completed") + R"(","sha256":"ab","bytesHashed":1234})";
  }
  // The counts agree with the list built above: 29 completed files of 1,234 bytes make 35,786
  // bytes, and one is denied.
  const TraceEvent event = traced(
      u"varnek_hash_files", R"({"paths":["/logs/f0","/logs/f1"]})",
      R"({"hashId":"h1","state":"completed","counts":{"completed":29,"denied":1,"changedDuringHash":0,)"
      R"("bytesHashed":35786},"files":[)" +
          files + "]}");
  EXPECT_EQ(event.activity, u"hash:h1");
  EXPECT_EQ(event.phase, u"start");
  EXPECT_TRUE(hasRef(event, u"hash", u"h1", u"started"));
  // The paths argument is recorded as a number of entries; the paths themselves go to event.paths.
  EXPECT_EQ(pairValue(event.args, u"paths"), u"2");
  // A total over all result pairs, so any fact added to or removed from the hash family changes
  // this number.
  EXPECT_EQ(event.results.size(), 22u);
  EXPECT_EQ(pairValue(event.results, u"file f0"), u"completed ab (1,234 bytes)");
  // The count was 0, and as with the sources of a search, a zero leaves no pair.
  EXPECT_EQ(pairValue(event.results, u"changed while hashed"), u"<absent>");
  // The path of a denied file must not reach the record, although the answer names it.
  EXPECT_EQ(std::count(event.paths.begin(), event.paths.end(), u"/logs/f3"), 0);
  // The bound on paths: 20 are kept although 29 files were not denied.
  EXPECT_EQ(event.paths.size(), 20u);
  // The same tool starts and polls. A hashId in the arguments makes the call a poll, and the
  // reference then has the role read instead of started.
  const TraceEvent polled =
      traced(u"varnek_hash_files", R"({"hashId":"h1"})", R"({"hashId":"h1","state":"running"})");
  EXPECT_EQ(polled.phase, u"poll");
  EXPECT_EQ(polled.status, TraceStatus::running);
  EXPECT_TRUE(hasRef(polled, u"hash", u"h1", u"read"));
}

TEST(FamilyTrace, AnEventLogQueryNamesItsChannelQueryAndAtMostFiveProblems) {
  std::string problems;
  // The comma goes before each entry but the first, which gives a valid JSON list of eight
  // problems, three more than are kept.
  for (int i = 0; i < 8; ++i) problems += std::string(i ? "," : "") + "\"problem " + std::to_string(i) + "\"";
  const TraceEvent event = traced(
      u"varnek_query_event_log",
      R"({"channel":"Journal","levels":["error","critical"],"providers":["a","b"]})",
      R"({"channel":"Journal","access":{"via":"rule","allowedBy":"root-3"},"query":{"id":"evq-0123456789ab",)"
      R"("from":{"utc":"2026-01-01T00:00:00.000Z"},"to":{"utc":"2026-01-01T01:00:00.000Z"}},"returnedCount":100,)"
      R"("more":true,"incomplete":true,"problems":[)" +
          problems + "]}");
  EXPECT_EQ(event.scope, u"Event log Journal");
  EXPECT_TRUE(hasRef(event, u"eventLog", u"Journal", u"queried"));
  // Levels are joined with commas and providers with semicolons, so the two lists need different
  // expectations.
  EXPECT_EQ(pairValue(event.args, u"levels"), u"error, critical");
  EXPECT_EQ(pairValue(event.args, u"providers"), u"a; b");
  // The call gave no time range. The range and the query id come from the query object of the
  // answer and are still recorded among the arguments, since they say what was in fact asked.
  EXPECT_EQ(pairValue(event.args, u"from"), u"2026-01-01T00:00:00.000Z");
  EXPECT_EQ(pairValue(event.args, u"query"), u"evq-0123456789ab");
  EXPECT_EQ(pairValue(event.results, u"events"), u"100");
  EXPECT_EQ(pairValue(event.results, u"allowed by"), u"root-3");
  EXPECT_EQ(event.status, TraceStatus::incomplete);
  // Eight problems came in and five stay; the rest are dropped without a further warning to say
  // so.
  EXPECT_EQ(event.warnings.size(), 5u);
  // Refused, it still names the channel asked for.
  EXPECT_TRUE(hasRef(
      refusedCall(u"varnek_query_event_log", R"({"channel":"System"})", "outside_investigation_access"),
      u"eventLog", u"System", u"queried"));
}

TEST(FamilyTrace, ACutShortSamplingIsRecordedAsTimedOut) {
  // The call asked for 5000 ms and the answer covers 3100 ms with complete set to false. That flag
  // is what turns a successful answer into the timedOut status and its warning.
  const TraceEvent event = traced(u"varnek_sample_process", R"({"process":"svc","durationMs":5000})",
                                  R"({"process":{"name":"svc","pid":12,"binding":"name"},"observation":)"
                                  R"({"operation":"processSample"},"durationMs":3100,"complete":false,)"
                                  R"("resourceClass":"moderate","metrics":[{"metricId":"m1","alias":"CPU",)"
                                  R"("formatted":{"max":"12 %","avg":"3 %"},"validSamples":3}]})");
  EXPECT_EQ(event.status, TraceStatus::timedOut);
  EXPECT_EQ(event.warnings, std::vector<std::u16string>{u"the sampling was cut short to answer in time"});
  EXPECT_EQ(event.resourceClass, u"moderate");
  // The measured time from the answer, not the time asked for. Milliseconds are not grouped,
  // unlike byte and match counts.
  EXPECT_EQ(pairValue(event.results, u"duration"), u"3100 ms");
  // One pair for each metric: the maximum is the value, with the average and the number of valid
  // samples in brackets. The pair is named by the alias, while the reference below uses the metric
  // id.
  EXPECT_EQ(pairValue(event.results, u"CPU max"), u"12 % (avg 3 %, 3 valid samples)");
  // The id joins name and pid, so two processes of the same name stay two references.
  EXPECT_TRUE(hasRef(event, u"process", u"svc:12", u"observed"));
  EXPECT_TRUE(hasRef(event, u"metric", u"m1", u"observed"));
}

TEST(FamilyTrace, FilesListingsAndOtherFamiliesPickTheirFacts) {
  const TraceEvent discovered =
      traced(u"varnek_discover_files", R"({"rootId":"root-1","root":"/srv","folder":"/srv/app"})",
             R"({"files":[{"name":"a.log"},{"name":"b.log"}]})");
  EXPECT_EQ(discovered.scope, u"/srv/app");
  // The whole vector is compared, so the order counts too: the root comes before the folder. The
  // scope above takes the narrower of the two.
  EXPECT_EQ(discovered.paths, (std::vector<std::u16string>{u"/srv", u"/srv/app"}));
  EXPECT_EQ(pairValue(discovered.results, u"files"), u"2");

  // An empty list is still recorded as 0, because that none were found is the answer itself.
  // Comparing the whole list also proves that nothing else was recorded.
  EXPECT_EQ(traced(u"varnek_list_sources", "{}", R"({"sources":[]})").results,
            (TracePairs{{u"sources", u"0"}}));
  // One call gives two references: the channel from the arguments and the new source from the
  // answer.
  const TraceEvent opened =
      traced(u"varnek_open_source", R"({"channel":"Journal"})", R"({"sourceId":"src-1-2"})");
  EXPECT_TRUE(hasRef(opened, u"eventLog", u"Journal", u"opened"));
  EXPECT_TRUE(hasRef(opened, u"source", u"src-1-2", u"opened"));

  // The trace inside the answer adds a reference of its own kind, which reuses the occurrence id
  // because the trace has none. The alert is only referenced, not read.
  const TraceEvent occurrence =
      traced(u"varnek_get_alert_occurrence", R"({"occurrenceId":"o-1"})",
             R"({"alertId":"a-1","alertNumber":4,"trace":{"expression":"A and B","complete":true,)"
             R"("conditions":[{"id":"A","contributed":true},{"id":"B","contributed":false}]}})");
  EXPECT_TRUE(hasRef(occurrence, u"occurrence", u"o-1", u"read"));
  EXPECT_TRUE(hasRef(occurrence, u"alert", u"a-1", u"referenced"));
  EXPECT_TRUE(hasRef(occurrence, u"evaluationTrace", u"o-1", u"read"));
  // Condition B did not contribute and is left out.
  EXPECT_EQ(pairValue(occurrence.results, u"contributed"), u"A");

  const TraceEvent saved =
      traced(u"varnek_save_search", R"({"name":"x"})", R"({"saved":true,"savedSearchId":"s-9"})");
  // The saved search is identified by the id in the answer; the name given in the call is not
  // recorded, as the empty arguments show.
  EXPECT_TRUE(hasRef(saved, u"savedSearch", u"s-9", u"changed"));
  EXPECT_TRUE(saved.args.empty());

  // A tool without a family keeps the call's own arguments.
  TraceEvent status;
  // The arguments are filled in beforehand, so the test can tell pairs left alone from pairs that
  // were cleared or replaced.
  status.args = {{u"x", u"1"}};
  describeToolCall(u"varnek_status", R"({"x":1})", setToolResult("{}"), status);
  EXPECT_EQ(status.args, (TracePairs{{u"x", u"1"}}));
}

TEST(FamilyTrace, TheEventOfACallHasItsOperationAndDecisionBesideItsFamilysFacts) {
  // A family's facts replace the raw arguments; a tool without one keeps them.
  const TraceEvent listed =
      buildTraceEvent(u"varnek_list_sources", "{}", setToolResult(R"({"sources":[{},{}]})"));
  EXPECT_EQ(listed.status, TraceStatus::completed);
  EXPECT_EQ(listed.results, (TracePairs{{u"sources", u"2"}}));
  EXPECT_EQ(buildTraceEvent(u"varnek_status", R"({"x":1})", setToolResult("{}")).args,
            (TracePairs{{u"x", u"1"}}));

  // The arguments of a refused call still give operation and scope, while the category not_allowed
  // sets both the denied status and the access decision.
  const TraceEvent refused =
      buildTraceEvent(u"varnek_search", R"({"definition":{"sources":[{"kind":"open"}]}})",
                      makeToolError("not_allowed", u"refused"));
  EXPECT_EQ(refused.status, TraceStatus::denied);
  EXPECT_EQ(refused.decision, AiAccessOutcome::McpPermissionDenied);
  EXPECT_EQ(refused.operation, ActivityKind::search);
  EXPECT_EQ(refused.scope, u"open sources");
  EXPECT_EQ(refused.phase, u"");  // a refused call began nothing
}

TEST(FamilyTrace, EveryEventHasItsActivityTextAndARefusalNamesWhatDecided) {
  struct Case {
    std::u16string_view tool;
    std::string_view arguments;
    std::string answer;
    std::u16string_view summary;
  };
  // The first five tools have a wording of their own, built from their arguments. The last two
  // fall back to the family and the tool name without its varnek_ prefix. A numeric search id
  // works here as the text ids do in the tests above.
  const Case cases[] = {
      {u"varnek_search", R"({"definition":{"sources":[{"kind":"open"}],"predicate":{"text":"boom"}}})",
       R"({"searchId":4,"state":"completed"})", uR"(Searched open sources for {"text":"boom"})"},
      {u"varnek_get_search_results", R"({"searchId":4})", R"({"searchId":4})", u"Read Search #4 again"},
      {u"varnek_aggregate", R"({"searchId":4,"groupBy":["level"]})", "{}",
       uR"(Aggregated Search #4 by ["level"])"},
      {u"varnek_sample_process", R"({"pid":7})", "{}", u"Measured a process (Process Diagnostics)"},
      {u"varnek_start_metric_monitoring", "{}", "{}", u"Started bounded metric monitoring"},
      {u"varnek_run_saved_search", R"({"id":"s1"})", "{}", u"Search: run_saved_search"},
      {u"varnek_list_instances", "{}", "{}", u"Other: list_instances"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(buildTraceEvent(c.tool, c.arguments, setToolResult(c.answer)).summary, c.summary)
        << utf16ToUtf8(c.tool);
  }

  ToolOutcome permission = makeToolError("not_allowed", u"refused");
  // For a missing permission the detail is reduced to the permission's name, which is what a
  // reader has to look up; the surrounding JSON is dropped.
  permission.details = R"({"code":"permission_required","requiredPermission":"mcp.allowEvidenceSave"})";
  const TraceEvent denied = buildTraceEvent(u"varnek_save_evidence", "{}", permission);
  EXPECT_EQ(denied.decisionDetail, u"mcp.allowEvidenceSave");
  EXPECT_EQ(denied.summary, u"Saved evidence");

  ToolOutcome budget = makeToolError("resource_budget_denied", u"too many");
  // The trailing spaces only make the details longer than the bound. They are legal after a JSON
  // value, so the text still parses.
  budget.details = R"({"bound":"concurrentProcessSamplings","limit":2})" + std::string(300, ' ');
  const std::u16string detail = buildTraceEvent(u"varnek_sample_process", "{}", budget).decisionDetail;
  // Details that name no permission are kept as raw text and cut at 200 characters, with the
  // beginning preserved.
  EXPECT_EQ(detail.size(), 200u);
  EXPECT_TRUE(detail.starts_with(uR"({"bound":"concurrentProcessSamplings","limit":2})"));
}

}  // namespace
}  // namespace qv::mcp
