// varnek_get_records_around anchored at a time in a large log, as an AI client asks it: the handler, the
// nearest-time lookup on the background executor and the records read around it, once the file's time
// index exists. The file is named by VARNEK_BENCH_LOG (an "app" log from genlog.py; warm the page cache
// first). Goal: 50 ms in a 2 GB log.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/pending/PendingTool.h"
#include "mcp/tools/blocks/SourceIds.h"
#include "workspace/model/Workspace.h"

namespace {

struct OpenLog {
  qv::TaskExecutor first{2, false};
  qv::TaskExecutor second{2, false};
  std::unique_ptr<qv::Workspace> workspace;
  qv::mcp::InvestigationEnvironment environment;
  std::uint32_t documentId = 0;
  std::int64_t fromUtc = 0;
  std::int64_t toUtc = 0;
  double indexSeconds = 0;
  std::string error;
};

// Opened and its times read once for every benchmark of the run; reading the times is the cost the
// index pays before a time can be found quickly.
OpenLog& openLog() {
  static OpenLog log;
  static const bool ready = [] {
    const char* path = std::getenv("VARNEK_BENCH_LOG");
    if (path == nullptr) {
      log.error = "set VARNEK_BENCH_LOG to a large app log";
      return false;
    }
    log.workspace =
        std::make_unique<qv::Workspace>(qv::Settings(), log.first, log.second, qv::Workspace::Callbacks{});
    auto opened = log.workspace->openDocument(qv::utf8ToUtf16(path), {});
    if (!opened) {
      log.error = "cannot open VARNEK_BENCH_LOG";
      return false;
    }
    log.documentId = opened->documentId;
    log.environment.instanceId = u"bench000-0000";
    log.environment.windowAvailable = true;
    log.environment.executor = &log.second;
    qv::DocumentSession& session = *log.workspace->findEntryById(log.documentId);
    const auto start = std::chrono::steady_clock::now();
    session.timeLookups().ensureTimeIndex();
    while (session.timeSpan(false).state != qv::TimeSpanState::complete) {
      (void)session.takeChanges();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    log.indexSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const qv::TimeSpan span = session.timeSpan(false);
    log.fromUtc = span.summary.range.minUtc;
    log.toUtc = span.summary.range.maxUtc;
    return true;
  }();
  (void)ready;
  return log;
}

void recordsAroundTime(benchmark::State& state) {
  OpenLog& log = openLog();
  if (!log.error.empty()) {
    state.SkipWithError(log.error.c_str());
    return;
  }
  const std::string sourceId = qv::toUtf8(qv::mcp::detail::sourceIdOf(log.environment, log.documentId));
  std::mt19937_64 random(7);
  std::uniform_int_distribution<std::int64_t> instant(log.fromUtc, log.toUtc);
  std::uint64_t answers = 0;
  for (auto _ : state) {
    const std::string arguments = "{\"sourceId\":\"" + sourceId + "\",\"time\":\"" +
                                  qv::formatIsoUtc(instant(random)) + "\",\"before\":5,\"after\":5}";
    qv::mcp::ToolStart start = qv::mcp::detail::callHandler("varnek_get_records_around", arguments,
                                                            log.environment, log.workspace.get());
    std::optional<qv::mcp::ToolOutcome> outcome;
    if (start.pending) {
      while (!(outcome = start.pending->poll(log.workspace.get(), false))) std::this_thread::yield();
    } else {
      outcome = std::move(start.outcome);
    }
    if (outcome->isError()) {
      state.SkipWithError(
          ("the tool failed: " + outcome->category + " " + qv::toUtf8(outcome->message)).c_str());
      return;
    }
    answers += outcome->answer.size();
    benchmark::DoNotOptimize(answers);
  }
  state.counters["indexSeconds"] = log.indexSeconds;
}
BENCHMARK(recordsAroundTime)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
