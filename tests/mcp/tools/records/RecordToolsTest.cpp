/*
 * Checks what the record tools answer for files and event tabs held by a real workspace. Most
 * tests open a small log, call a tool by its JSON arguments and compare members of the parsed
 * answer as text, numbers and booleans included. Others set the caret, selection or generation of
 * a view directly and then ask the workspace or the context tool what is current. The last test
 * calls the list-joining function alone, with sizes chosen to overflow its bound.
 */
#include <filesystem>
#include <fstream>

#include "core/ids/Identifier.h"
#include "documents/current/RecordSnapshot.h"
#include "documents/session/DocumentSession.h"
#include "mcp/tools/records/RecordToolCalls.h"
#include "mcp/tools/records/RecordsAround.h"

namespace qv::mcp::detail {
namespace {

using RecordTools = test::RecordToolCalls;

// Ten JSON Lines records, one a second: the format parses their times and levels.
std::string tenRecords() {
  std::string text;
  // The seconds are a fixed "0" and one digit, so more than ten records would give malformed
  // times.
  for (int i = 0; i < 10; ++i)
    text += "{\"time\":\"2026-03-01T10:00:0" + std::to_string(i) + "Z\",\"level\":\"" +
            (i == 4 ? "ERROR" : "INFO") + "\",\"msg\":\"record " + std::to_string(i) + "\"}\n";
  return text;
}

// Keeps the order of the answer, which lets a test find the anchor by its index. An answer without
// a records member gives an empty list, so the size check in the test fails instead of a null
// being read.
std::vector<std::u16string> messagesOf(const JsonNode& answer) {
  std::vector<std::u16string> texts;
  const JsonNode* records = JsonNode::find(&answer, u"records");
  if (!records) return texts;
  for (const JsonNode& record : records->children)
    texts.push_back(JsonNode::textOf(JsonNode::find(&record, u"text")));
  return texts;
}

// The event log is opened between two files on purpose: a list grouped by kind would put it first
// or last, while order by id keeps it in the middle.
TEST_F(RecordTools, ListSourcesInterleavesKindsByIdAndCutsAtTheLimit) {
  const std::uint32_t first = openFile("a.log", "one\n").documentId;
  const std::uint32_t events = openEvents().documentId;
  const std::uint32_t last = openFile("b.log", "two\n").documentId;
  JsonNode listed = answer("varnek_list_sources", "{}");
  // This refers into listed, so it must not be read after listed is assigned again further down.
  const auto& sources = JsonNode::find(&listed, u"sources")->children;
  // Stops the test here on a wrong count, since the lines below index the list.
  ASSERT_EQ(sources.size(), 3u);
  EXPECT_EQ(text(sources[0], {u"sourceId"}), sourceIdText(first));
  EXPECT_EQ(text(sources[1], {u"kind"}), u"eventlog");
  EXPECT_EQ(text(sources[1], {u"eventLog", u"eventsLoaded"}), u"50");
  EXPECT_EQ(text(sources[2], {u"file", u"fileName"}), u"b.log");
  EXPECT_EQ(text(sources[2], {u"capabilities", u"byteRanges"}), u"true");
  // The identity text is the one the alerts, incidents and evidence write.
  EXPECT_EQ(text(sources[2], {u"file", u"fileIdentity"}),
            formatId(workspace_->findEntryById(last)->identity()));
  (void)events;
  (void)last;

  // Three sources with a limit of 2 leave one omitted, and the answer has to admit the cut.
  listed = answer("varnek_list_sources", R"({"limit":2})");
  EXPECT_EQ(text(listed, {u"returnedCount"}), u"2");
  EXPECT_EQ(text(listed, {u"omittedCount"}), u"1");
  EXPECT_EQ(text(listed, {u"truncated"}), u"true");
  listed = answer("varnek_list_sources", R"({"kinds":["eventlog"]})");
  EXPECT_EQ(text(listed, {u"totalCount"}), u"1");
  // An empty list of kinds selects nothing; it is not the same as leaving the argument out.
  listed = answer("varnek_list_sources", R"({"kinds":[]})");
  EXPECT_EQ(text(listed, {u"totalCount"}), u"0");
}

TEST_F(RecordTools, GetRecordByLineOffsetAndReferenceNamesTheAskedLine) {
  const std::uint32_t file = openFile("a.log", tenRecords()).documentId;
  const std::string source = sourceArgument(file);
  const JsonNode byLine = answer("varnek_get_record", "{" + source + R"(,"line":5})");
  EXPECT_NE(text(byLine, {u"record", u"text"}).find(u"record 4"), std::u16string::npos);
  EXPECT_EQ(text(byLine, {u"record", u"severity"}), u"ERROR");
  // The file writes whole seconds; the answer adds the milliseconds.
  EXPECT_EQ(text(byLine, {u"record", u"time", u"value"}), u"2026-03-01T10:00:04.000Z");
  EXPECT_EQ(text(byLine, {u"record", u"lineInRecord"}), u"1");

  // The reference the answer gave reads the same record back.
  const std::string reference = toUtf8(JsonNode::toText(*JsonNode::find(&byLine, u"evidenceRef")));
  // The reference is a JSON object and goes in as it was written, without quotes around it.
  const JsonNode again = answer("varnek_get_record", R"({"evidenceRef":)" + reference + "}");
  EXPECT_EQ(text(again, {u"record", u"byteBegin"}), text(byLine, {u"record", u"byteBegin"}));
  EXPECT_EQ(text(again, {u"requested", u"by"}), u"evidenceRef");

  // The offset just after the last byte, 641, is still accepted.
  const std::string end = std::to_string(tenRecords().size());
  EXPECT_FALSE(call("varnek_get_record", "{" + source + R"(,"byteOffset":)" + end + "}").isError());
  // The 1 is appended as a digit, not added: 641 becomes 6411, well past the end. The message must
  // then state the valid range, "(0 to 641)".
  const ToolOutcome past = call("varnek_get_record", "{" + source + R"(,"byteOffset":)" + end + "1}");
  EXPECT_NE(past.message.find(u"(0 to " + utf8ToUtf16(end) + u")"), std::u16string::npos);
}

TEST_F(RecordTools, ARecordCutForTheAnswerShowsNoPartOfASecretTheCutOpened) {
  // The record's text and its message field are both cut inside the quoted password.
  const std::string message = std::string(4000, 'x') + " password=\\\"" + std::string(300, 'Q') + "\\\" done";
  // The raw record has 53 bytes before the message, then 4000 x and 12 bytes up to the first Q, so
  // the password starts at 4065 and a cut at 4100 falls inside it. In the decoded field it starts
  // at 4011, before the cut at 4096. The closing quote is beyond both cuts, so masking cannot
  // depend on finding it.
  const std::uint32_t file =
      openFile("a.jsonl", R"({"time":"2026-03-01T10:00:00Z","level":"INFO","msg":")" + message + "\"}\n")
          .documentId;
  const JsonNode record =
      answer("varnek_get_record",
             "{" + sourceArgument(file) + R"(,"line":1,"maxTextBytes":4100,"maxFieldBytes":4096})");
  const std::u16string shown = text(record, {u"record", u"text"});
  // The record text is raw JSON and keeps the backslash before the quote; the field value checked
  // below is unescaped and has none.
  EXPECT_NE(shown.find(u"password=\\\"***"), std::u16string::npos);
  // Q occurs nowhere else in the record, so a single one shown means part of the password got
  // through.
  EXPECT_EQ(shown.find(u'Q'), std::u16string::npos) << toUtf8(shown.substr(shown.size() - 40));
  const JsonNode* fields = JsonNode::findPath(&record, {u"record", u"fields"});
  ASSERT_NE(fields, nullptr);
  // The fields come in the order time, level, msg, which makes index 2 the message.
  ASSERT_EQ(fields->children.size(), 3u);
  const std::u16string value = text(fields->children[2], {u"value"});
  EXPECT_NE(value.find(u"password=\"***"), std::u16string::npos) << toUtf8(value.substr(3990));
  EXPECT_EQ(value.find(u'Q'), std::u16string::npos);
  EXPECT_EQ(text(fields->children[2], {u"cutAtReadLimit"}), u"true");
}

TEST_F(RecordTools, AnEvidenceRefIsRefusedOnceItsFileWasReplaced) {
  const std::string content = tenRecords();
  const std::uint32_t file = openFile("a.log", content).documentId;
  const JsonNode record = answer("varnek_get_record", "{" + sourceArgument(file) + R"(,"line":9})");
  const std::string reference = toUtf8(JsonNode::toText(*JsonNode::find(&record, u"evidenceRef")));

  // Grown: the reference still names its record.
  { std::ofstream(folder_.path("a.log"), std::ios::app) << content; }
  // The stream above closes at its brace, so the added bytes are written before the refresh looks
  // at the file. The same session is refreshed again after the rewrite.
  DocumentSession& session = *workspace_->findEntryById(file);
  (void)session.refresh(std::nullopt);
  const JsonNode grown = answer("varnek_get_record", R"({"evidenceRef":)" + reference + "}");
  EXPECT_EQ(text(grown, {u"record", u"text"}), text(record, {u"record", u"text"}));

  // Truncated and rewritten: the same positions now hold other bytes, and the reference is stale.
  { std::ofstream(folder_.path("a.log"), std::ios::trunc) << "short\n"; }
  (void)session.refresh(std::nullopt);
  // The refusal below means something only if the refresh gave the session another generation than
  // the one in the first answer.
  ASSERT_NE(session.generation(), std::stoull(toUtf8(text(record, {u"generation"}))));
  EXPECT_EQ(call("varnek_get_record", R"({"evidenceRef":)" + reference + "}").category, "stale_source");
}

TEST_F(RecordTools, RecordsAroundTakeCountsWindowsAndSayWhereTheyStop) {
  const std::uint32_t file = openFile("a.log", tenRecords()).documentId;
  const std::string source = sourceArgument(file);

  // With no counts given, the answer takes up to five records on each side.
  JsonNode around = answer("varnek_get_records_around", "{" + source + R"(,"line":5})");
  EXPECT_EQ(messagesOf(around).size(), 10u);  // 4 before (all there is), the anchor, 5 after
  EXPECT_EQ(text(around, {u"returnedBefore"}), u"4");
  EXPECT_EQ(text(around, {u"reachedStart"}), u"true");
  EXPECT_EQ(text(around, {u"reachedEnd"}), u"false");

  around = answer("varnek_get_records_around", "{" + source + R"(,"line":1,"before":0,"after":0})");
  EXPECT_EQ(messagesOf(around).size(), 1u);
  // A side that was not asked for has no such member at all, rather than a false one.
  EXPECT_EQ(JsonNode::find(&around, u"reachedStart"), nullptr);
  EXPECT_EQ(JsonNode::find(&around, u"reachedEnd"), nullptr);

  // A window of 2 seconds after record 4 alone: nothing before, records 5 and 6 after.
  around = answer("varnek_get_records_around", "{" + source + R"(,"line":5,"afterSeconds":2})");
  // A time window given without a count raises the count for that side to 50, so here the time is
  // what limits the answer.
  EXPECT_EQ(text(around, {u"requestedAfter"}), u"50");
  EXPECT_EQ(text(around, {u"returnedBefore"}), u"0");
  // The anchor is at 10:00:04, so the window ends at 10:00:06 and includes the record at exactly
  // that time.
  EXPECT_EQ(text(around, {u"returnedAfter"}), u"2");
  EXPECT_EQ(text(around, {u"window", u"completeBefore"}), u"true");
  EXPECT_EQ(text(around, {u"window", u"completeAfter"}), u"true");
}

TEST_F(RecordTools, RecordsAroundATimeNeedTheFilesTimes) {
  const std::uint32_t file = openFile("a.log", tenRecords()).documentId;
  // The object is left open; each call below closes it with a brace.
  const std::string asked =
      "{" + sourceArgument(file) + R"(,"time":"2026-03-01T10:00:06.400Z","before":1,"after":1)";
  DocumentSession& session = *workspace_->findEntryById(file);
  // Nothing has asked for the file's times yet: the call says so rather than guessing.
  ASSERT_EQ(session.timeSpan(false).state, TimeSpanState::notRead);
  EXPECT_EQ(call("varnek_get_records_around", asked + "}").category, "time_not_indexed");
  // The index is not complete when this returns, so the loop below waits for it. The 30 second
  // deadline makes a stuck index fail the later checks instead of hanging the test.
  session.timeLookups().ensureTimeIndex();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (session.timeSpan(false).state != TimeSpanState::complete &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const JsonNode around = answer("varnek_get_records_around", asked + "}");
  EXPECT_EQ(text(around, {u"anchor", u"by"}), u"time");
  EXPECT_EQ(text(around, {u"anchor", u"nearestScope"}), u"file");
  // 06.400 is 400 ms after record 6 and 600 ms before record 7, so record 6 is the nearest.
  EXPECT_EQ(text(around, {u"anchor", u"nearestTime", u"value"}), u"2026-03-01T10:00:06.000Z");
  const std::vector<std::u16string> texts = messagesOf(around);
  // One before, the anchor and one after; the anchor is therefore at index 1.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_NE(texts[1].find(u"record 6"), std::u16string::npos);
}

TEST_F(RecordTools, EventsAroundARecordIdAndCurrentContextOfTheEventTab) {
  const std::uint32_t events = openEvents().documentId;
  const JsonNode listed =
      answer("varnek_get_records_around", "{" + sourceArgument(events) + R"(,"recordId":1})");
  // The synthetic channel numbers its events from 1: the first has nothing before it.
  EXPECT_EQ(text(listed, {u"reachedStart"}), u"true");
  EXPECT_EQ(text(listed, {u"returnedAfter"}), u"5");
  EXPECT_EQ(text(listed, {u"anchor", u"recordId"}), u"1");
  // An event has a record id but no line, so a line is a bad argument for this source.
  EXPECT_EQ(call("varnek_get_record", "{" + sourceArgument(events) + R"(,"line":1})").category,
            "invalid_arguments");

  // No source is named here: the context comes from the event tab just opened.
  const JsonNode context = answer("varnek_get_current_context", "{}");
  EXPECT_EQ(text(context, {u"contextKind"}), u"eventlog");
}

TEST_F(RecordTools, TheRecordOfAViewFollowsItsCaretOrItsSelectedEvent) {
  // An unknown view id gives a result that is not ok, and no crash.
  EXPECT_FALSE(workspace_->currentRecordOfView(999).ok);
  const WorkspaceOpenResult file = openFile("a.log", tenRecords());
  // The caret is a byte offset, found in the same text the file was written with.
  workspace_->findView(file.viewId)->caret = tenRecords().find("record 6");
  const RecordSnapshot record = workspace_->currentRecordOfView(file.viewId);
  ASSERT_TRUE(record.ok);
  EXPECT_EQ(record.lineNumber, 7u);
  EXPECT_NE(record.text.find(u"record 6"), std::u16string::npos);

  const WorkspaceOpenResult events = openEvents();
  ViewState& view = *workspace_->findView(events.viewId);
  // Row -1 means no selection, which is reported as an error with its own message.
  view.selectedRow = -1;
  EXPECT_EQ(workspace_->currentRecordOfView(events.viewId).error, u"No event is selected");
  view.selectedRow = 3;
  // The view must hold the generation of its source, or the selected row counts as stale.
  view.eventGeneration = workspace_->findEntry(events.documentId)->generation();
  EXPECT_TRUE(workspace_->currentRecordOfView(events.viewId).ok);
  EXPECT_FALSE(workspace_->currentRecordOfView(events.viewId).stale);
  // A tab reloaded since the view last showed it makes the record stale.
  view.eventGeneration += 1;
  // A stale record is flagged; the context tool below still answers and passes the flag on.
  EXPECT_TRUE(workspace_->currentRecordOfView(events.viewId).stale);
  const JsonNode context = answer("varnek_get_current_context", "{}");
  EXPECT_EQ(text(context, {u"event", u"stale"}), u"true");
}

TEST_F(RecordTools, CurrentContextReadsTheRecordAtTheCaretWithTheSelection) {
  const WorkspaceOpenResult opened = openFile("a.log", tenRecords());
  ViewState& view = *workspace_->findView(opened.viewId);
  const std::string content = tenRecords();
  // Three lines of 64 bytes and 53 bytes into the fourth put the caret at 245.
  view.caret = content.find("record 3");
  // The anchor lies before the caret, so the selection begins at 2, the smaller of the two.
  view.anchor = 2;
  // Zero is a valid size here: the record is described but its text is left out.
  const JsonNode context = answer("varnek_get_current_context", R"({"maxTextBytes":0})");
  EXPECT_EQ(text(context, {u"contextKind"}), u"file");
  EXPECT_EQ(text(context, {u"position", u"selection", u"byteBegin"}), u"2");
  EXPECT_EQ(text(context, {u"record", u"textIncluded"}), u"false");
  EXPECT_EQ(text(context, {u"record", u"caretLineInRecord"}), u"1");
  EXPECT_EQ(text(context, {u"record", u"firstLine"}), u"4");
}

// One record of 10,000 bytes and its comma take 10,001. With the anchor of 1,000, 23 of them make
// 231,023 bytes and fit, and a 24th would not.
TEST(AroundList, TakesBothSidesAlternatelyWithinTheBound) {
  const std::string anchor(1000, 'a');
  const std::vector<std::string> before(30, std::string(10'000, 'b'));
  const std::vector<std::string> after(5, std::string(10'000, 'c'));
  const JoinedRecords joined = joinAroundRecords(anchor, before, after);
  EXPECT_TRUE(joined.truncated);
  // The shorter side is used up at 5, and the room left goes to the other side, which gets 18.
  EXPECT_EQ(joined.takenAfter, 5u);
  EXPECT_EQ(joined.takenBefore + joined.takenAfter, 23u);  // 23 records of 10,001 bytes fit beside the anchor
  // The 2 extra bytes are the brackets of the array, which the bound does not count.
  EXPECT_LE(joined.array.size(), kAroundListBytes + 2);

  const JoinedRecords even =
      joinAroundRecords(anchor, before, std::vector<std::string>(30, std::string(10'000, 'c')));
  // With enough records on both sides neither may take the room of the other: 23 split as 12 and
  // 11.
  EXPECT_LE(std::max(even.takenBefore, even.takenAfter) - std::min(even.takenBefore, even.takenAfter), 1u);
}

}  // namespace
}  // namespace qv::mcp::detail
