/*
 * Checks the life of investigations in the trace service: they are found or started for a client,
 * filled by recorded calls, ended or removed, and read back. The tests move the clock by hand, so
 * half an hour or a month passes by adding ticks. Making a service on the folder of an earlier one
 * stands for a restart, since the new one has just the files to go by. Where persistence is off, a
 * test looks at what the service holds in memory.
 */
#include "ai/trace/InvestigationTraceService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "ai/trace/InvestigationJournal.h"
#include "ai/trace/TraceFixtures.h"
#include "core/files/PersistenceBroker.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

using test::kTicksPerMinute;
using test::kTraceEpoch;

constexpr std::int64_t kTicksPerDay = 24 * 60 * kTicksPerMinute;

class InvestigationTraceServiceTest : public ::testing::Test {
 protected:
  // Each service gets its own broker on the shared folder and reads the time from this fixture, so
  // it must not outlive the test.
  std::unique_ptr<InvestigationTraceService> makeService(bool persist,
                                                         InvestigationTraceService::Config config = {}) {
    auto broker = std::make_shared<PersistenceBroker>(folder.wide(), persist);
    return std::make_unique<InvestigationTraceService>(config, broker, nullptr, [this] { return now; });
  }
  // Plays one whole call. The investigation is looked up first because the event must carry its
  // id. The result is the event's number within its investigation, counted from 1, or 0 when the
  // event was not recorded. The clock does not move, so several calls in a row start at the same
  // tick.
  std::uint64_t call(InvestigationTraceService& service, const TraceOrigin& origin,
                     TraceStatus status = TraceStatus::completed) {
    TraceEvent event = test::tracedCall(service.findOrStartInvestigation(origin, false, {}), now);
    event.status = status;
    return service.record(event);
  }
  bool journalExists(std::u16string_view id) const {
    return std::filesystem::exists(folder.path(toUtf8(investigationJournalName(id))));
  }

  test::TempFolder folder;
  // Services read this through their clock callback, so a change takes effect on services that
  // already exist.
  std::int64_t now = kTraceEpoch;
};

TEST_F(InvestigationTraceServiceTest, ACallMoreThanThirtyMinutesAfterTheLastStartsANewInvestigation) {
  auto service = makeService(true);
  const TraceOrigin client = test::stdioOrigin(42);
  EXPECT_EQ(call(*service, client), 1u);
  // 29 minutes are within the idle limit, so the next call gets number 2 of the same
  // investigation.
  now += 29 * kTicksPerMinute;
  const std::u16string first = service->findOrStartInvestigation(client, false, {});
  EXPECT_EQ(call(*service, client), 2u);
  const std::int64_t lastActivity = now + 2'500'000;
  // The last call finished a quarter of a second after its start, so the idle gap is 30 minutes
  // and 59.75 seconds, just over the limit.
  now += 31 * kTicksPerMinute;
  const std::u16string second = service->findOrStartInvestigation(client, false, {});
  EXPECT_NE(second, first);
  const auto old = service->investigation(first);
  ASSERT_TRUE(old);
  EXPECT_EQ(old->reason, InvestigationEndReason::idle);
  // The end is the last activity, not the time of the lookup that found the gap.
  EXPECT_EQ(old->ended, lastActivity);
  EXPECT_EQ(old->events, 2u);
  EXPECT_EQ(service->currentInvestigationId(client), second);
}

TEST_F(InvestigationTraceServiceTest, StartingANewInvestigationEndsOrRemovesTheCurrentOne) {
  auto service = makeService(true);
  const TraceOrigin client = test::httpOrigin(u"s-1");
  const std::u16string empty = service->findOrStartInvestigation(client, false, {});
  // The journal is on disk as soon as the investigation starts, before it has an event.
  EXPECT_TRUE(journalExists(empty));
  // Passing true asks for a new investigation even though the current one is fresh. The current
  // one has no events, so it is removed with its journal instead of being kept as ended.
  const std::u16string used = service->findOrStartInvestigation(client, true, u"disk full");
  EXPECT_FALSE(service->investigation(empty));
  EXPECT_FALSE(journalExists(empty));
  EXPECT_EQ(service->investigation(used)->title, u"disk full");
  service->record(test::tracedCall(used, now));
  const std::u16string next = service->findOrStartInvestigation(client, true, {});
  EXPECT_NE(next, used);
  EXPECT_EQ(service->investigation(used)->reason, InvestigationEndReason::startedNew);
  EXPECT_EQ(service->investigations().size(), 2u);
}

TEST_F(InvestigationTraceServiceTest, EachClientHasItsOwnInvestigation) {
  auto service = makeService(false);
  const std::u16string ids[] = {
      service->findOrStartInvestigation(test::stdioOrigin(1), false, {}),
      service->findOrStartInvestigation(test::stdioOrigin(2), false, {}),
      service->findOrStartInvestigation(test::httpOrigin(u"s-1"), false, {}),
      service->findOrStartInvestigation(test::httpOrigin(u"s-2"), false, {}),
      service->findOrStartInvestigation(test::httpOrigin({}), false, {}),
  };
  // Calls over HTTP without a session share one investigation, whatever client name they give.
  EXPECT_EQ(service->findOrStartInvestigation(test::httpOrigin({}, u"other"), false, {}), ids[4]);
  EXPECT_EQ(std::set<std::u16string>(std::begin(ids), std::end(ids)).size(), 5u);
  EXPECT_EQ(service->investigations().size(), 5u);
}

TEST_F(InvestigationTraceServiceTest, CallsPastTheBoundsAreCountedAsDropped) {
  InvestigationTraceService::Config config;
  config.maxEvents = 3;
  config.keptEventsTotal = 2;
  auto service = makeService(false, config);
  const TraceOrigin client = test::stdioOrigin(7);
  // The third call pushes event 1 out of the two kept in memory. The fourth, below, is over
  // maxEvents and gets no number.
  for (int i = 0; i < 3; ++i) call(*service, client);
  EXPECT_EQ(call(*service, client), 0u);
  const auto info = service->investigation(service->currentInvestigationId(client));
  EXPECT_EQ(info->events, 3u);
  // One event pushed out of memory plus the call over the bound.
  EXPECT_EQ(info->dropped, 2u);
  // Asking for ten gives the two that are left, events 2 and 3, oldest first.
  const auto kept = service->recentEvents(info->id, 10);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].seq, 2u);
  EXPECT_EQ(kept[0].origin, client);
}

TEST_F(InvestigationTraceServiceTest, RecordingOffKeepsAndCountsNothing) {
  auto service = makeService(false);
  const std::u16string id = service->findOrStartInvestigation(test::stdioOrigin(7), false, {});
  service->setEnabled(false);
  // While recording is off, the lookup gives an empty id even though this client has an open
  // investigation.
  EXPECT_EQ(service->findOrStartInvestigation(test::stdioOrigin(7), false, {}), u"");
  EXPECT_EQ(service->record(test::tracedCall(id, now)), 0u);
  service->setEnabled(true);
  // The call made while recording was off adds to neither count, unlike a call over the bounds,
  // which adds to dropped.
  const auto info = service->investigation(id);
  EXPECT_EQ(info->events + info->dropped, 0u);
}

TEST_F(InvestigationTraceServiceTest, AnEndedInvestigationIsReadFromItsJournal) {
  auto service = makeService(true);
  const TraceOrigin client = test::stdioOrigin(7);
  call(*service, client, TraceStatus::denied);
  call(*service, client, TraceStatus::failed);
  const std::u16string id = service->currentInvestigationId(client);
  service->endInvestigation(id);
  // Ending clears the events from memory, so the walk below has to read the journal. Event lines
  // carry no origin, so the origin checked there has to be put back from the investigation.
  EXPECT_TRUE(service->recentEvents(id, 10).empty());
  std::vector<std::uint64_t> seqs;
  EXPECT_TRUE(service->forEachEvent(id, [&](const TraceEvent& event) {
    EXPECT_EQ(event.origin, client);
    seqs.push_back(event.seq);
    return true;
  }));
  EXPECT_EQ(seqs, (std::vector<std::uint64_t>{1, 2}));
  const auto info = service->investigation(id);
  EXPECT_EQ(info->reason, InvestigationEndReason::endedByUser);
  EXPECT_EQ(info->denied, 1u);
  EXPECT_EQ(info->failed, 1u);
  // The size includes the end line, since the file is measured after the investigation ended.
  EXPECT_EQ(info->bytes, std::filesystem::file_size(folder.path(toUtf8(investigationJournalName(id)))));
  // An unknown id gives false, which sets it apart from a walk that was completed.
  EXPECT_FALSE(service->forEachEvent(u"inv-0000000000000000", [](const TraceEvent&) { return true; }));
}

TEST_F(InvestigationTraceServiceTest, ClosingEndsEveryInvestigationAndAnAbruptStopReadsAsInterrupted) {
  std::u16string closed;
  std::u16string abandoned;
  {
    auto service = makeService(true);
    call(*service, test::stdioOrigin(1));
    closed = service->currentInvestigationId(test::stdioOrigin(1));
    // This has to run before the service goes away: destroying the service writes no end line, as
    // the next block relies on.
    service->endAll();
    EXPECT_EQ(service->investigation(closed)->reason, InvestigationEndReason::varnekClosed);
  }
  {
    auto service = makeService(true);
    call(*service, test::stdioOrigin(2));
    abandoned = service->currentInvestigationId(test::stdioOrigin(2));
  }  // no endAll: as if the process had been killed
  now += kTicksPerMinute;
  auto service = makeService(true);
  const auto list = service->investigations();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].id, abandoned);  // newest start first
  EXPECT_EQ(list[0].reason, InvestigationEndReason::interrupted);
  EXPECT_EQ(list[1].reason, InvestigationEndReason::varnekClosed);
  // The merge gave the abandoned journal its end line.
  const std::string journal = folder.read(toUtf8(investigationJournalName(abandoned)));
  EXPECT_NE(journal.find(R"("reason":"interrupted")"), std::string::npos);
}

TEST_F(InvestigationTraceServiceTest, OldAndSurplusInvestigationsAreRemovedWithTheirJournals) {
  InvestigationTraceService::Config config;
  config.maxInvestigations = 2;
  std::vector<std::u16string> ids;
  {
    auto service = makeService(true, config);
    for (std::uint32_t pid = 1; pid <= 3; ++pid) {
      call(*service, test::stdioOrigin(pid));
      ids.push_back(service->currentInvestigationId(test::stdioOrigin(pid)));
      // The day passes before the end, so the first investigation ends on day 1 and the second on
      // day 2. The third stays open until endAll on day 3.
      now += kTicksPerDay;
      if (pid < 3) service->endInvestigation(ids.back());
    }
    // Three are listed while the cap is 2, but the third is open and the first two ended: the oldest goes.
    EXPECT_FALSE(service->investigation(ids[0]));
    EXPECT_FALSE(journalExists(ids[0]));
    service->endAll();
  }
  // This is day 32. The second investigation ended exactly 30 days ago and is still listed, so
  // that age is not yet too old.
  now += 29 * kTicksPerDay;
  EXPECT_EQ(makeService(true, config)->investigations().size(), 2u);
  now += kTicksPerDay / 2;  // the second ended 30.5 days ago, the third 29.5
  // No call is recorded from here on; making the service and listing is enough to remove the
  // second investigation and its journal.
  auto service = makeService(true, config);
  const auto list = service->investigations();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].id, ids[2]);
  EXPECT_FALSE(journalExists(ids[1]));
}

}  // namespace
}  // namespace qv
