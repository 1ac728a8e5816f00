// An AI client's search of a large open log through the search tools: how long until the first page of
// 20 results can be read (varnek_search with waitMs 0, then varnek_get_search_results until the page is
// full), for a rare code (100 records in the file) and a word in about 1% of the records. The log is
// named by VARNEK_BENCH_LOG (make one with ../shared/bench/genlog.py, style app, 2048 MiB).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "core/json/JsonParser.h"
#include "core/settings/Settings.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "mcp/handlers/ToolHandlers.h"
#include "mcp/pending/PendingTool.h"
#include "search/service/SearchService.h"
#include "workspace/model/Workspace.h"

namespace {

// Times a search from its start to its first readable page, calling the tool handlers without a
// server. The workspace needs its search service pumped, so both the helper that waits for a
// pending tool and the loop that asks for pages do this themselves. Each iteration starts a
// search, polls for results, then cancels and closes the search outside the timing. The log is
// opened once per benchmark, before the timed loop.
struct OpenLog {
  qv::TaskExecutor first{2, false};
  qv::TaskExecutor second{1, false};
  std::unique_ptr<qv::Workspace> workspace;
  qv::mcp::InvestigationEnvironment environment;

  explicit OpenLog(const char* path) {
    workspace = std::make_unique<qv::Workspace>(qv::Settings(), first, second, qv::Workspace::Callbacks{});
    environment.instanceId = u"bench000-0000";
    environment.windowAvailable = true;
    environment.executor = &second;
    opened = static_cast<bool>(workspace->openDocument(qv::utf8ToUtf16(path), {}));
  }
  // The workspace was built on the two executors and goes first, while they still exist.
  ~OpenLog() { workspace.reset(); }

  // A handler either answers at once or leaves a pending tool, which is polled every millisecond
  // until it gives an outcome. An answer that is not valid JSON becomes a default node.
  qv::JsonNode call(std::string_view tool, const std::string& arguments) {
    qv::mcp::ToolStart start = qv::mcp::detail::callHandler(tool, arguments, environment, workspace.get());
    qv::mcp::ToolOutcome outcome = std::move(start.outcome);
    while (start.pending) {
      workspace->searchService().pump();
      // Passing the deadline does not end the loop; poll is told of it and has to produce the
      // outcome.
      const bool passed = qv::mcp::PendingTool::Clock::now() >= start.pending->deadline();
      if (auto polled = start.pending->poll(workspace.get(), passed)) {
        outcome = std::move(*polled);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    auto parsed = qv::parseJson(qv::utf8ToUtf16(outcome.answer), qv::kDefaultJsonLimits);
    return parsed.node ? std::move(*parsed.node) : qv::JsonNode();
  }

  bool opened = false;
};

void firstPage(benchmark::State& state, const char* text) {
  const char* path = std::getenv("VARNEK_BENCH_LOG");
  if (path == nullptr) {
    state.SkipWithError("set VARNEK_BENCH_LOG to a large log file");
    return;
  }
  OpenLog log(path);
  if (!log.opened) {
    state.SkipWithError("cannot open VARNEK_BENCH_LOG");
    return;
  }
  std::uint64_t returned = 0;
  for (auto _ : state) {
    // The text is pasted into the JSON as it stands, so it must contain no quotes or backslashes.
    // This call asks for no results and no waiting; the page comes from the loop below.
    const qv::JsonNode started = log.call(
        "varnek_search", std::string(R"({"definition":{"sources":[{"kind":"open"}],"predicate":{"text":")") +
                             text + R"("}},"waitMs":0,"maxResults":0})");
    const std::string number = qv::utf16ToUtf8(qv::JsonNode::textAt(&started, {u"searchId"}));
    if (number.empty()) {
      state.SkipWithError("the search did not start");
      return;
    }
    for (;;) {
      log.workspace->searchService().pump();
      const qv::JsonNode page =
          log.call("varnek_get_search_results", R"({"searchId":)" + number + R"(,"maxResults":20})");
      returned = std::stoull(qv::utf16ToUtf8(qv::JsonNode::textAt(&page, {u"returnedCount"})));
      // A search with fewer than 20 matches never fills the page, so its finish ends the wait too.
      if (returned >= 20 || qv::JsonNode::textAt(&page, {u"finished"}) == u"true") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Clean-up is not timed, but it must be complete: a search still running would compete with
    // the next iteration's. Hence the order of cancelling, pumping until the session stops, and
    // closing.
    state.PauseTiming();
    log.call("varnek_cancel_search", R"({"searchId":)" + number + "}");
    while (log.workspace->searchService().findSession(std::stoull(number))->isRunning()) {
      log.workspace->searchService().pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    log.workspace->searchService().closeSearch(std::stoull(number), qv::ClosureReason::closed);
    state.ResumeTiming();
  }
  // The count from the last page of the last iteration, not a sum.
  state.counters["results"] = static_cast<double>(returned);
}

void BM_SearchToolFirstPageRareCode(benchmark::State& state) {
  firstPage(state, "ERR-QX7781");
}
void BM_SearchToolFirstPageCommonWord(benchmark::State& state) {
  firstPage(state, "quokka");
}

// Real time includes the sleeps and the work on the executors' threads, which the main thread's
// CPU time leaves out.
BENCHMARK(BM_SearchToolFirstPageRareCode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SearchToolFirstPageCommonWord)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
