/*
 * Runs sequence searches slice by slice on the test's thread and checks what they leave in the
 * session: sequences, member hits, totals, state and status text. A test builds a rig with a text
 * and a time window for each step, sets limits or a correlation on the job, adds its log file or
 * event tab, and then runs; these must be in place before the first slice. A sequence row points
 * into the flat hit list by its first member and member count. Some tests stop after a fixed
 * number of slices to truncate the file or cancel between two phases of the job.
 */
#include "search/service/SequenceJob.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "search/eventscan/EventTabFixture.h"
#include "search/sequence/SequenceJobFixture.h"

namespace qv {
namespace {

using test::sequenceLogLine;
using test::SequenceRig;
using test::sequenceTicksAt;

// Logins followed by queries and logouts; the second login's query comes two minutes later.
std::string sequenceSessionLog() {
  // The offsets decide what pairs: the first query comes 5 s after its login and the logout 25 s
  // after that, while the second query comes 120 s after its login at 60 s. A window of 60 s
  // therefore takes the first pair, and one of 180 s takes both.
  return sequenceLogLine(0, "login req=1") + sequenceLogLine(5, "query req=1") +
         sequenceLogLine(30, "logout req=1") + sequenceLogLine(60, "login req=2") +
         sequenceLogLine(180, "query req=2") + sequenceLogLine(200, "logout req=2");
}

TEST(SequenceJobTest, TwoAndThreeStepsPairOnlyWithinTheirWindows) {
  {
    SequenceRig rig({u"login", u"query"}, {{0, 0}, {0, 60}});
    const std::int32_t source = rig.addFile("app.log", sequenceSessionLog());
    rig.run();
    EXPECT_EQ(rig.state(), SessionState::completed) << rig.status();
    const std::vector<SequenceRow> rows = rig.sequences();
    ASSERT_EQ(rows.size(), 1u) << "the second login's query lies outside its minute";
    EXPECT_EQ(rows[0].memberCount, 2u);
    // Without a correlation on the job there is no key to name the sequence, which the row shows
    // as -1.
    EXPECT_EQ(rows[0].keyText, -1);
    EXPECT_EQ(rows[0].start, sequenceTicksAt(0));
    EXPECT_EQ(rows[0].end, sequenceTicksAt(5));
    const std::vector<scan::Stored> hits = rig.hits();
    ASSERT_EQ(hits.size(), 2u);
    for (std::uint8_t m = 0; m < 2; ++m) {
      // The group of a hit is the index of its sequence row, and its step counts from 0.
      EXPECT_EQ(hits[m].group, 0);
      EXPECT_EQ(hits[m].step, m);
      EXPECT_EQ(hits[m].source, source);
    }
    // The offset is in bytes from the start of the file, so the second line starts at the length
    // of the first.
    EXPECT_EQ(hits[1].lineStart, sequenceLogLine(0, "login req=1").size());
    const std::vector<std::string> texts = rig.memberTexts(0);
    EXPECT_NE(texts[0].find("login req=1"), std::string::npos) << texts[0];
    EXPECT_NE(texts[1].find("query req=1"), std::string::npos) << texts[1];
    const SessionTotals totals = rig.totals();
    // Matches count the sequences found, not the single lines: three candidates give one match
    // here.
    EXPECT_EQ(totals.counters[scan::Counter::matches], 1u);
    EXPECT_EQ(totals.sequence.firstStepItems, 2u);
    // The logins at 0 s and 60 s open windows up to 60 s and 120 s. The query at 5 s lies in the
    // first and the one at 180 s in neither, so step 2 adds one candidate to the two logins.
    EXPECT_EQ(totals.sequence.candidates, 3u) << "two logins, then the one query near them";
    // Step 2 reads only the two minutes after the logins: the records after 10:02 are passed over.
    EXPECT_EQ(totals.sequence.recordsOutsideWindows, 2u);
  }
  {
    // A window runs from the step before, not from the start of the sequence: the logout at 30 s
    // is measured from the query at 5 s. The second logout comes 20 s after its query, but that
    // chain already broke between login and query.
    SequenceRig rig({u"login", u"query", u"logout"}, {{0, 0}, {0, 60}, {0, 60}});
    rig.addFile("app.log", sequenceSessionLog());
    rig.run();
    EXPECT_EQ(rig.state(), SessionState::completed) << rig.status();
    const std::vector<SequenceRow> rows = rig.sequences();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].memberCount, 3u);
    EXPECT_EQ(rows[0].end, sequenceTicksAt(30));
    EXPECT_NE(rig.memberTexts(0)[2].find("logout req=1"), std::string::npos);
  }
  {
    // With a window of three minutes both logins find their query.
    SequenceRig rig({u"login", u"query"}, {{0, 0}, {0, 180}});
    rig.addFile("app.log", sequenceSessionLog());
    rig.run();
    ASSERT_EQ(rig.sequences().size(), 2u);
    EXPECT_EQ(rig.sequences()[1].start, sequenceTicksAt(60));
    EXPECT_EQ(rig.sequences()[1].end, sequenceTicksAt(180));
    // The first sequence holds members 0 and 1 of the flat hit list, so the second begins at 2.
    EXPECT_EQ(rig.sequences()[1].firstMember, 2u);
  }
}

TEST(SequenceJobTest, AnEscapingExceptionEndsTheSessionAsFailedWithItsMessage) {
  bool thrown = false;
  SequenceRig rig({u"login", u"query"}, {{0, 0}, {0, 60}}, [&thrown] {
    // Throws on the first call only, so that later calls return normally and the session can still
    // be ended.
    if (thrown) return;
    thrown = true;
    throw std::runtime_error("out of handles");
  });
  rig.addFile("app.log", sequenceSessionLog());
  rig.run(50);
  EXPECT_TRUE(thrown);
  EXPECT_EQ(rig.state(), SessionState::failed);
  EXPECT_EQ(rig.status(), "The search stopped on an internal error: out of handles");
  EXPECT_FALSE(rig.job->slice()) << "an ended job does not run again";
}

TEST(SequenceJobTest, ACorrelationKeyTiesTheMembersAndNamesTheSequence) {
  // Five minutes is wide enough for any login here to reach any later query, so time alone cannot
  // tell the pairs apart and the key has to.
  SequenceRig rig({u"login", u"query"}, {{0, 0}, {0, 300}});
  FieldExtraction request;
  request.input = ExtractionInput::Text;
  request.extract = ExtractionMethod::Regex;
  // The named group v takes the digits alone, so a login and its query give the same key value
  // although the rest of their text differs.
  request.pattern = u"req=(?<v>[0-9]+)";
  request.group = u"v";
  auto correlation = compileCorrelation({{u"request", KeyCompare::Exact, {request}}});
  ASSERT_TRUE(correlation) << toUtf8(correlation ? std::u16string() : correlation.problem());
  rig.job->correlation = std::make_shared<CompiledCorrelation>(std::move(*correlation));
  // The first query belongs to the second login; a login without a request id has no key.
  rig.addFile("app.log", sequenceLogLine(0, "login req=1") + sequenceLogLine(10, "login req=2") +
                             sequenceLogLine(20, "query req=2") + sequenceLogLine(25, "login anonymous") +
                             sequenceLogLine(40, "query req=1"));
  rig.run();
  EXPECT_EQ(rig.state(), SessionState::completed) << rig.status();
  const std::vector<SequenceRow> rows = rig.sequences();
  ASSERT_EQ(rows.size(), 2u);
  // Rows come in order of their start, not their end: request 1 runs from 0 s to 40 s and encloses
  // request 2, from 10 s to 20 s.
  EXPECT_EQ(rows[0].start, sequenceTicksAt(0));
  EXPECT_EQ(rows[0].end, sequenceTicksAt(40));
  EXPECT_EQ(rows[1].start, sequenceTicksAt(10));
  EXPECT_EQ(rows[1].end, sequenceTicksAt(20));
  // A negative id means no key, so this is asserted before the id is used to read the storage.
  ASSERT_GE(rows[0].keyText, 0);
  EXPECT_EQ(rig.session->storage->keys(rows[0].keyText), std::vector<std::u16string>{u"request=1"});
  EXPECT_EQ(rig.session->storage->keys(rows[1].keyText), std::vector<std::u16string>{u"request=2"});
  // The login at 25 s is the keyless item. The query at 40 s lies within its time window, but
  // without a key the two are not joined.
  EXPECT_EQ(rig.totals().sequence.keylessItems, 1u);
}

TEST(SequenceJobTest, AnEventTabGivesSequencesOfEvents) {
  // Logons (4624) and logoffs (4634) a second apart each; the last logon has no logoff within 10 s.
  const std::shared_ptr<EventRowsShared> tab = makeEventTab(
      {tabEvent(0, 4624, u"logon a"), tabEvent(1, 7036, u"service x"), tabEvent(3, 4634, u"logoff a"),
       tabEvent(10, 4624, u"logon b"), tabEvent(12, 4634, u"logoff b"), tabEvent(40, 4624, u"logon c"),
       tabEvent(60, 4634, u"logoff c")});
  // The step texts are found in the event ids. The pairs at 0 and 3 s and at 10 and 12 s fit into
  // 10 s; the logoff at 60 s comes 20 s after its logon and does not.
  SequenceRig rig({u"4624", u"4634"}, {{0, 0}, {0, 10}});
  const std::int32_t source = rig.addEventTab(tab, u"Security");
  rig.run();
  EXPECT_EQ(rig.state(), SessionState::completed) << rig.status();
  const std::vector<SequenceRow> rows = rig.sequences();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].start, eventTabBaseTicks());
  EXPECT_EQ(rows[0].end, eventTabBaseTicks() + 3 * kTicksPerSecond);
  EXPECT_EQ(rows[1].start, eventTabBaseTicks() + 10 * kTicksPerSecond);
  const std::vector<scan::Stored> hits = rig.hits();
  ASSERT_EQ(hits.size(), 4u);
  EXPECT_EQ(hits[1].source, source);
  EXPECT_EQ(hits[1].eventId, 1'003u);
  // Hit 1 is the second member of the first sequence, the logoff at 3 s. It is the third event of
  // the tab, and the position counts from 0.
  EXPECT_EQ(hits[1].eventSeq, 2u);
  EXPECT_EQ(hits[1].eventField, 2u) << "the event id matched";
  EXPECT_EQ(hits[1].step, 1u);
  EXPECT_EQ(toUtf8(rig.session->storage->extraText(hits[1].extraTextId)), "4634");
  EXPECT_NE(rig.memberTexts(1)[1].find("logoff b"), std::string::npos) << rig.memberTexts(1)[1];
  // Step 2 passes over the events outside the windows after the logons.
  EXPECT_GT(rig.totals().sequence.recordsOutsideWindows, 0u);
}

TEST(SequenceJobTest, StepAndTotalLimitsAreCountedAndNoted) {
  struct Case {
    const char* label;
    // Goes to the job and bounds the items its steps may use, while storedLimit goes to the
    // session and bounds the sequences kept. Exceeding the first makes the search incomplete;
    // exceeding the second does not.
    std::uint64_t limit;
    std::uint64_t storedLimit;
    std::vector<std::u16string> steps;
    std::string log;
    std::size_t sequences;
    SessionState state;
    std::string status;
  };
  std::string fiveStarts;
  for (int i = 0; i < 5; ++i)
    fiveStarts += sequenceLogLine(i * 10, "start") + sequenceLogLine(i * 10 + 1, "end");
  // Two rounds of three steps make six items. With a limit of 2 the steps together may keep 2.5 x
  // 2 = 5, so alpha and bravo take 4, one charlie is left, and one sequence is completed.
  std::string pairsOfThree;
  for (int i = 0; i < 2; ++i) {
    pairsOfThree += sequenceLogLine(i * 10, "alpha") + sequenceLogLine(i * 10 + 1, "bravo") +
                    sequenceLogLine(i * 10 + 2, "charlie");
  }
  // The placeholder is filled with the limit in force, which for a limit of 0 is 1.
  const std::string firstStepNote =
      "step 1 matched more than {} items - only the first were used; narrow it (a time range, a field or "
      "source condition)";
  auto noteFor = [&](const char* limit) {
    std::string note = firstStepNote;
    note.replace(note.find("{}"), 2, limit);
    return note;
  };
  const Case cases[] = {
      {"the per-step limit keeps the first items",
       3,
       5'000,
       {u"start", u"end"},
       fiveStarts,
       3,
       SessionState::incomplete,
       noteFor("3")},
      {"the steps together keep at most 2.5 times the limit",
       2,
       5'000,
       {u"alpha", u"bravo", u"charlie"},
       pairsOfThree,
       1,
       SessionState::incomplete,
       "the steps matched more than 5 items together - narrow them"},
      {"a limit of 0 counts as 1",
       0,
       5'000,
       {u"start", u"end"},
       fiveStarts,
       1,
       SessionState::incomplete,
       noteFor("1")},
      {"sequences beyond the stored limit are counted",
       100'000,
       2,
       {u"start", u"end"},
       fiveStarts,
       2,
       SessionState::completed,
       ""},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, int>> windows{{0, 0}};
    // Step 1 keeps {0, 0} and the added steps get {0, 5}. Rounds start 10 s apart, so a start
    // cannot pair with the end of the next round, 11 s later.
    windows.resize(c.steps.size(), {0, 5});
    SequenceRig rig(c.steps, windows);
    rig.job->limit = c.limit;
    // The rig's constructor has already set a stored limit, so the case's value must replace it
    // before the run.
    rig.session->maxStored = c.storedLimit;
    rig.addFile("limits.log", c.log);
    rig.run();
    EXPECT_EQ(rig.state(), c.state) << c.label;
    EXPECT_EQ(rig.status(), c.status) << c.label;
    EXPECT_EQ(rig.sequences().size(), c.sequences) << c.label;
  }
  {
    SequenceRig rig({u"start", u"end"}, {{0, 0}, {0, 5}});
    rig.session->maxStored = 2;
    rig.addFile("limits.log", fiveStarts);
    rig.run();
    const SessionTotals totals = rig.totals();
    // Five sequences are counted although two are stored, and the truncated flag records the
    // difference.
    EXPECT_EQ(totals.counters[scan::Counter::matches], 5u);
    EXPECT_TRUE(rig.session->truncated);
  }
  {
    // Items beyond the per-step limit are counted, not stored.
    SequenceRig rig({u"start", u"end"}, {{0, 0}, {0, 5}});
    rig.job->limit = 3;
    rig.addFile("limits.log", fiveStarts);
    rig.run();
    EXPECT_EQ(rig.totals().sequence.firstStepItems, 5u);
  }
}

TEST(SequenceJobTest, UndatedItemsAndAFirstStepWithoutCandidatesEndAtOnce) {
  SequenceRig rig({u"start", u"end"}, {{0, 0}, {0, 5}});
  // The plain text format gives these lines no times, and an item without a time cannot be placed
  // in a window.
  rig.addFile("plain.txt", "start\nend\nstart\n", kFormatText);
  rig.run();
  EXPECT_EQ(rig.state(), SessionState::completed) << rig.status();
  EXPECT_TRUE(rig.sequences().empty());
  const SessionTotals totals = rig.totals();
  // These are the two start lines; the end line is not among them, since step 2 did not run.
  EXPECT_EQ(totals.sequence.undatedItems, 2u);
  EXPECT_EQ(totals.sequence.candidates, 0u);
  EXPECT_EQ(totals.sourcesDone, 1u) << "step 2 never read its source";
}

TEST(SequenceJobTest, AFileTruncatedBeforeThePreviewsKeepsItsSequencesWithoutText) {
  SequenceRig rig({u"login", u"query"}, {{0, 0}, {0, 60}});
  rig.addFile("app.log", sequenceSessionLog());
  // Two slices a step: its scan, then its end; then the assembly publishes.
  for (int i = 0; i < 4; ++i) rig.job->slice();
  // Nothing may be published yet: a preview already read would hide the effect of the truncation
  // below.
  ASSERT_TRUE(rig.sequences().empty());
  // Ten bytes end inside the timestamp of the first line, so neither member's line can be read
  // again. The sequence is still kept, as the scans had found its members before.
  std::filesystem::resize_file(rig.folder.path("app.log"), 10);
  rig.run();
  EXPECT_EQ(rig.state(), SessionState::incomplete);
  EXPECT_EQ(rig.status(), "2 members could not be read again for its preview (the source changed)");
  ASSERT_EQ(rig.sequences().size(), 1u);
  EXPECT_EQ(rig.memberTexts(0)[1], "(the source changed since the search - no preview)");
}

TEST(SequenceJobTest, ACancelKeepsWhatWasPublished) {
  // 300 sequences of two members: the first batch of 512 members is handed over before the cancel.
  std::string log;
  // Logins are 10 s apart and the window is 5 s, so each pairs with its own query and the log
  // gives exactly 300 sequences, or 600 members.
  for (int i = 0; i < 300; ++i)
    log += sequenceLogLine(i * 10, "login") + sequenceLogLine(i * 10 + 1, "query");
  SequenceRig rig({u"login", u"query"}, {{0, 0}, {0, 5}});
  rig.addFile("app.log", log);
  // Two slices a step (its scan, then its end), then one batch of the assembly.
  for (int i = 0; i < 5; ++i) rig.job->slice();
  // 512 members at two a sequence make 256 sequences; 44 are still unpublished when the stop flag
  // is set.
  ASSERT_EQ(rig.sequences().size(), 256u);
  rig.session->stop->store(true);
  rig.run();
  EXPECT_EQ(rig.state(), SessionState::cancelled);
  EXPECT_EQ(rig.status(), "Cancelled - the sequences found before are kept");
  EXPECT_EQ(rig.sequences().size(), 256u);
  EXPECT_EQ(rig.hits().size(), 512u);
  // The count covers the 300 sequences found, including the 44 that the cancel kept from being
  // published.
  EXPECT_EQ(rig.totals().counters[scan::Counter::matches], 300u);
}

}  // namespace
}  // namespace qv
