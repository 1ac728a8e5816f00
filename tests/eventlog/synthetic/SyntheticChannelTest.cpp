/*
 * Drives a generated event channel on a hand-moved clock and checks its queries, subscriptions,
 * messages and refusals. A harness turns a settings string into a channel, a test advances the
 * clock, and the channel then holds exactly the events that the rate and the elapsed time give.
 * Nothing sleeps, so counts, ids and times can be compared for equality. Reads append to a vector
 * in batches until one brings nothing.
 */
#include "eventlog/synthetic/SyntheticChannel.h"

#include <gtest/gtest.h>

#include "core/base/Format.h"
#include "eventlog/channel/EventLogError.h"
#include "eventlog/synthetic/SyntheticClockFixture.h"
#include "os/wait/WaitForAny.h"

namespace qv {
namespace {

// The members are initialised in the order they are declared: the control takes its time source
// from the clock, and the channel takes the control. Moving one above the member it is built from
// would read an object that does not exist yet.
struct SyntheticHarness {
  ManualSyntheticClock clock;
  std::shared_ptr<SyntheticEventControl> control;
  SyntheticChannel channel;

  explicit SyntheticHarness(std::u16string_view settings)
      : control(std::make_shared<SyntheticEventControl>(quietSyntheticOptions(settings), clock.clock())),
        channel(control) {}

  // Collects batches of up to 64 until one is empty or fails, so a failure looks the same as the
  // end of the log. The limit is tested between batches, so the result can run past it: full
  // batches stop at 1024 events, not at 1000.
  std::vector<ChannelEvent> readQuery(std::size_t max = 1'000) {
    std::vector<ChannelEvent> events;
    while (events.size() < max) {
      auto got = channel.nextFromQuery(events, 64);
      if (!got || *got == 0) break;
    }
    return events;
  }
  // Unlike the query reader, this hands an error on to the caller, which lets a test tell a lost
  // place from a log that has no more events. An empty batch is the normal end.
  Result<std::vector<ChannelEvent>> readSubscription() {
    std::vector<ChannelEvent> events;
    for (;;) {
      auto got = channel.nextFromSubscription(events, 64);
      if (!got) return got.error();
      if (*got == 0) return events;
    }
  }
  // Polls with a timeout of 0, so it reports the state at this moment and never blocks. A failed
  // wait and a wait that woke for nothing both give false.
  bool signalled() const {
    const int handle = channel.subscriptionEvent();
    auto woke = os::waitForAny(std::span<const int>(&handle, 1), 0);
    return woke && woke->has_value();
  }
};

TEST(SyntheticChannelTest, HistoryEventsEndAtTheCreationTimeOneMillisecondApart) {
  SyntheticHarness h(u"/history=10");
  EXPECT_EQ(h.readQuery().size(), 0u) << "no query is open";
  ASSERT_TRUE(h.channel.query(u"*", false));
  const std::vector<ChannelEvent> events = h.readQuery();
  ASSERT_EQ(events.size(), 10u);
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].row.recordId, i + 1);
    // Index 9, the newest, lies exactly at the clock's time, and index 0 lies 9 ms before it.
    EXPECT_EQ(events[i].row.timeCreated,
              h.clock.now() - static_cast<std::int64_t>(9 - i) * kTicksPerMillisecond);
    EXPECT_TRUE(events[i].row.messagePending());
  }
  ASSERT_TRUE(h.channel.query(u"*", true));
  const std::vector<ChannelEvent> reverse = h.readQuery();
  ASSERT_EQ(reverse.size(), 10u);
  EXPECT_EQ(reverse.front().row.recordId, 10u);
  EXPECT_EQ(reverse.back().row.recordId, 1u);
  // The count runs on over both queries: 10 events forward and 10 in reverse.
  EXPECT_EQ(h.channel.statistics().eventsDecoded, 20u);
}

TEST(SyntheticChannelTest, AnEmptyLogHasNoEdgeEvents) {
  SyntheticHarness h(u"");
  auto oldest = h.channel.oldestEvent();
  auto newest = h.channel.newestEvent();
  ASSERT_TRUE(oldest && newest);
  EXPECT_FALSE(oldest->has_value());
  EXPECT_FALSE(newest->has_value());
}

TEST(SyntheticChannelTest, TheRateAndProvidersShapeLiveEvents) {
  SyntheticHarness h(u"/rate=50/providers=3");
  ASSERT_TRUE(h.channel.subscribe(u"*", false));
  EXPECT_FALSE(h.signalled()) << "the next event is 20 ms away";
  // At 50 events a second one falls due each 20 ms, so 1000 ms bring 50. The first is due 20 ms
  // after subscribing, not at once.
  h.clock.advanceMs(1'000);
  auto events = h.readSubscription();
  ASSERT_TRUE(events);
  ASSERT_EQ(events->size(), 50u);
  const std::int64_t start = h.clock.now() - kTicksPerSecond;
  for (std::size_t i = 0; i < events->size(); ++i) {
    const ChannelEvent& event = (*events)[i];
    EXPECT_EQ(event.row.recordId, i + 1);
    EXPECT_EQ(event.row.timeCreated, start + static_cast<std::int64_t>(i + 1) * 20 * kTicksPerMillisecond);
    EXPECT_EQ(event.provider, format(u"Synthetic-Provider-{}", (i + 1) % 3));
    EXPECT_EQ(event.row.eventId, 1'000 + (i + 1) % 50);
    // The test for 50 must come before the one for 10, as 50 is a multiple of both: ids 10, 20, 30
    // and 40 get level 3, id 50 gets level 2 and the others 4.
    EXPECT_EQ(event.row.level, (i + 1) % 50 == 0 ? 2 : (i + 1) % 10 == 0 ? 3 : 4);
    EXPECT_EQ(event.row.processId, 4u);
    EXPECT_EQ(event.row.flags, kEventProcessIdGiven | kEventMessagePending);
  }
  // Event 51 is due 20 ms after event 50, so half that interval must bring an empty batch and no
  // error.
  h.clock.advanceMs(10);
  auto none = h.readSubscription();
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(SyntheticChannelTest, ABurstIsInTheLogAtTheFirstSubscription) {
  SyntheticHarness h(u"/burst=500/rate=0/history=5");
  auto before = h.channel.newestEvent();
  ASSERT_TRUE(before && before->has_value());
  EXPECT_EQ((*before)->recordId, 5u);
  ASSERT_TRUE(h.channel.subscribe(u"*", false));
  auto after = h.channel.newestEvent();
  ASSERT_TRUE(after && after->has_value());
  // The 5 history events are followed by the 500 of the burst. The rate is 0, so no further event
  // can shift the count.
  EXPECT_EQ((*after)->recordId, 505u);
  EXPECT_EQ((*after)->timeCreated, h.clock.now());
  ASSERT_TRUE(h.channel.query(u"*", true));
  EXPECT_EQ(h.readQuery().size(), 505u);
}

TEST(SyntheticChannelTest, AReaderThatFallsBehindTheCapacityLosesItsPlace) {
  SyntheticHarness h(u"/rate=1000/log-capacity=100");
  ASSERT_TRUE(h.channel.subscribe(u"*", false));
  h.clock.advanceMs(50);
  auto first = h.readSubscription();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size(), 50u);
  h.clock.advanceMs(151);  // 151 more events; the log keeps 100
  // The reader has taken events 1 to 50 and wants 51 next. Of the 201 written by now the log keeps
  // 102 to 201, so the read has to fail instead of silently going on at 102.
  auto lost = h.readSubscription();
  ASSERT_FALSE(lost);
  EXPECT_EQ(lost.error(), (Error{ErrorKind::FileChanged, 15011, "EvtNext"}));
}

TEST(SyntheticChannelTest, ASubscriptionAfterTheBookmarkGoesOnOrReportsTheLostEvent) {
  SyntheticHarness h(u"/rate=1000/log-capacity=100");
  ASSERT_TRUE(h.channel.subscribe(u"*", false));
  h.clock.advanceMs(10);
  ASSERT_TRUE(h.readSubscription());
  h.channel.closeSubscription();
  EXPECT_EQ(h.channel.subscriptionEvent(), kNoEventWaitHandle);
  h.clock.advanceMs(20);
  // The log went on without a subscription: 20 events wait, 5 more follow.
  ASSERT_TRUE(h.channel.subscribe(u"*", true));
  h.clock.advanceMs(5);
  auto resumed = h.readSubscription();
  ASSERT_TRUE(resumed);
  ASSERT_EQ(resumed->size(), 25u);
  // Ids 1 to 10 were read before the subscription closed, so the 20 waiting and the 5 new events
  // are 11 to 35, without a gap or a repeat.
  EXPECT_EQ(resumed->front().row.recordId, 11u);
  SyntheticHarness lost(u"/rate=1000/log-capacity=100");
  ASSERT_TRUE(lost.channel.subscribe(u"*", false));
  lost.clock.advanceMs(10);
  ASSERT_TRUE(lost.readSubscription());
  lost.channel.closeSubscription();
  ASSERT_TRUE(lost.channel.subscribe(u"*", false));  // the rate clock runs from here
  // Event 10 was the last one read. Another 300 events push it out of a log that keeps 100, so
  // there is no place left to go on from and the subscription itself is refused, before any read.
  lost.clock.advanceMs(300);
  lost.channel.closeSubscription();
  const Status again = lost.channel.subscribe(u"*", true);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), (Error{ErrorKind::NotFound, 1168, "EvtSubscribe"}));
}

TEST(SyntheticChannelTest, TheTimerIsDueWhileEventsWait) {
  SyntheticHarness h(u"/rate=0");
  ASSERT_TRUE(h.channel.subscribe(u"*", false));
  ASSERT_NE(h.channel.subscriptionEvent(), kNoEventWaitHandle);
  EXPECT_FALSE(h.signalled()) << "a stopped generator re-arms 100 ms ahead";
  SyntheticHarness busy(u"/rate=1000");
  ASSERT_TRUE(busy.channel.subscribe(u"*", false));
  busy.clock.advanceMs(5);
  std::vector<ChannelEvent> some;
  // Five events are due and two are taken. The handle must stay signalled for the rest, or a
  // reader that waits before its next batch would leave them lying until later events arrive.
  ASSERT_TRUE(busy.channel.nextFromSubscription(some, 2));
  EXPECT_TRUE(busy.signalled()) << "three events still wait";
}

TEST(SyntheticChannelTest, MessagesFollowTheFailureGoneAndLengthSettings) {
  SyntheticHarness h(u"/history=40/fail-every=7/gone-every=5/message-chars=90");
  std::vector<EventMessage> messages;
  // Results keep the order of the ids asked for, which need not be sorted. With 40 events in the
  // log, 41 and 0 lie outside it, 14 is a multiple of 7 and falls back, 10 is a multiple of 5 and
  // is gone, and 3 is formatted normally.
  const std::uint64_t ids[] = {41, 14, 10, 3, 0};
  ASSERT_TRUE(h.channel.formatMessages(ids, messages));
  ASSERT_EQ(messages.size(), 5u);
  EXPECT_TRUE(messages[0].missing) << "beyond the newest";
  EXPECT_EQ(messages[1].message, u"Synthetic-Payload: id=14 value=14");
  EXPECT_TRUE(messages[1].fallback);
  EXPECT_TRUE(messages[2].missing) << "gone";
  EXPECT_TRUE(messages[2].message.empty());
  const std::u16string normal =
      u"Synthetic event 3: the service on worker 3 completed request 21 in 3 ms. Lorem ipsum dolor sit";
  // The text above has 94 characters, so the cut at 90 drops the last word and the blank before
  // it. That is the configured length, not a truncation, hence the full length is 90 as well.
  EXPECT_EQ(messages[3].message, normal.substr(0, 90));
  EXPECT_EQ(messages[3].fullLength, 90u);
  EXPECT_FALSE(messages[3].fallback || messages[3].missing);
  EXPECT_TRUE(messages[4].missing) << "below the oldest";
  EXPECT_EQ(h.channel.statistics().fallbackMessages, 1u);

  SyntheticHarness wide(u"/history=1/message-chars=20000");
  std::vector<EventMessage> longOne;
  const std::uint64_t one[] = {1};
  ASSERT_TRUE(wide.channel.formatMessages(one, longOne));
  // Here the limit on a message does cut: the text stops at the maximum, while the full length
  // still tells how long it would have been.
  EXPECT_EQ(longOne[0].message.size(), kMaxEventMessageUnits);
  EXPECT_EQ(longOne[0].fullLength, 20'000u);
}

TEST(SyntheticChannelTest, FormattingAtOnceFillsReadEvents) {
  SyntheticHarness h(u"/history=3/fail-every=2");
  h.channel.setFormatMessages(true);
  ASSERT_TRUE(h.channel.query(u"*", false));
  const std::vector<ChannelEvent> events = h.readQuery();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_FALSE(events[0].row.messagePending());
  EXPECT_EQ(events[0].row.messageLength, 120u);
  // Every second message fails, so event 2 at index 1 carries the fallback flag, while event 1 has
  // a normal message of the default 120 characters.
  EXPECT_EQ(events[1].row.flags & kEventMessageFallback, kEventMessageFallback);
}

TEST(SyntheticChannelTest, RefusalsAndRenderingOutsideTheLog) {
  SyntheticHarness denied(u"/access-denied=1");
  EXPECT_EQ(denied.channel.query(u"*", false).error(), (Error{ErrorKind::AccessDenied, 5, "EvtQuery"}));
  EXPECT_EQ(denied.channel.subscribe(u"*", false).error(),
            (Error{ErrorKind::AccessDenied, 5, "EvtSubscribe"}));
  SyntheticHarness failing(u"/subscribe-fails=1");
  EXPECT_EQ(failing.channel.subscribe(u"*", false).error(),
            (Error{ErrorKind::IoError, 1722, "EvtSubscribe"}));

  SyntheticHarness h(u"/history=60/providers=4");
  EXPECT_EQ(h.channel.renderEvent(61).error(), (Error{ErrorKind::NotFound, 1168, "EvtSeek"}));
  auto details = h.channel.renderEvent(50);
  ASSERT_TRUE(details);
  EXPECT_TRUE(details->hasMessage);
  EXPECT_EQ(details->message.size(), 120u);
  // Event 50 shows the same rules as the live ones: 50 % 4 gives provider 2, 50 % 50 gives event
  // ID 1000 and level 2.
  EXPECT_EQ(
      details->xml,
      u"<Event xmlns='http://schemas.microsoft.com/win/2004/08/events/event'><System><Provider "
      u"Name='Synthetic-Provider-2'/><EventID>1000</EventID><Level>2</Level><EventRecordID>50</EventRecordID>"
      u"<Channel>Varnek-Synthetic</Channel><Computer>synthetic</Computer></System><EventData><Data "
      u"Name='id'>50</Data></EventData></Event>");
}

}  // namespace
}  // namespace qv
