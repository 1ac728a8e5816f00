// One line of 10 MB: laying it out in checkpoints, finding a column and a position in it, and counting a
// deep caret's column in the background job, against `wc -m` counting the characters of the same line.
// The line is written to a temporary file, so the reads go through the file system as a document's do.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "core/text/utf/Utf.h"
#include "documents/caret/ColumnJob.h"
#include "documents/layout/LineColumns.h"
#include "documents/layout/RowLayoutCache.h"
#include "sources/file/FileSource.h"

namespace {

constexpr std::uint64_t kLineBytes = 10'000'000;
constexpr std::uint64_t kMaxLineLength = 1 << 20;  // a document's scanner cuts the line into 1 MiB pieces

// A minified-JSON-like line with a few multi-byte characters and tabs.
const std::string& linePath() {
  static const std::string path = [] {
    const std::string made = "/tmp/varnek-longline-" + std::to_string(getpid()) + ".log";
    std::ofstream out(made, std::ios::binary);
    const std::string chunk = "{\"key\":\"value\u00e9\",\t\"n\":12345,\"s\":\"\u20ac text\"},";
    std::uint64_t written = 0;
    while (written + chunk.size() <= kLineBytes) {
      out << chunk;
      written += chunk.size();
    }
    out << "\n";
    std::atexit([] { std::remove(linePath().c_str()); });
    return made;
  }();
  return path;
}

struct OpenLine {
  std::unique_ptr<qv::FileSource> source;
  std::unique_ptr<qv::BlockCache> cache;
  std::unique_ptr<qv::LineScanner> scanner;
  qv::LineExtent line;
};

OpenLine openLine() {
  OpenLine open;
  open.source = std::move(qv::FileSource::open(qv::utf8ToUtf16(linePath())).value());
  const std::uint64_t size = open.source->size().value();
  open.cache = std::make_unique<qv::BlockCache>(open.source.get(), 65'536, 64);
  open.scanner = std::make_unique<qv::LineScanner>(*open.cache, 64ull << 20);
  open.scanner->reset({}, size);
  open.line = open.scanner->lineAt(0).value();
  return open;
}

void BM_LayoutOf10MBLine(benchmark::State& state) {
  OpenLine open = openLine();
  qv::RowLayoutScratch scratch;
  for (auto _ : state) {
    auto layout = qv::RowLayout::build(*open.scanner, open.line, 4, {}, scratch);
    benchmark::DoNotOptimize(layout.value()->columns);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * open.line.contentEnd));
}
BENCHMARK(BM_LayoutOf10MBLine)->Unit(benchmark::kMillisecond);

void BM_ColumnOfOffsetIn10MBLine(benchmark::State& state) {
  OpenLine open = openLine();
  qv::RowLayoutCache layouts;
  const auto layout = layouts.get(*open.scanner, open.line, 4).value();
  std::mt19937_64 random(7);
  std::uniform_int_distribution<std::uint64_t> pick(0, open.line.contentEnd);
  for (auto _ : state) benchmark::DoNotOptimize(layout->columnOfOffset(*open.scanner, pick(random)).value());
}
BENCHMARK(BM_ColumnOfOffsetIn10MBLine)->Unit(benchmark::kMicrosecond);

void BM_PositionAtColumnIn10MBLine(benchmark::State& state) {
  OpenLine open = openLine();
  qv::RowLayoutCache layouts;
  const std::uint32_t columns = layouts.get(*open.scanner, open.line, 4).value()->columns;
  std::mt19937_64 random(7);
  std::uniform_int_distribution<std::uint32_t> pick(0, columns);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        qv::positionAtColumn(*open.scanner, layouts, open.line, pick(random), 4).value());
  }
}
BENCHMARK(BM_PositionAtColumnIn10MBLine)->Unit(benchmark::kMicrosecond);

// The caret at the line's last piece: the job walks back over every earlier piece.
void BM_ColumnJobTo10MBDeep(benchmark::State& state) {
  OpenLine open = openLine();
  qv::BlockCache cache(open.source.get(), 65'536, 16);
  qv::LineScanner pieces(cache, kMaxLineLength);
  pieces.reset({}, open.scanner->dataEnd());
  const std::uint64_t target = pieces.lineStartOf(open.line.contentEnd - 1).value();
  for (auto _ : state) {
    qv::ColumnJobSetup setup;
    setup.target = target;
    setup.source = std::move(open.source->duplicate().value());
    setup.dataEnd = pieces.dataEnd();
    setup.maxLineLength = kMaxLineLength;
    qv::ColumnJob job(std::move(setup));
    while (job.run()) {
    }
    benchmark::DoNotOptimize(job.outcome().codePoints);
  }
}
BENCHMARK(BM_ColumnJobTo10MBDeep)->Unit(benchmark::kMillisecond);

void BM_PeerWcCountsCharacters(benchmark::State& state) {
  const std::string command = "LC_ALL=C.UTF-8 wc -m '" + linePath() + "' > /dev/null";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(command.c_str()));
}
BENCHMARK(BM_PeerWcCountsCharacters)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
