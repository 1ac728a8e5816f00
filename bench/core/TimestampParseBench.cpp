// Timestamp parsing sits on the path of every parsed record: it must keep up with a million lines a
// second on one core with room to spare.

#include <benchmark/benchmark.h>

#include <string_view>

#include "core/time/TimestampParse.h"

namespace {

constexpr std::u16string_view kTexts[] = {
    u"2024-05-01T10:00:00.123Z",
    u"2024-05-01 10:00:00,123456",
    u"2024-05-01T10:00:00+02:00",
    u"10/Oct/2000:13:55:36 -0700",
    u"[2024-05-01 10:00:00.123456789]",
    u"1700000000123",
    u"09:05:07,250",
    u"not a time at all",
};

void BM_ParseTimestamp(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qv::parseTimestamp(kTexts[i]));
    i = (i + 1) % std::size(kTexts);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseTimestamp);

void BM_TimestampPrefixLength(benchmark::State& state) {
  constexpr std::u16string_view line = u"2024-05-01T10:00:00.123Z INFO [main] service started";
  for (auto _ : state) benchmark::DoNotOptimize(qv::timestampPrefixLength(line));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TimestampPrefixLength);

}  // namespace

BENCHMARK_MAIN();
