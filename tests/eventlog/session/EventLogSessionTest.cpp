/*
 * Runs whole sessions, from a channel through the reader to the rows and state that poll takes
 * over, and checks what their user would see. Most tests use the synthetic channel, with a manual
 * clock where exact row counts matter; scripted, throwing and quiet channels cover what it does
 * not produce. A test waits with pollUntil for a state together with a row count or similar
 * condition, and only then looks at rows, markers and statistics. Sessions made beside the harness
 * borrow its wake-up and must be polled by the test itself.
 */
#include "eventlog/session/EventLogSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "core/base/Format.h"
#include "core/system/ThreadPriority.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "eventlog/session/EventLogReader.h"
#include "eventlog/session/EventLogSessionFixture.h"
#include "eventlog/synthetic/EventChannelFactory.h"
#include "os/wait/WakeEvent.h"

namespace qv {
namespace {

bool settled(const EventLogSession& session, EventLogState state) {
  return session.state() == state;
}

TEST(EventLogSessionTest, TheNewestHistoryIsReadOldestFirstAndItsMessagesFollow) {
  SessionHarness h(u"/history=500/providers=3", sessionOptions(EventHistoryKind::Last, 100));
  ASSERT_TRUE(h.pollUntil([&] {
    return settled(*h.session, EventLogState::Stopped) && h.rowCount() == 100 &&
           h.session->rows()->pendingMessages() == 0;
  })) << toUtf8(h.session->stateText());
  const std::vector<SessionRow> rows = h.rows();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // The newest 100 of 500 are records 401 to 500, shown in ascending order. The provider follows
    // from the id: 401 % 3 is 2, so the first row names provider 2.
    EXPECT_EQ(rows[i].recordId, 401 + i);
    EXPECT_EQ(rows[i].provider, u"Synthetic-Provider-" + utf8ToUtf16(std::to_string((401 + i) % 3)));
    EXPECT_TRUE(rows[i].message.starts_with(u"Synthetic event ")) << i;
  }
  const EventLogStatistics statistics = h.session->statistics();
  EXPECT_EQ(statistics.historyRows, 100u);
  EXPECT_EQ(statistics.messagesFormatted, 100u);
  EXPECT_EQ(statistics.liveRate, 0.0) << "nothing arrived LIVE";

  SessionHarness all(u"/history=500", sessionOptions(EventHistoryKind::All));
  ASSERT_TRUE(
      all.pollUntil([&] { return settled(*all.session, EventLogState::Stopped) && all.rowCount() == 500; }));
}

TEST(EventLogSessionTest, AHistoryTextFilterStopsAtItsCountOrAfterTwentyThousandEvents) {
  EventLogOptions options = sessionOptions(EventHistoryKind::Last, 100);
  // The filter is lower case while the provider names are not, so the match has to ignore case.
  options.filter.text = u"provider-7";
  SessionHarness h(u"/history=30000", options);
  ASSERT_TRUE(
      h.pollUntil([&] { return settled(*h.session, EventLogState::Stopped) && h.rowCount() == 100; }));
  for (const SessionRow& row : h.rows()) ASSERT_EQ(row.recordId % 8, 7u);
  // 29,999 % 8 is 7, which makes it the newest match. The hundredth match back is 29,207, well
  // inside the limit of 20,000 events.
  EXPECT_EQ(h.rows().back().recordId, 29'999u);

  options.filter.text = u"matches nothing";
  SessionHarness none(u"/history=30000", options);
  // Zero history rows is also true before any statistics have arrived, so the wait asks for a
  // nonzero decoded count as well.
  ASSERT_TRUE(none.pollUntil([&] {
    return settled(*none.session, EventLogState::Stopped) && none.session->statistics().historyRows == 0 &&
           none.session->statistics().channel.eventsDecoded != 0;
  }));
  // Batches of 64 events: the read stops after the batch that reaches 20,000.
  EXPECT_EQ(none.session->statistics().channel.eventsDecoded, 20'032u);
  EXPECT_EQ(none.rowCount(), 0u);
}

TEST(EventLogSessionTest, LiveEventsArriveInOrderAtTheirRate) {
  SessionHarness h(u"/history=20/rate=2000", sessionOptions(EventHistoryKind::All, 1'000, true));
  ASSERT_TRUE(h.pollUntil([&] { return settled(*h.session, EventLogState::Live) && h.rowCount() >= 300; }))
      << toUtf8(h.session->stateText());
  const std::vector<SessionRow> rows = h.rows();
  // Ids must run on from 1 without a break, also where the history ends and LIVE takes over.
  for (std::size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i].recordId, i + 1) << "no gap, no duplicate";
  // Events made while the history was read belong to the history, so on a slow machine it holds more
  // than its 20: together the two parts account for every row.
  ASSERT_TRUE(h.pollUntil([&] {
    const EventLogStatistics statistics = h.session->statistics();
    return statistics.historyRows + statistics.liveAccepted >= rows.size();
  }));
  const EventLogStatistics statistics = h.session->statistics();
  EXPECT_GE(statistics.historyRows, 20u);
  EXPECT_GT(statistics.liveAccepted, 0u);
}

TEST(EventLogSessionTest, OverwrittenEventsAreReportedAndLiveResumesWithoutABookmark) {
  SessionHarness h(u"/rate=1000/log-capacity=100", sessionOptions(EventHistoryKind::Live, 0, true), true);
  ASSERT_TRUE(h.pollUntil([&] { return settled(*h.session, EventLogState::Live); }));
  // At 1,000 events a second the manual clock makes one event per millisecond, so this step writes
  // exactly records 1 to 50.
  h.clock.advanceMs(50);
  ASSERT_TRUE(h.pollUntil([&] { return h.rowCount() == 50; }));
  h.clock.advanceMs(500);  // the log keeps 100 of the 500 new events
  // The log now holds records 451 to 550, while the reader would need 51 next.
  ASSERT_TRUE(h.pollUntil([&] { return settled(*h.session, EventLogState::Reconnecting); }));
  EXPECT_EQ(h.session->stateText(),
            u"LIVE disconnected (The log changed under the query (cleared or overwritten).) - retrying");
  // The first retry comes a second later; the bookmark's event is gone, so LIVE goes on from now.
  ASSERT_TRUE(h.pollUntil([&] { return settled(*h.session, EventLogState::Live); }));
  h.clock.advanceMs(5);
  // 50 events, one marker and the 5 events written after the resume make 56 rows.
  ASSERT_TRUE(h.pollUntil([&] { return h.rowCount() == 56; }));
  const std::vector<SessionRow> rows = h.rows();
  EXPECT_EQ(rows[50].marker, static_cast<std::uint8_t>(EventMarkerKind::ResumedWithoutBookmark));
  EXPECT_EQ(
      rows[50].message,
      u"LIVE resumed without a bookmark - events may be missing here · after: The log changed under the "
      u"query (cleared or overwritten).");
  // LIVE resumes from the present, not from the oldest event still held: records 451 to 550 were
  // in the log but are not shown.
  EXPECT_EQ(rows[51].recordId, 551u);
  const EventLogStatistics statistics = h.session->statistics();
  EXPECT_EQ(statistics.disconnects, 1u);
  EXPECT_EQ(statistics.gaps, 1u);
}

TEST(EventLogSessionTest, AFailingSubscriptionIsRetriedOnTheSchedule) {
  SessionHarness h(u"/subscribe-fails=1", sessionOptions(EventHistoryKind::Live, 0, true));
  ASSERT_TRUE(h.pollUntil([&] { return settled(*h.session, EventLogState::Reconnecting); }));
  EXPECT_EQ(h.session->stateText(), u"LIVE disconnected (The systemd journal: I/O error) - retrying");
  // The first retry, a second later, fails too and names the next delay.
  ASSERT_TRUE(h.pollUntil([&] { return h.session->stateText().ends_with(u"- next try in 2 s"); }));
  EXPECT_EQ(h.session->stateText(), u"LIVE disconnected (The systemd journal: I/O error) - next try in 2 s");
  // A failed retry continues the same disconnect and does not count as another.
  EXPECT_EQ(h.session->statistics().disconnects, 1u);
  // Attempts count from 0, and the last delay repeats from attempt 4 on.
  const std::int64_t schedule[] = {1'000, 2'000, 5'000, 10'000, 30'000, 30'000};
  for (std::uint32_t attempt = 0; attempt < 6; ++attempt) EXPECT_EQ(retryDelayMs(attempt), schedule[attempt]);
}

TEST(EventLogSessionTest, DestroyingAFollowingSessionJoinsItsReader) {
  // The harness is on the heap so that another thread can destroy it while the session is still
  // following a fast log.
  auto h = std::make_unique<SessionHarness>(u"/rate=100000", sessionOptions(EventHistoryKind::Live, 0, true));
  ASSERT_TRUE(
      h->pollUntil([&] { return settled(*h->session, EventLogState::Live) && h->rowCount() > 1'000; }));
  // Destruction runs on its own thread, so the test can check that it completes within 30 seconds.
  auto stopped = std::async(std::launch::async, [&h] { h.reset(); });
  ASSERT_EQ(stopped.wait_for(std::chrono::seconds(30)), std::future_status::ready);
}

// The nice values of this process's threads, from /proc/self/task/<tid>/stat (field 19).
std::vector<int> threadNiceValues() {
  std::vector<int> values;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream in(task.path() / "stat");
    std::string stat;
    std::getline(in, stat);
    // The second field is the thread's name in parentheses, and the name may itself hold spaces or
    // parentheses. Only the last closing one marks its end reliably.
    const std::size_t close = stat.rfind(')');
    // A thread can end between being listed and being read; its line is then empty and it is left
    // out.
    if (close == std::string::npos) continue;
    // Skipping the parenthesis and the space after it puts the stream at field 3, which is why the
    // count below starts there.
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 19 && fields >> field; ++i) {
      if (i == 19) values.push_back(std::stoi(field));
    }
  }
  return values;
}

TEST(EventLogSessionTest, TheReaderThreadRunsOneStepBelowNormalPriority) {
  const auto belowNormal = [] {
    const auto values = threadNiceValues();
    return std::count(values.begin(), values.end(), sys::kBelowNormalNice);
  };
  // The reader of an earlier test, joined, may still be listed for a moment while its exit completes.
  for (int wait = 0; wait < 200 && belowNormal() != 0; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Starting from zero makes the count of one below belong to this session's reader.
  ASSERT_EQ(belowNormal(), 0);
  SessionHarness h(u"/history=5", sessionOptions(EventHistoryKind::All));
  // Rows come from the reader, so once they are here its thread has been running.
  ASSERT_TRUE(h.pollUntil([&] { return h.rowCount() >= 5; }));
  // History is finished and monitoring is off, yet the reader thread must still exist, as the
  // session is alive.
  EXPECT_EQ(belowNormal(), 1);
}

TEST(EventLogSessionTest, AFloodFarBehindSkipsAheadOnceAndNamesTheRecordsPassedOver) {
  EventLogOptions options = sessionOptions(EventHistoryKind::Live, 0, true);
  options.skipAheadMs = 1;
  // The capacity is far above the ten million events to come, so none are overwritten. The only
  // way to fall behind is to read too slowly.
  SessionHarness h(u"/rate=1000000/log-capacity=100000000", options, true);
  ASSERT_TRUE(h.pollUntil([&] { return settled(*h.session, EventLogState::Live); }));
  h.clock.advanceMs(10'000);  // ten million events, written years before the present
  const auto skipped = [&] {
    for (const SessionRow& row : h.rows())
      if (row.marker == static_cast<std::uint8_t>(EventMarkerKind::SkippedAhead)) return true;
    return false;
  };
  ASSERT_TRUE(h.pollUntil(skipped));
  const std::vector<SessionRow> rows = h.rows();
  // The clock stands still after the jump, so nothing is written after the skip and the marker
  // stays the last row.
  const SessionRow& marker = rows.back();
  ASSERT_EQ(marker.marker, static_cast<std::uint8_t>(EventMarkerKind::SkippedAhead));
  // How many events get through before the skip depends on the machine, so the expected numbers
  // are derived from the last event shown. If that were record 64, the marker would name 9,999,936
  // events, records 65 to 10000000.
  const std::uint64_t last = rows[rows.size() - 2].recordId;
  EXPECT_EQ(marker.recordId, last);
  const std::u16string expected =
      format(u"LIVE skipped ahead to stay current · {} events (records {} to 10000000, written ",
             formatThousands(10'000'000 - last), last + 1);
  // Only the start and end of the sentence are compared, because the write times and the delay
  // between them vary.
  EXPECT_TRUE(marker.message.starts_with(expected)) << toUtf8(marker.message);
  EXPECT_TRUE(marker.message.ends_with(u" s behind - they are still in the journal"))
      << toUtf8(marker.message);
  const EventLogStatistics statistics = h.session->statistics();
  EXPECT_EQ(statistics.skipAheads, 1u);
  EXPECT_EQ(statistics.skippedEvents, 10'000'000 - last);
  EXPECT_EQ(statistics.liveHealth(preciseNow()), LiveHealth::Overloaded);
  // Skipping ahead happens within LIVE and does not pass for a disconnect.
  EXPECT_EQ(h.session->state(), EventLogState::Live);
}

TEST(EventLogSessionTest, FilterAndHistoryChangesStartNewGenerations) {
  SessionHarness h(u"/history=300/providers=3", sessionOptions(EventHistoryKind::All));
  ASSERT_TRUE(
      h.pollUntil([&] { return settled(*h.session, EventLogState::Stopped) && h.rowCount() == 300; }));
  EXPECT_EQ(h.session->generation(), 0u);
  EventFilter first;
  first.text = u"synthetic-provider-2";
  EventFilter second;
  second.text = u"Synthetic-Provider-1";
  // Each change starts a generation even if no poll comes between, so these two calls lead from 0
  // to 2.
  h.session->setFilter(first);
  h.session->setFilter(second);  // before any poll: the first generation's rows never show
  // The session was already Stopped before the change, so the state alone proves nothing; the
  // generation shows that the rows belong to the second filter. Records 1, 4, 7 and so on up to
  // 298 match, which makes 100.
  ASSERT_TRUE(h.pollUntil([&] {
    return h.session->generation() == 2 && settled(*h.session, EventLogState::Stopped) && h.rowCount() == 100;
  }));
  for (const SessionRow& row : h.rows()) {
    ASSERT_EQ(row.provider, u"Synthetic-Provider-1") << row.recordId;
    EXPECT_EQ(row.flags & kEventMessagePending, 0) << "a text filter formats messages at once";
  }
  h.session->setHistory(EventHistory{static_cast<std::uint8_t>(EventHistoryKind::Last), 10, 0});
  ASSERT_TRUE(h.pollUntil([&] {
    return h.session->generation() == 3 && settled(*h.session, EventLogState::Stopped) && h.rowCount() == 10;
  }));
  // The filter stays in force when the history changes. 300 % 3 is 0 and 299 % 3 is 2, so 298 is
  // the newest record from provider 1.
  EXPECT_EQ(h.rows().back().recordId, 298u);
}

TEST(EventLogSessionTest, MonitoringOffAndOnLeavesMarkersAndSkipsNothing) {
  SessionHarness h(u"/rate=1000", sessionOptions(EventHistoryKind::Live, 0, true), true);
  ASSERT_TRUE(h.pollUntil([&] { return settled(*h.session, EventLogState::Live); }));
  h.clock.advanceMs(10);
  ASSERT_TRUE(h.pollUntil([&] { return h.rowCount() == 10; }));
  h.session->setMonitoring(false);
  // The eleventh row is the marker for the stop.
  ASSERT_TRUE(h.pollUntil([&] { return settled(*h.session, EventLogState::Stopped) && h.rowCount() == 11; }));
  // Records 11 to 20 are written while nobody is reading; they must still appear after the
  // restart.
  h.clock.advanceMs(10);
  h.session->setMonitoring(true);
  // The missed events may arrive together with the marker or after it, so at this point only a
  // lower bound holds.
  ASSERT_TRUE(h.pollUntil([&] { return settled(*h.session, EventLogState::Live) && h.rowCount() >= 12; }));
  h.clock.advanceMs(5);
  // 10 events, 2 markers, the 10 written during the pause and 5 new ones make 27 rows.
  ASSERT_TRUE(h.pollUntil([&] { return h.rowCount() == 27; }));
  const std::vector<SessionRow> rows = h.rows();
  EXPECT_EQ(rows[10].marker, static_cast<std::uint8_t>(EventMarkerKind::MonitoringStopped));
  EXPECT_EQ(rows[11].marker, static_cast<std::uint8_t>(EventMarkerKind::MonitoringStarted));
  EXPECT_EQ(rows[11].message, u"Monitoring started again - from the last event shown, nothing skipped");
  // Two markers come before these rows, so index 12 holds record 11 and index 26 holds record 25.
  for (std::size_t i = 12; i < rows.size(); ++i) EXPECT_EQ(rows[i].recordId, i - 1) << "from record 11 on";
}

TEST(EventLogSessionTest, DetailsAndVisibleMessagesAreFormattedOnRequest) {
  EventLogOptions options = sessionOptions(EventHistoryKind::All);
  options.messageBudget = 1;  // the background formats only the newest message
  SessionHarness h(u"/history=50", options);
  ASSERT_TRUE(h.pollUntil([&] {
    return settled(*h.session, EventLogState::Stopped) && h.rowCount() == 50 &&
           h.session->rows()->pendingMessages() == 49;
  }));
  // The first argument is a row position and the second a count: rows 10 to 14 are formatted,
  // which takes the pending count from 49 to 44.
  h.session->requestRowMessages(10, 5);
  ASSERT_TRUE(h.pollUntil([&] { return h.session->rows()->pendingMessages() == 44; }));
  const std::vector<SessionRow> rows = h.rows();
  for (std::size_t i = 10; i < 15; ++i) EXPECT_EQ(rows[i].flags & kEventMessagePending, 0) << i;
  EXPECT_NE(rows[15].flags & kEventMessagePending, 0);

  // This argument is a record id, not a row position. Asking twice for the same record must still
  // end in one settled answer.
  h.session->requestDetails(20);
  h.session->requestDetails(20);
  ASSERT_TRUE(h.pollUntil([&] { return h.session->details().has_value(); }));
  EXPECT_EQ(h.session->details()->recordId, 20u);
  EXPECT_FALSE(h.session->detailsPending());
  h.session->requestDetails(99);
  // A failed request yields no details to wait for, so the wait is for the pending flag to drop.
  // The details of record 20 must be gone by then, or they would pass for those of record 99.
  ASSERT_TRUE(h.pollUntil([&] { return !h.session->detailsPending(); }));
  EXPECT_FALSE(h.session->details().has_value());
  EXPECT_EQ(h.session->detailsError(), u"The event is no longer in the log (cleared or overwritten).");
}

// A channel that holds no events and answers every call quietly; the fakes below change what they test.
class QuietChannel : public IEventChannel {
 public:
  bool isLiveChannel() const override { return false; }
  void setFormatMessages(bool) override {}
  Status query(std::u16string_view, bool) override { return ok(); }
  Result<std::size_t> nextFromQuery(std::vector<ChannelEvent>&, std::size_t) override {
    return std::size_t{0};
  }
  void closeQuery() override {}
  Status subscribe(std::u16string_view, bool) override { return ok(); }
  // There is nothing to wait on here. A fake that delivers live events has to replace this
  // together with isLiveChannel and nextFromSubscription, as ScriptedChannel does.
  EventWaitHandle subscriptionEvent() const override { return kNoEventWaitHandle; }
  Result<std::size_t> nextFromSubscription(std::vector<ChannelEvent>&, std::size_t) override {
    return std::size_t{0};
  }
  void closeSubscription() override {}
  Status formatMessages(std::span<const std::uint64_t>, std::vector<EventMessage>&) override { return ok(); }
  Result<EventDetails> renderEvent(std::uint64_t) override { return EventDetails{}; }
  Result<std::optional<EventRow>> oldestEvent() override { return std::optional<EventRow>(); }
  Result<std::optional<EventRow>> newestEvent() override { return std::optional<EventRow>(); }
  ChannelStatistics statistics() const override { return {}; }
};

// A channel whose query throws, as a fault in a real channel's code would.
class ThrowingChannel final : public QuietChannel {
 public:
  // An exception that leaves a thread's function ends the process, so the session has to turn this
  // one into a state.
  Status query(std::u16string_view, bool) override { throw std::runtime_error("broken channel"); }
};

// A live channel whose subscription hands out the events a test queues, waking the reader for them.
class ScriptedChannel final : public QuietChannel {
 public:
  // The session owns the channel, so the test keeps its hold on the events through this shared
  // part. The mutex guards `waiting`, which the test fills and the channel empties.
  struct Script {
    std::mutex mutex;
    std::vector<ChannelEvent> waiting;
    os::WakeEvent ready = std::move(*os::WakeEvent::create());

    void queue(std::initializer_list<std::uint64_t> recordIds) {
      {
        std::lock_guard lock(mutex);
        for (std::uint64_t id : recordIds) {
          ChannelEvent event;
          event.row.recordId = id;
          // The time follows from the id, record 1 being at 1,001, so a test can tell which event
          // a marker took its time from.
          event.row.timeCreated = 1'000 + static_cast<std::int64_t>(id);
          event.row.message = u"scripted";
          event.provider = u"Script";
          waiting.push_back(std::move(event));
        }
      }
      // The signal comes after the events are stored, so a reader it wakes finds them, and after
      // the lock is released, so the reader need not wait for it.
      ready.set();
    }
  };

  explicit ScriptedChannel(std::shared_ptr<Script> script) : script_(std::move(script)) {}
  bool isLiveChannel() const override { return true; }
  EventWaitHandle subscriptionEvent() const override { return script_->ready.handle(); }
  Result<std::size_t> nextFromSubscription(std::vector<ChannelEvent>& events, std::size_t max) override {
    // The signal is consumed before the events are taken. In the opposite order, events queued
    // between the two steps would have their signal cleared and could lie unnoticed.
    script_->ready.consume();
    std::lock_guard lock(script_->mutex);
    // At most `max` events are handed out; the others stay at the front, in order, for the next
    // call.
    const std::size_t count = std::min(max, script_->waiting.size());
    for (std::size_t i = 0; i < count; ++i) events.push_back(std::move(script_->waiting[i]));
    script_->waiting.erase(script_->waiting.begin(),
                           script_->waiting.begin() + static_cast<std::ptrdiff_t>(count));
    return count;
  }

 private:
  std::shared_ptr<Script> script_;
};

TEST(EventLogSessionTest, ALogThatStartsAgainGetsALogClearedRow) {
  auto script = std::make_shared<ScriptedChannel::Script>();
  // This harness only lends its wait loop and wake-up; the session under test is the one created
  // below.
  SessionHarness h(u"", sessionOptions(EventHistoryKind::Last));
  EventLogSource source;
  source.channel = u"Scripted";
  auto session = EventLogSession::create(
      10, source, sessionOptions(EventHistoryKind::Live, 0, true),
      [script](const EventLogSource&) -> Result<std::unique_ptr<IEventChannel>> {
        return std::unique_ptr<IEventChannel>(std::make_unique<ScriptedChannel>(script));
      },
      [&h](std::uint32_t) { h.wake(); });
  // pollUntil polls only the harness's own session, so the condition has to poll this one before
  // it counts.
  const auto rowCount = [&] { return session->poll(), session->rows()->count(); };
  script->queue({5, 6});
  ASSERT_TRUE(h.pollUntil([&] { return rowCount() == 2; }));
  // The second 6 is dropped. Record 1 then starts a new numbering, so a marker goes in before it,
  // and the rows become 5, 6, marker, 1, 2.
  script->queue({6, 1, 2});  // a repeat, then record ids that start again
  ASSERT_TRUE(h.pollUntil([&] { return rowCount() == 5; }));
  const EventRowsShared& rows = *session->rows();
  EXPECT_EQ(rows.row(2).marker, static_cast<std::uint8_t>(EventMarkerKind::LogCleared));
  EXPECT_EQ(rows.row(2).message, u"Event log was cleared or reset - record numbers restarted");
  // The marker takes its time from record 1, the first event after the restart, not from the event
  // before it.
  EXPECT_EQ(rows.row(2).timeCreated, 1'001);
  EXPECT_EQ(rows.row(3).recordId, 1u);
  EXPECT_EQ(findEventRow(rows, 2), 4u);
  const EventLogStatistics statistics = session->statistics();
  EXPECT_EQ(statistics.duplicatesDropped, 1u);
  EXPECT_EQ(statistics.resets, 1u);
  // A restart counts as a gap as well as a reset, since events may have been lost with the old
  // log.
  EXPECT_EQ(statistics.gaps, 1u);
}

TEST(EventLogSessionTest, FailuresBecomeStatesWithTheirSentences) {
  struct Case {
    std::u16string_view channel;
    EventLogState state;
    std::u16string_view text;
  };
  const Case cases[] = {
      {u"Varnek-Synthetic/access-denied=1", EventLogState::AccessDenied,
       u"Access denied - this account may not read this log. Varnek does not elevate."},
      {u"System", EventLogState::Error,
       u"There is no event log named \"System\" on this system: it has the systemd journal (\"Journal\"), "
       u"and saved .evtx logs and journal files open by path."},
  };
  for (const Case& c : cases) {
    EventLogSource source;
    source.channel = std::u16string(c.channel);
    SessionHarness h(u"", sessionOptions(EventHistoryKind::Last));
    // These cases go through openEventLogChannel instead of the harness's factory, so the choice
    // of channel by name is tested too.
    auto session = EventLogSession::create(8, source, sessionOptions(EventHistoryKind::Last, 100, true),
                                           openEventLogChannel, [&h](std::uint32_t) { h.wake(); });
    ASSERT_TRUE(h.pollUntil([&] { return session->poll(), settled(*session, c.state); }))
        << toUtf8(c.channel);
    EXPECT_EQ(session->stateText(), c.text);
  }

  SessionHarness h(u"", sessionOptions(EventHistoryKind::Last));
  EventLogSource source;
  source.channel = u"Varnek-Synthetic";
  auto throwing = EventLogSession::create(
      9, source, sessionOptions(EventHistoryKind::Last),
      [](const EventLogSource&) -> Result<std::unique_ptr<IEventChannel>> {
        return std::unique_ptr<IEventChannel>(std::make_unique<ThrowingChannel>());
      },
      [&h](std::uint32_t) { h.wake(); });
  // The error has to reach the test through poll like any other state, with a general sentence in
  // place of the exception's own text.
  ASSERT_TRUE(h.pollUntil([&] { return throwing->poll(), settled(*throwing, EventLogState::Error); }));
  EXPECT_EQ(throwing->stateText(), u"The Event Log reader stopped unexpectedly");
}

TEST(EventLogSessionTest, ASavedLogIsNeverMonitored) {
  EventLogSource saved;
  saved.kind = EventLogSourceKind::LogFile;
  saved.path = u"/cases/System.evtx";
  // The session is built by its constructor, without a factory or a notify callback, which is
  // enough to check its options. Monitoring is asked for here and again below; a saved log must
  // refuse it both times.
  EventLogSession session(3, saved, sessionOptions(EventHistoryKind::All, 1'000, true));
  EXPECT_FALSE(session.options().monitoring);
  session.setMonitoring(true);
  EXPECT_FALSE(session.options().monitoring);
  // Neither the constructor nor the refused call may move the session out of its first state.
  EXPECT_EQ(session.state(), EventLogState::Opening);
}

}  // namespace
}  // namespace qv
