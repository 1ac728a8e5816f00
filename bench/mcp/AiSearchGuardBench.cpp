// An AI client's search over records whose secret spreads over many lines (a YAML block scalar under a
// secret's name): a record-scope search with a condition that every line of the block meets, and a
// refine of one hit on each of the block's lines, each line judged by the hit guard (none of them
// counts: the block is masked). Reported per line of the block.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "formats/profile/FormatContext.h"
#include "mcp/tools/search/AiSearchHitGuard.h"
#include "search/definition/PredicateNode.h"
#include "search/filescan/FileScan.h"
#include "search/refine/RefineScan.h"
#include "sources/file/FileSource.h"

namespace {

using qv::scan::Counter;
using qv::scan::ScanContext;
using qv::scan::ScanOutcome;

constexpr int kRecords = 20;

// Records of a name line, a block scalar of `blockLines` lines under "password: |", and a host line.
std::string blockRecordsLog(int blockLines, std::vector<std::uint64_t>& lineStarts,
                            std::vector<std::uint64_t>& recordStarts) {
  std::string log;
  for (int r = 0; r < kRecords; ++r) {
    recordStarts.push_back(log.size());
    log += "2026-01-01 10:00:00 INFO n=" + std::to_string(r) + " config:\n  password: |\n";
    for (int i = 0; i < blockLines; ++i) {
      lineStarts.push_back(log.size());
      log += "    W1X8Q5ZJ2W4X6Q8Z line " + std::to_string(i) + "\n";
    }
    log += "  host: dbhost\n";
  }
  return log;
}

struct BenchLog {
  std::string path;
  std::string text;
  std::vector<std::uint64_t> lineStarts;
  std::vector<std::uint64_t> recordStarts;

  explicit BenchLog(int blockLines) {
    text = blockRecordsLog(blockLines, lineStarts, recordStarts);
    path = (std::filesystem::temp_directory_path() /
            ("varnek-guard-bench-" + std::to_string(blockLines) + ".log"))
               .string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
  ~BenchLog() { std::filesystem::remove(path); }

  std::shared_ptr<const qv::FormatContext> format() const {
    return std::make_shared<qv::FormatContext>(
        qv::makeFormatContext(qv::kFormatAppLog, qv::utf8ToUtf16(text), qv::FormatContextOptions{}));
  }
};

// Steps the scan to its end; the matches it counted.
std::uint64_t matchesToEnd(qv::scan::Scan& scan, ScanContext& context) {
  std::uint64_t matches = 0;
  for (ScanOutcome outcome = ScanOutcome::more; outcome == ScanOutcome::more;) {
    outcome = scan.step(context);
    matches += context.counters[Counter::matches];
    context.resetStep();
  }
  return matches;
}

void report(benchmark::State& state, const BenchLog& log, std::uint64_t matches) {
  state.counters["matches"] = static_cast<double>(matches);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * log.lineStarts.size()));
}

void BM_GuardedRecordScopeSearch(benchmark::State& state) {
  const BenchLog log(static_cast<int>(state.range(0)));
  const auto guard = qv::mcp::detail::searchHitGuardFor(qv::mcp::InvestigationEnvironment{});
  std::uint64_t matches = 0;
  for (auto _ : state) {
    auto file = qv::FileSource::open(qv::utf8ToUtf16(log.path), true);
    if (!file) {
      state.SkipWithError("cannot open the log");
      return;
    }
    ScanContext context;
    context.resultAllowance = 100'000;
    context.hitGuard = guard;
    // The record's condition holds the record back whole; the line's is asked of each line.
    const qv::PredicateNode node =
        qv::PredicateNode::group({qv::PredicateNode::textNode(u"config", true, qv::TextScope::record),
                                  qv::PredicateNode::textNode(u"line", true)});
    context.predicate =
        std::make_shared<qv::CompiledPredicate>(std::move(*qv::CompiledPredicate::compile(node)));
    qv::scan::FileScan scan(std::move(*file), {}, log.text.size(), 65'536, log.format(), nullptr, 1, 0,
                            u"bench.log");
    scan.setSliceThreads(1);
    matches = matchesToEnd(scan, context);
  }
  report(state, log, matches);
}
BENCHMARK(BM_GuardedRecordScopeSearch)->Arg(50)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_GuardedRefineOfBlockLines(benchmark::State& state) {
  const BenchLog log(static_cast<int>(state.range(0)));
  const auto guard = qv::mcp::detail::searchHitGuardFor(qv::mcp::InvestigationEnvironment{});
  const std::size_t perRecord = log.lineStarts.size() / log.recordStarts.size();
  std::uint64_t matches = 0;
  for (auto _ : state) {
    std::vector<qv::scan::Stored> parent;
    for (std::size_t i = 0; i < log.lineStarts.size(); ++i) {
      qv::scan::Stored hit;
      hit.source = 0;
      hit.lineStart = log.lineStarts[i];
      hit.recordStart = log.recordStarts[i / perRecord];
      hit.begin = hit.lineStart;
      hit.end = hit.lineStart + 1;
      parent.push_back(hit);
    }
    auto file = qv::FileSource::open(qv::utf8ToUtf16(log.path), true);
    if (!file) {
      state.SkipWithError("cannot open the log");
      return;
    }
    std::vector<qv::scan::RefineSource> sources(1);
    sources[0].documentId = 7;
    sources[0].name = u"bench.log";
    sources[0].bound = std::make_unique<qv::scan::RefineReader>();
    sources[0].bound->source = std::move(*file);
    sources[0].bound->dataEnd = log.text.size();
    sources[0].bound->format = log.format();
    qv::scan::RefineScan refine(std::move(parent), std::move(sources), nullptr);
    ScanContext context;
    context.resultAllowance = 100'000;
    context.hitGuard = guard;
    context.query.text = u"line";
    context.query.matchCase = true;
    context.matcher = std::move(*qv::makeTextMatcher(context.query));
    matches = matchesToEnd(refine, context);
  }
  report(state, log, matches);
}
BENCHMARK(BM_GuardedRefineOfBlockLines)->Arg(50)->Arg(400)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
