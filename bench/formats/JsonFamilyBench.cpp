// JSON record parsing speed, one line at a time into one reused record, as a scan does. Make the input with
//   python3 genlog.py /tmp/bench.jsonl 8 jsonl 1
// and run with VARNEK_BENCH_JSONL=/tmp/bench.jsonl; items are lines. Heap allocations per line are counted
// once the record and the thread's buffers have warmed up.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "core/text/utf/Utf.h"
#include "formats/families/JsonFamily.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/ParsedRecord.h"

namespace {

const std::vector<std::u16string>* loadLines() {
  static const std::vector<std::u16string>* lines = []() -> const std::vector<std::u16string>* {
    const char* path = std::getenv("VARNEK_BENCH_JSONL");
    if (path == nullptr) return nullptr;
    std::ifstream file(path, std::ios::binary);
    if (!file) return nullptr;
    auto* result = new std::vector<std::u16string>;
    std::string line;
    while (std::getline(file, line)) {
      if (!line.empty()) result->push_back(qv::utf8ToUtf16(line));
    }
    return result;
  }();
  return lines;
}

void parseLines(benchmark::State& state, std::u16string_view prefix) {
  const auto* source = loadLines();
  if (source == nullptr || source->empty()) {
    state.SkipWithError("set VARNEK_BENCH_JSONL to a jsonl file");
    return;
  }
  std::vector<std::u16string> lines;
  for (const auto& line : *source) lines.push_back(std::u16string(prefix) + line);
  qv::FormatContext context;
  context.kind = qv::kFormatJsonl;
  qv::ParsedRecord record;
  std::size_t fields = 0;
  const auto parseAll = [&] {
    for (const auto& line : lines) {
      record.clear();
      qv::formats::parseJsonFamily(context, line, record);
      fields += record.fields.size();
    }
  };
  parseAll();  // warm up
  std::uint64_t allocated = 0;
  for (auto _ : state) {
    const std::uint64_t before = qv::bench::allocationCount();
    parseAll();
    allocated += qv::bench::allocationCount() - before;
  }
  benchmark::DoNotOptimize(fields);
  const double parsedLines = static_cast<double>(state.iterations()) * static_cast<double>(lines.size());
  state.SetItemsProcessed(static_cast<std::int64_t>(parsedLines));
  state.counters["allocs_per_line"] = static_cast<double>(allocated) / parsedLines;
}

void BM_JsonLines(benchmark::State& state) {
  parseLines(state, u"");
}
void BM_JsonAfterPrefix(benchmark::State& state) {
  parseLines(state, u"2024-03-11T08:00:00Z stdout ");
}

BENCHMARK(BM_JsonLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JsonAfterPrefix)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
