// The file scan over a large log, counting matching lines the way a search does: a rare literal, a
// literal without case, a regular expression with a literal in it, the same literal as a predicate (the
// sequential path with its byte prefilter) and a structured condition on a field. The log is named by
// VARNEK_BENCH_LOG (make one with ../shared/bench/genlog.py, style app); compare with
// `rg --no-mmap -c`, `rg -c -i` and `grep -cE` on the same file (../shared/bench/anchors.sh times them).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "bench/support/BenchVectorLevel.h"
#include "core/text/utf/Utf.h"
#include "formats/extraction/FieldCondition.h"
#include "formats/profile/FormatContext.h"
#include "search/definition/PredicateNode.h"
#include "search/filescan/FileScan.h"
#include "sources/file/FileSource.h"

namespace {

using qv::scan::Counter;
using qv::scan::FileScan;
using qv::scan::ScanContext;
using qv::scan::ScanOutcome;

constexpr std::uint64_t kBenchLineLimit = 1 << 20;

const char* benchLogPath() {
  return std::getenv("VARNEK_BENCH_LOG");
}

std::shared_ptr<const qv::FormatContext> appLogFormat(qv::FileSource& file) {
  std::string head(65'536, '\0');
  auto n = file.readAt(0, std::span(reinterpret_cast<std::uint8_t*>(head.data()), head.size()));
  head.resize(n ? *n : 0);
  return std::make_shared<qv::FormatContext>(
      qv::makeFormatContext(qv::kFormatAppLog, qv::utf8ToUtf16(head), qv::FormatContextOptions{}));
}

// Scans the whole file once per iteration with the context `prepare` fills; reports the matches.
template <typename Prepare>
void scanWholeFile(benchmark::State& state, bool withFormat, Prepare prepare) {
  const char* path = benchLogPath();
  if (path == nullptr) {
    state.SkipWithError("set VARNEK_BENCH_LOG to a large log file");
    return;
  }
  std::uint64_t matches = 0;
  std::uint64_t bytes = 0;
  std::uint64_t lines = 0;
  for (auto _ : state) {
    auto file = qv::FileSource::open(qv::utf8ToUtf16(path), true);
    if (!file) {
      state.SkipWithError("cannot open VARNEK_BENCH_LOG");
      return;
    }
    auto size = (*file)->size();
    std::shared_ptr<const qv::FormatContext> format;
    if (withFormat) format = appLogFormat(**file);
    ScanContext context;
    context.resultAllowance = 10'000;
    prepare(context);
    FileScan scan(std::move(*file), {}, size ? *size : 0, kBenchLineLimit, format, nullptr, 1, 0,
                  u"bench.log");
    ScanOutcome outcome = ScanOutcome::more;
    matches = 0;
    bytes = 0;
    lines = 0;
    while (outcome == ScanOutcome::more) {
      outcome = scan.step(context);
      matches += context.counters[Counter::matches];
      bytes += context.counters[Counter::bytesSearched];
      lines += context.counters[Counter::linesSearched];
      context.resetStep();
    }
    if (outcome != ScanOutcome::done) state.SkipWithError("the scan did not finish");
  }
  state.counters["matches"] = static_cast<double>(matches);
  // The lines a search reports it passed, to be checked against `wc -l` of the log.
  state.counters["lines"] = static_cast<double>(lines);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes) * state.iterations());
}

void simpleQuery(ScanContext& context, std::u16string text, bool regex, bool matchCase) {
  context.query.text = std::move(text);
  context.query.regex = regex;
  context.query.matchCase = matchCase;
  context.matcher = std::move(*qv::makeTextMatcher(context.query));
}

void predicateOf(ScanContext& context, const qv::PredicateNode& node) {
  context.predicate =
      std::make_shared<qv::CompiledPredicate>(std::move(*qv::CompiledPredicate::compile(node)));
}

void BM_FileScanRareLiteral(benchmark::State& state) {
  scanWholeFile(state, false, [](ScanContext& c) { simpleQuery(c, u"ERR-QX7781", false, true); });
}
BENCHMARK(BM_FileScanRareLiteral)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FileScanLiteralIgnoringCase(benchmark::State& state) {
  scanWholeFile(state, false, [](ScanContext& c) { simpleQuery(c, u"quokka", false, false); });
}
BENCHMARK(BM_FileScanLiteralIgnoringCase)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FileScanRegex(benchmark::State& state) {
  scanWholeFile(state, false,
                [](ScanContext& c) { simpleQuery(c, u"ERROR.*timeout after [0-9]+ms", true, true); });
}
BENCHMARK(BM_FileScanRegex)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FileScanRegexPredicate(benchmark::State& state) {
  scanWholeFile(state, false, [](ScanContext& c) {
    predicateOf(c, qv::PredicateNode::regexNode(u"ERROR.*timeout after [0-9]+ms", true));
  });
}
BENCHMARK(BM_FileScanRegexPredicate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FileScanLiteralPredicate(benchmark::State& state) {
  scanWholeFile(state, false,
                [](ScanContext& c) { predicateOf(c, qv::PredicateNode::textNode(u"ERR-QX7781", true)); });
}
BENCHMARK(BM_FileScanLiteralPredicate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_FileScanFieldCondition(benchmark::State& state) {
  scanWholeFile(state, true, [](ScanContext& c) {
    qv::FieldCondition condition;
    condition.field = u"level";
    condition.op = qv::FieldConditionOp::Equals;
    condition.value = u"error";
    predicateOf(c, qv::PredicateNode::fromCondition(condition, false));
  });
}
BENCHMARK(BM_FileScanFieldCondition)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
