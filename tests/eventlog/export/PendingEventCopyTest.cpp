/*
 * Drives a copy or export that waits for event messages still being formatted. A start function
 * fixes the range and counts its pending messages; continueEventCopy is then called with the
 * current rows, generation and time until it reports an outcome other than Waiting. The tests pass
 * the time in, so they cross the limits without sleeping. The pending state carries over between
 * calls and turns inactive once the copy is made or cancelled.
 */
#include "eventlog/export/PendingEventCopy.h"

#include <gtest/gtest.h>

#include "EventExportRows.h"
#include "core/text/utf/Utf.h"
#include "support/files/ScopedTimeZone.h"

namespace qv {
namespace {

using std::chrono::seconds;
// A fixed instant that the tests add seconds to; the real clock is not read.
const auto kCopyStart = std::chrono::steady_clock::time_point{} + seconds(1'000);

// The full length equals the text held, so the message counts as complete. It must be taken before
// the text is moved away.
EventMessage copiedEventMessage(std::u16string text) {
  EventMessage message;
  message.fullLength = static_cast<std::uint32_t>(text.size());
  message.message = std::move(text);
  return message;
}

TEST(PendingEventCopyTest, AReadyEventIsCopiedAtOnceAsTheEvent) {
  test::ScopedTimeZone zone("UTC0");
  const auto rows = test::eventExportStore();
  // Neither caret nor anchor is given, so the range is the newest row, index 4. Its message is
  // unavailable, not pending, so there is nothing to wait for. The wait is active all the same,
  // and the text comes from the first continue call, even at the start time.
  EventCopyStart start = startEventCopyWait(*rows, 7, 2, std::nullopt, std::nullopt, kCopyStart);
  ASSERT_TRUE(start.pending.active);
  EXPECT_EQ(start.rowCount, 1u) << "without a caret the newest row";
  EXPECT_EQ(start.pendingMessages, 0u);
  EXPECT_EQ(start.status, u"");
  const EventCopyStep step = continueEventCopy(start.pending, rows.get(), 2, kCopyStart);
  EXPECT_EQ(step.outcome, EventCopyOutcome::Copied);
  EXPECT_EQ(step.description, u"the event");
  EXPECT_EQ(step.text,
            u"2024-03-01 10:00:05.250  Warning      Disk  7036   [the log no longer holds this event: "
            u"no message]\r\n");
  EXPECT_EQ(step.status, u"");
  EXPECT_FALSE(start.pending.active);
}

TEST(PendingEventCopyTest, ACopyWaitsForItsMessagesAndIsMadeWithThemWhenTheyArrive) {
  test::ScopedTimeZone zone("UTC0");
  const auto rows = test::eventExportStore();
  // Caret below the anchor: the range runs from the smaller position either way.
  EventCopyStart start = startEventCopyWait(*rows, 7, 2, std::uint64_t{3}, std::uint64_t{0}, kCopyStart);
  // Caret 3 and anchor 0 give rows 0 to 3, both ends included. Only row 2 is pending: row 3, cut
  // at 4 of 20,000 characters, does not count as a message to wait for.
  EXPECT_EQ(start.firstIndex, 0u);
  EXPECT_EQ(start.rowCount, 4u);
  EXPECT_EQ(start.status, u"Copying 4 events - formatting 1 messages\u2026");
  EventCopyStep step = continueEventCopy(start.pending, rows.get(), 2, kCopyStart + seconds(14));
  EXPECT_EQ(step.outcome, EventCopyOutcome::Waiting);
  EXPECT_EQ(step.status, u"") << "a copy waits without a status";
  // The argument is the row's index, not its record id, which is 3 here. The next step uses the
  // same time as the one before, so it is the arrival of the message that ends the wait.
  rows->applyMessage(2, copiedEventMessage(u"Disk ready"));
  step = continueEventCopy(start.pending, rows.get(), 2, kCopyStart + seconds(14));
  EXPECT_EQ(step.outcome, EventCopyOutcome::Copied);
  EXPECT_EQ(step.description, u"4 events");
  EXPECT_NE(step.text.find(u"Information  Disk  7036  Disk ready\r\n"), std::u16string::npos)
      << toUtf8(step.text);
  EXPECT_EQ(step.status, u"");
}

TEST(PendingEventCopyTest, MessagesThatNeverArriveAreMarkedAfterTheTimeLimit) {
  test::ScopedTimeZone zone("UTC0");
  const auto rows = test::eventExportStore();
  EventCopyStart copy = startEventCopyWait(*rows, 7, 2, std::uint64_t{2}, std::nullopt, kCopyStart);
  // A copy still waits at 14 seconds and gives up at 15. It then succeeds with a mark in place of
  // the message, and the status is flagged as an error so that the gap is noticed.
  EXPECT_EQ(continueEventCopy(copy.pending, rows.get(), 2, kCopyStart + seconds(14)).outcome,
            EventCopyOutcome::Waiting);
  const EventCopyStep copied = continueEventCopy(copy.pending, rows.get(), 2, kCopyStart + seconds(15));
  EXPECT_EQ(copied.outcome, EventCopyOutcome::Copied);
  EXPECT_EQ(copied.status, u"Copied 1 events - 1 messages were not formatted in time");
  EXPECT_TRUE(copied.statusIsError);
  EXPECT_NE(copied.text.find(u"[message not formatted in time]"), std::u16string::npos);

  // An export covers all five rows and waits longer: 119 seconds is still waiting, 120 is the end.
  // Row 2 is still pending because no message was applied above. Unlike a copy, an export reports
  // its progress at each waiting step, and it ends with the outcome Export instead of Copied.
  EventCopyStart exportWait = startEventExportWait(*rows, 7, 2, kCopyStart);
  EXPECT_EQ(exportWait.rowCount, 5u);
  EXPECT_EQ(exportWait.status, u"Export: formatting 1 messages first\u2026");
  const EventCopyStep waiting =
      continueEventCopy(exportWait.pending, rows.get(), 2, kCopyStart + seconds(119));
  EXPECT_EQ(waiting.outcome, EventCopyOutcome::Waiting);
  EXPECT_EQ(waiting.status, u"Export: formatting messages - 1 to go\u2026");
  const EventCopyStep exported =
      continueEventCopy(exportWait.pending, rows.get(), 2, kCopyStart + seconds(120));
  EXPECT_EQ(exported.outcome, EventCopyOutcome::Export);
  EXPECT_EQ(exported.status, u"Export: 1 messages were not formatted in time - they are marked in the file");
  EXPECT_TRUE(exported.statusIsError);
}

TEST(PendingEventCopyTest, ATabThatChangedOrLostTheRowsCancelsIt) {
  struct Case {
    const char* what;
    bool tabGone;
    std::uint64_t generation;
    bool evictAll;
    std::u16string status;
  };
  // One case for each way to lose the rows: no store at all, a generation other than the 2 given
  // at the start, and a range of which no row is held any more.
  const Case cases[] = {
      {"tab closed", true, 2, false, u"Copy cancelled - the tab changed"},
      {"new generation", false, 3, false, u"Copy cancelled - the tab changed"},
      {"newest row left", false, 2, true, u"Copy cancelled - the events left the tab (retention)"},
  };
  for (const Case& c : cases) {
    auto rows = test::eventExportStore();
    EventCopyStart start = startEventExportWait(*rows, 7, 2, kCopyStart);
    if (c.evictAll) {
      // With room for one row, appending row 5 pushes out rows 0 to 4, the whole range. Indices
      // are not reused after eviction, so the new row is not mistaken for one of the selected
      // ones.
      rows->maxRows = 1;
      rows->append(test::eventExportRow(6, 4, u"newer"));
    }
    // One second is far below the export's limit, so the cancellation cannot come from the time
    // running out.
    const EventCopyStep step = continueEventCopy(start.pending, c.tabGone ? nullptr : rows.get(),
                                                 c.generation, kCopyStart + seconds(1));
    EXPECT_EQ(step.outcome, EventCopyOutcome::Cancelled) << c.what;
    EXPECT_EQ(step.status, c.status) << c.what;
    EXPECT_TRUE(step.statusIsError) << c.what;
    EXPECT_FALSE(start.pending.active) << c.what;
  }
}

TEST(PendingEventCopyTest, ACopyWhoseOldestRowsLeftCopiesWhatIsStillHeld) {
  test::ScopedTimeZone zone("UTC0");
  auto rows = test::eventExportStore();
  // With the only pending message filled in, the copy can finish at the first step and the test is
  // about eviction alone.
  rows->applyMessage(2, copiedEventMessage(u"ready"));
  EventCopyStart start = startEventCopyWait(*rows, 7, 2, std::uint64_t{0}, std::uint64_t{4}, kCopyStart);
  // Three rows remain, 2 to 4, so the range 0-4 shrinks to them. Losing part of a range shortens
  // the copy and says so; only losing all of it cancels.
  rows->maxRows = 3;
  rows->evict();
  const EventCopyStep step = continueEventCopy(start.pending, rows.get(), 2, kCopyStart);
  EXPECT_EQ(step.outcome, EventCopyOutcome::Copied);
  EXPECT_EQ(step.description, u"3 events");
  EXPECT_EQ(step.status, u"Copied the events still in the tab - older selected ones left it (retention)");
  EXPECT_EQ(step.text.find(u"Service Control Manager"), std::u16string::npos);
}

TEST(PendingEventCopyTest, NothingToCopyOrExportWithoutRows) {
  EventRowsShared empty;
  EXPECT_FALSE(startEventCopyWait(empty, 7, 2, std::nullopt, std::nullopt, kCopyStart).pending.active);
  const EventCopyStart exportWait = startEventExportWait(empty, 7, 2, kCopyStart);
  EXPECT_FALSE(exportWait.pending.active);
  EXPECT_EQ(exportWait.status, u"Nothing to export - the tab has no events");
  PendingEventCopy idle;
  // An idle copy answers Waiting too, so that outcome alone does not show that a copy is under
  // way; the active flag does.
  EXPECT_EQ(continueEventCopy(idle, &empty, 2, kCopyStart).outcome, EventCopyOutcome::Waiting);
}

}  // namespace
}  // namespace qv
