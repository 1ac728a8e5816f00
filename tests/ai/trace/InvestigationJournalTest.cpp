/*
 * Checks the line format of an investigation's journal and the index built from a folder of such
 * journals. A journal holds one JSON object per line: a header, then events, then an end. The
 * first tests write and parse single lines with no journal file involved; the fixture further down
 * puts whole files into a temporary folder and loads them. Parsing fails on a missing required
 * name or a wrong type but falls back on unknown words, and the index goes on past lines it cannot
 * read, so a damaged journal is still listed.
 */
#include "ai/trace/InvestigationJournal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ai/trace/InvestigationIndex.h"
#include "ai/trace/TraceFixtures.h"
#include "core/files/PersistenceBroker.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

using test::kTraceEpoch;

// The status, decision and operation differ from what the parser falls back to, so losing one of
// them in writing or reading shows up as a difference. The quote in the query needs escaping, and
// the second reference ends in two empty texts.
TraceEvent fullEvent() {
  TraceEvent event = test::tracedCall(u"inv-00000000000000a1", kTraceEpoch, u"varnek_search");
  event.seq = 7;
  event.operation = ActivityKind::search;
  event.activity = u"searched";
  event.phase = u"poll";
  event.status = TraceStatus::denied;
  event.category = u"outside_investigation_access";
  event.decision = AiAccessOutcome::ExplicitDeny;
  event.decisionDetail = u"rule r1";
  event.resourceClass = u"file";
  event.scope = u"/var/log";
  event.args = {{u"query", u"err\"or"}, {u"max", u"10"}};
  event.results = {{u"hits", u"3"}};
  event.refs = {{u"search", u"12", u"Search 12", u"started"}, {u"job", u"4", u"", u""}};
  event.paths = {u"/var/log/app.log"};
  event.excerpts = {u"line one"};
  event.warnings = {u"slow"};
  event.error = u"refused";
  return event;
}

// The failure is recorded without stopping the test, and the default line returned lets the later
// checks run instead of reading a result that is not there.
InvestigationLine parsed(std::string_view line) {
  auto result = parseInvestigationLine(line);
  if (!result) {
    ADD_FAILURE() << toUtf8(result.problem()) << " reading " << line;
    return {};
  }
  return *result;
}

// A line that parses gives "(read)", which matches no expected message, so a case that wrongly
// succeeds fails its comparison.
std::u16string failure(std::string_view line) {
  auto result = parseInvestigationLine(line);
  return result ? u"(read)" : result.problem();
}

TEST(InvestigationJournalTest, LinesAreWrittenInTheirOrderAndReadBack) {
  InvestigationInfo info;
  info.id = u"inv-00000000000000a1";
  info.title = u"disk full";
  info.started = kTraceEpoch;
  info.origin = test::httpOrigin(u"s-0123456789ab", u"Inspector");
  const std::string header = writeInvestigationHeader(info);
  // Compared as text, so a renamed or reordered name fails here even where the parser would still
  // read the line.
  EXPECT_EQ(header,
            R"({"kind":"varnek.aiInvestigation","schemaVersion":1,"id":"inv-00000000000000a1",)"
            R"("started":"2026-03-01T10:00:00.0000000Z","title":"disk full","origin":{"transport":"http",)"
            R"("session":"s-0123456789ab","client":"Inspector"}})");
  const InvestigationLine head = parsed(header);
  EXPECT_EQ(head.kind, InvestigationLine::Kind::header);
  InvestigationInfo expected = info;
  // The header does not store the last activity; the parser sets it to the start time.
  expected.lastActivity = info.started;
  EXPECT_EQ(head.info, expected);

  const TraceEvent event = fullEvent();
  const InvestigationLine line = parsed(investigationEventLine(event));
  EXPECT_EQ(line.kind, InvestigationLine::Kind::event);
  TraceEvent stored = event;
  stored.origin = {};  // the investigation's, never in event lines
  EXPECT_EQ(line.event, stored);

  info.ended = kTraceEpoch + test::kTicksPerMinute;
  info.reason = InvestigationEndReason::idle;
  info.events = 3;
  info.denied = 1;
  const std::string end = investigationEndLine(info);
  EXPECT_EQ(end, R"({"type":"end","schemaVersion":1,"ended":"2026-03-01T10:01:00.0000000Z","reason":"idle",)"
                 R"("events":3,"dropped":0,"denied":1,"failed":0})");
  const InvestigationLine ending = parsed(end);
  EXPECT_EQ(ending.kind, InvestigationLine::Kind::end);
  EXPECT_EQ(ending.info.reason, InvestigationEndReason::idle);
  EXPECT_EQ(ending.info.ended, info.ended);
  // Nothing in an end line gives the last activity, so it stays 0 and has to be taken from
  // elsewhere.
  EXPECT_EQ(ending.info.lastActivity, 0);
}

TEST(InvestigationJournalTest, BadLinesFailWithTheirReason) {
  // A case carries what it needs to get as far as the rule it breaks. The origin case, for
  // example, has a valid id, which differs from the rejected one before it by a lower-case a. The
  // event cases use "x" as their investigation id, which the parser takes as it is.
  const struct {
    std::string_view line;
    std::u16string_view error;
  } cases[] = {
      {"", u"not a JSON object"},
      {"[1]", u"not a JSON object"},
      {R"({"type":"end","schemaVersion":2})",
       u"schemaVersion 2 is not read by this Varnek (written by a newer one?)"},
      {R"({"type":"end","schemaVersion":0})",
       u"schemaVersion 0 is not read by this Varnek (written by a newer one?)"},
      {R"({"type":"end"})", u"\"schemaVersion\" is missing"},
      {R"({"type":"end","schemaVersion":"1"})", u"\"schemaVersion\" must be a whole number"},
      {R"({"type":7,"schemaVersion":1})", u"\"type\" must be a string"},
      {R"({"type":"other","schemaVersion":1})", u"neither an investigation header, an event nor an end"},
      {R"({"kind":"varnek.aiInvestigation","schemaVersion":1,"id":"inv-00000000000000A1"})",
       u"\"id\" is not an investigation id"},
      {R"({"kind":"varnek.aiInvestigation","schemaVersion":1,"id":"inv-00000000000000a1","origin":3})",
       u"\"origin\" must be an object"},
      {R"({"type":"event","schemaVersion":1,"investigationId":"x"})", u"\"seq\" is missing"},
      {R"({"type":"event","schemaVersion":1,"seq":1,"investigationId":"x","started":"yesterday"})",
       u"\"started\" is not a time"},
      {R"({"type":"event","schemaVersion":1,"seq":1,"investigationId":"x","paths":"a"})",
       u"\"paths\" must be a list"},
      {R"({"type":"event","schemaVersion":1,"seq":1,"investigationId":"x","args":[{"k":"a"}]})",
       u"\"v\" is missing"},
      {R"({"type":"event","schemaVersion":1,"seq":1,"investigationId":"x","refs":[{"kind":1}]})",
       u"\"kind\" must be a string"},
  };
  for (const auto& each : cases) EXPECT_EQ(failure(each.line), each.error) << each.line;
}

TEST(InvestigationJournalTest, ReadingKeepsBoundsAndToleratesUnknownNames) {
  // A header line is a header whatever its type says.
  EXPECT_EQ(
      parsed(
          R"({"kind":"varnek.aiInvestigation","type":"end","schemaVersion":1,"id":"inv-00000000000000a1"})")
          .kind,
      InvestigationLine::Kind::header);
  // A reason that is empty or unknown reads as interrupted instead of failing the line.
  for (std::string_view reason : {R"("")", R"("later")"})
    EXPECT_EQ(parsed(std::string(R"({"type":"end","schemaVersion":1,"reason":)") + std::string(reason) + "}")
                  .info.reason,
              InvestigationEndReason::interrupted);

  // One entry more than the bound of 24, and the 3 appended below is not an object. The surplus is
  // dropped without failing the line, whereas an object that lacks "v" is an error.
  std::string args;
  for (int i = 0; i < 25; ++i) args += (i ? "," : "") + std::string(R"({"k":"a","v":"b"})");
  // 33 references and the string "no" come down to the bound of 32 in the same way.
  std::string refs;
  for (int i = 0; i < 33; ++i) refs += (i ? "," : "") + std::string(R"({"kind":"search","id":"1"})");
  const TraceEvent event =
      parsed(
          R"({"type":"event","schemaVersion":1,"seq":1,"investigationId":"x","started":"","operation":"teleport",)"
          R"("status":"?","decision":"?","args":[)" +
          args + R"(,3],"refs":[)" + refs + R"(,"no"],"paths":["a",5,"b"],"excerpts":["1","2","3","4"]})")
          .event;
  EXPECT_EQ(event.args.size(), 24u);
  EXPECT_EQ(event.refs.size(), 32u);
  // The number 5 is skipped and the strings around it stay, although a paths value that is not a
  // list fails the whole line.
  EXPECT_EQ(event.paths, (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_EQ(event.excerpts.size(), 3u);
  // An empty time reads as 0; a text that is not a time, such as "yesterday", is an error.
  EXPECT_EQ(event.started, 0);
  // Unknown words fall back: teleport becomes other, and "?" becomes completed as a status and
  // Allowed as a decision.
  EXPECT_EQ(event.operation, ActivityKind::other);
  EXPECT_EQ(event.status, TraceStatus::completed);
  EXPECT_EQ(event.decision, AiAccessOutcome::Allowed);
}

TEST(InvestigationJournalTest, AnOversizedEventLosesItsDetailsNotItsRecord) {
  TraceEvent event = fullEvent();
  // This text alone takes 20,000 bytes in the line, which puts the event over its size bound.
  event.excerpts = {std::u16string(20'000, u'x')};
  event.paths = {u"/1", u"/2", u"/3", u"/4", u"/5"};
  const std::string line = investigationEventLine(event);
  EXPECT_LE(line.size(), kMaxEventLineBytes);
  const TraceEvent read = parsed(line).event;
  // To fit the bound, the excerpts and arguments go altogether and the five paths are cut to the
  // first three. The warning added at the end tells a reader that the event is not complete, and
  // seq survives so that the event keeps its place.
  EXPECT_TRUE(read.excerpts.empty());
  EXPECT_TRUE(read.args.empty());
  EXPECT_EQ(read.paths, (std::vector<std::u16string>{u"/1", u"/2", u"/3"}));
  EXPECT_EQ(read.warnings.back(), u"some details were not kept (the event's size bound)");
  EXPECT_EQ(read.seq, event.seq);
}

TEST(InvestigationJournalTest, TransportTextNamesTheClient) {
  // Process id 0 is left out of the text along with its brackets, while an empty session is
  // spelled out as "no session".
  EXPECT_EQ(transportText(test::stdioOrigin(42)), u"MCP over stdio (client process 42)");
  EXPECT_EQ(transportText(test::stdioOrigin(0)), u"MCP over stdio");
  EXPECT_EQ(transportText(test::httpOrigin({})), u"MCP over HTTP (no session)");
  EXPECT_EQ(transportText(test::httpOrigin(u"s-1", u"Inspector")),
            u"MCP over HTTP (session s-1, client \"Inspector\" as it introduced itself)");
}

// Writes journals as raw text, so that a test can cut or damage them at a chosen byte, and loads
// them through the index.
class InvestigationIndexTest : public ::testing::Test {
 protected:
  void writeJournal(std::string_view name, std::string_view text) { folder.write(name, text); }
  // The broker and the list are new on each load, so what is returned comes from the files in the
  // folder.
  std::vector<InvestigationInfo> load() {
    PersistenceBroker broker(folder.wide(), true);
    std::vector<InvestigationInfo> list;
    loadIndex(broker, list, [] { return false; });
    return list;
  }
  // Ends in a bare LF while eventOf ends in CR LF, so the loader meets both line endings in one
  // file.
  static std::string headerOf(std::u16string id) {
    InvestigationInfo info;
    info.id = std::move(id);
    info.started = kTraceEpoch;
    return writeInvestigationHeader(info) + "\n";
  }
  // The event names investigation a1 whatever journal it is put in; in the journal of b2 it is
  // still counted.
  static std::string eventOf(std::uint64_t seq, std::int64_t started) {
    TraceEvent event = test::tracedCall(u"inv-00000000000000a1", started);
    event.seq = seq;
    return investigationEventLine(event) + "\r\n";
  }
  test::TempFolder folder;
};

TEST_F(InvestigationIndexTest, AJournalWithoutEndListsAsInterruptedAtItsLastEvent) {
  const std::int64_t last = kTraceEpoch + 3 * test::kTicksPerMinute;
  // The blank line and the "not json" line between the events are passed over, and the events
  // after them still count, which makes three.
  writeJournal("inv-00000000000000a1.jsonl", headerOf(u"inv-00000000000000a1") + eventOf(1, kTraceEpoch) +
                                                 "\n" + eventOf(2, kTraceEpoch + 1) + "not json\n" +
                                                 eventOf(3, last));
  const auto list = load();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].reason, InvestigationEndReason::interrupted);
  EXPECT_EQ(list[0].events, 3u);
  // With no end line, the end is taken from the last event, which finishes 2'500'000 ticks, a
  // quarter of a second, after its start.
  EXPECT_EQ(list[0].ended, last + 2'500'000);
  EXPECT_EQ(list[0].lastActivity, list[0].ended);
  EXPECT_EQ(list[0].denied + list[0].failed + list[0].dropped, 0u);
  EXPECT_EQ(list[0].bytes, std::filesystem::file_size(folder.path("inv-00000000000000a1.jsonl")));
}

TEST_F(InvestigationIndexTest, ACutOrDamagedJournalIsReadUpToTheDamage) {
  InvestigationInfo ended;
  ended.id = u"inv-00000000000000a1";
  ended.ended = kTraceEpoch + 9;
  ended.reason = InvestigationEndReason::endedByUser;
  ended.events = 1;
  // Used whole first and then cut to its first 20 characters, {"type":"end","schem, as a write
  // that stopped halfway would leave it.
  const std::string end = investigationEndLine(ended);
  // An end line cut in the middle is no end; an earlier complete one still counts.
  writeJournal("inv-00000000000000a1.jsonl",
               headerOf(u"inv-00000000000000a1") + eventOf(1, kTraceEpoch) + end + "\n" + end.substr(0, 20));
  // The length 9 is passed because the text begins with a NUL, at which a plain C string would
  // end. One readable event and no end remain, so this journal lists as interrupted.
  writeJournal("inv-00000000000000b2.jsonl", headerOf(u"inv-00000000000000b2") + eventOf(1, kTraceEpoch) +
                                                 std::string("\0\xff{\"type\"", 9));
  const auto list = load();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].reason, InvestigationEndReason::endedByUser);
  EXPECT_EQ(list[1].reason, InvestigationEndReason::interrupted);
  EXPECT_EQ(list[1].events, 1u);
}

TEST_F(InvestigationIndexTest, OnlyJournalsNamedAfterTheirHeaderAreListed) {
  writeJournal("inv-00000000000000c3.jsonl", headerOf(u"inv-00000000000000a1"));  // renamed
  writeJournal("inv-00000000000000d4.jsonl", eventOf(1, kTraceEpoch));            // no header
  // The upper-case extension keeps this one off the list, as its header does match its name.
  writeJournal("inv-00000000000000e5.JSONL", headerOf(u"inv-00000000000000e5"));
  writeJournal("inv-00000000000000f6.jsonl", headerOf(u"inv-00000000000000f6"));
  const auto list = load();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].id, u"inv-00000000000000f6");
  // A journal that is not listed is left on disk, not deleted.
  EXPECT_TRUE(std::filesystem::exists(folder.path("inv-00000000000000c3.jsonl")));
}

}  // namespace
}  // namespace qv
