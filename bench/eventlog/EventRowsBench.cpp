// An event-log tab's rows: appending a LIVE flood of synthetic events into a full store (interning the
// provider, evicting the oldest), finding rows by record id, and the session's whole road from the
// synthetic channel to the rows (decode, poll, messages).

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "eventlog/rows/EventRowsShared.h"
#include "eventlog/session/EventLogSession.h"
#include "eventlog/synthetic/EventChannelFactory.h"

namespace {

constexpr std::uint64_t kBenchRows = 100'000;

qv::EventRow benchEvent(std::uint64_t recordId) {
  qv::EventRow row;
  row.recordId = recordId;
  row.eventId = static_cast<std::uint16_t>(1'000 + recordId % 50);
  row.message = std::u16string(120, u'm');
  row.messageLength = 120;
  return row;
}

// Rows per second into a store already at its row limit: every append also evicts.
void BM_EventRowsAppendAtLimit(benchmark::State& state) {
  qv::EventRowsShared rows;
  std::uint64_t next = 1;
  for (; next <= kBenchRows; ++next) rows.append(benchEvent(next));
  for (auto _ : state) {
    qv::EventRow row = benchEvent(next++);
    row.providerIndex = rows.providers.intern(next % 8 == 0 ? u"Service Control Manager" : u"Disk");
    benchmark::DoNotOptimize(rows.append(std::move(row)));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_EventRowsAppendAtLimit);

// A record id lookup in a full store whose ids rise in one run: bisection.
void BM_EventRowsFindRecord(benchmark::State& state) {
  qv::EventRowsShared rows;
  for (std::uint64_t id = 1; id <= kBenchRows; ++id) rows.append(benchEvent(id));
  std::uint64_t id = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qv::findEventRow(rows, id));
    id = id * 7'919 % kBenchRows + 1;
  }
}
BENCHMARK(BM_EventRowsFindRecord);

// A session reading the newest 100,000 events of a synthetic log (no busy time), until every row is
// in the tab: the reader's history read, the poll and the provider table.
void BM_EventLogSessionHistory(benchmark::State& state) {
  qv::EventLogSource source;
  source.channel = u"Varnek-Synthetic/history=200000/render-us=0/message-us=0";
  qv::EventLogOptions options;
  options.history.count = static_cast<std::uint32_t>(kBenchRows);
  options.monitoring = false;
  for (auto _ : state) {
    std::mutex mutex;
    std::condition_variable changed;
    bool notified = false;
    auto session =
        qv::EventLogSession::create(1, source, options, qv::openEventLogChannel, [&](std::uint32_t) {
          std::lock_guard lock(mutex);
          notified = true;
          changed.notify_all();
        });
    while (session->rows()->count() < kBenchRows) {
      std::unique_lock lock(mutex);
      changed.wait_for(lock, std::chrono::milliseconds(5), [&] { return notified; });
      notified = false;
      lock.unlock();
      session->poll();
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kBenchRows));
}
BENCHMARK(BM_EventLogSessionHistory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
