// A document session over a large log: from open to the first screen of lines at the top and at the
// tail, the background line index against `wc -l` on the same file, the session's memory, and live
// following (latency of one appended line, and a steady 100,000 lines a second). The large file is
// named by VARNEK_BENCH_LOG (make one with genlog.py, warm the page cache first); following writes
// its own file in the temporary folder.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "sources/file/FileIdentity.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kScreenLines = 60;
constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;

std::string logPath() {
  const char* path = std::getenv("VARNEK_BENCH_LOG");
  return path ? path : "";
}

// Wakes the waiting window stand-in whenever the session's job reports.
struct Changes {
  std::mutex mutex;
  std::condition_variable wake;
  std::uint64_t count = 0;

  qv::DocumentSession::ChangeCallback callback() {
    return [this](std::uint32_t) {
      std::lock_guard lock(mutex);
      ++count;
      wake.notify_all();
    };
  }
  template <typename Done>
  void waitFor(qv::DocumentSession& session, Done done) {
    while (true) {
      session.takeChanges();
      if (done()) return;
      std::unique_lock lock(mutex);
      const std::uint64_t seen = count;
      wake.wait_for(lock, std::chrono::milliseconds(20), [&] { return count != seen; });
    }
  }
};

bool indexComplete(qv::DocumentSession& session) {
  const qv::LineIndexState s = session.lineIndexState();
  return s.tailScannedTo >= s.dataEnd && (!s.headWanted || s.headComplete);
}

std::unique_ptr<qv::DocumentSession> openLog(benchmark::State& state, qv::TaskExecutor* executor,
                                             Changes& changes) {
  const std::string path = logPath();
  if (path.empty()) {
    state.SkipWithError("set VARNEK_BENCH_LOG to a large log file");
    return nullptr;
  }
  auto session = qv::createDocumentSession(1, qv::utf8ToUtf16(path), {}, executor, changes.callback());
  if (!session) {
    state.SkipWithError("cannot open VARNEK_BENCH_LOG");
    return nullptr;
  }
  return std::move(*session);
}

void BM_WcLines(benchmark::State& state) {
  if (logPath().empty()) {
    state.SkipWithError("set VARNEK_BENCH_LOG to a large log file");
    return;
  }
  const std::string command = "wc -l < '" + logPath() + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("wc -l failed");
  }
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(logPath())));
}

// Open, then the lines of the first screen from the top and of the last screen from the end.
void BM_OpenToFirstScreen(benchmark::State& state) {
  auto executor = qv::makeTaskExecutor(2, true);
  Changes changes;
  for (auto _ : state) {
    auto session = openLog(state, executor.get(), changes);
    if (!session) return;
    qv::LineScanner& scanner = session->scanner();
    std::uint64_t at = scanner.dataStart();
    for (int i = 0; i < kScreenLines && at < scanner.dataEnd(); ++i)
      at = scanner.lineAt(at).value().nextStart;
    std::uint64_t back = scanner.lineStartOf(scanner.dataEnd() - 1).value();
    for (int i = 0; i < kScreenLines && back > scanner.dataStart(); ++i)
      back = scanner.prevLineStart(back).value();
    benchmark::DoNotOptimize(at + back);
    state.PauseTiming();
    session->teardown();
    session.reset();
    state.ResumeTiming();
  }
}

// The whole file indexed by the session's job, from open until head and tail are complete.
void BM_SessionLineIndex(benchmark::State& state) {
  auto executor = qv::makeTaskExecutor(2, true);
  Changes changes;
  std::uint64_t size = 0;
  double memory = 0;
  for (auto _ : state) {
    auto session = openLog(state, executor.get(), changes);
    if (!session) return;
    changes.waitFor(*session, [&] { return indexComplete(*session); });
    size = session->size();
    memory = static_cast<double>(session->memoryUse());
    benchmark::DoNotOptimize(session->lineNumberAt(size / 2));
    state.PauseTiming();
    session->teardown();
    session.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
  state.counters["memory_bytes"] = memory;
  state.counters["memory_bytes_per_GiB"] =
      memory * kGiB / static_cast<double>(std::max<std::uint64_t>(size, 1));
}

// A small file in the temporary folder and a session following it.
struct Followed {
  std::string path = (std::filesystem::temp_directory_path() / "varnek-follow-bench.log").string();
  std::unique_ptr<qv::TaskExecutor> executor = qv::makeTaskExecutor(2, true);
  Changes changes;
  std::unique_ptr<qv::DocumentSession> session;

  explicit Followed(benchmark::State& state) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "first line\n";
    auto made = qv::createDocumentSession(1, qv::utf8ToUtf16(path), {}, executor.get(), changes.callback());
    if (made) {
      session = std::move(*made);
    } else {
      state.SkipWithError("cannot open the followed file");
    }
  }
  ~Followed() {
    if (session) session->teardown();
    std::filesystem::remove(path);
  }
};

std::string line(std::uint64_t n) {
  return "2026-12-14T12:00:00.000Z INFO [worker-3] c.e.Service - request " + std::to_string(n) + " done\n";
}

// One appended line: from the write until the window's look has it and its line number is known.
void BM_FollowAppendLatency(benchmark::State& state) {
  Followed followed(state);
  if (!followed.session) return;
  qv::DocumentSession& doc = *followed.session;
  Changes& changes = followed.changes;
  std::ofstream out(followed.path, std::ios::binary | std::ios::app);
  std::vector<double> micros;
  std::uint64_t n = 0;
  for (auto _ : state) {
    const auto started = Clock::now();
    out << line(++n);
    out.flush();
    doc.refresh(qv::fileIdentityOf(doc.path()));
    changes.waitFor(doc, [&] { return doc.lineNumberAt(doc.size() - 1) == n + 1; });
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - started).count());
  }
  std::sort(micros.begin(), micros.end());
  state.counters["median_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}

// A writer adds 100,000 lines a second in bursts every 10 ms while the window looks every 10 ms; the
// backlog (data not yet indexed) must not grow from the first second to the last.
void BM_FollowSteadyRate(benchmark::State& state) {
  constexpr int kSeconds = 5;
  constexpr int kBurstsPerSecond = 100;
  constexpr int kLinesPerBurst = 1000;
  for (auto _ : state) {
    Followed followed(state);
    if (!followed.session) return;
    qv::DocumentSession& doc = *followed.session;
    Changes& changes = followed.changes;
    std::atomic<bool> done{false};
    std::thread writer([&] {
      std::ofstream out(followed.path, std::ios::binary | std::ios::app);
      std::uint64_t n = 0;
      auto next = Clock::now();
      for (int burst = 0; burst < kSeconds * kBurstsPerSecond; ++burst) {
        std::string text;
        for (int i = 0; i < kLinesPerBurst; ++i) text += line(++n);
        out << text;
        out.flush();
        next += std::chrono::milliseconds(1000 / kBurstsPerSecond);
        std::this_thread::sleep_until(next);
      }
      done = true;
    });
    const auto started = Clock::now();
    double firstSecondMax = 0, lastSecondMax = 0;
    while (!done.load()) {
      doc.refresh(qv::fileIdentityOf(doc.path()));
      doc.takeChanges();
      const qv::LineIndexState s = doc.lineIndexState();
      const double backlog = static_cast<double>(s.dataEnd - std::min(s.dataEnd, s.tailScannedTo));
      const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
      if (elapsed < 1.0) firstSecondMax = std::max(firstSecondMax, backlog);
      if (elapsed > kSeconds - 1.0) lastSecondMax = std::max(lastSecondMax, backlog);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    writer.join();
    doc.refresh(qv::fileIdentityOf(doc.path()));
    const auto drainStarted = Clock::now();
    changes.waitFor(doc, [&] { return indexComplete(doc); });
    state.counters["lines_per_s"] = static_cast<double>(kSeconds * kBurstsPerSecond * kLinesPerBurst) /
                                    std::chrono::duration<double>(Clock::now() - started).count();
    state.counters["backlog_first_s_bytes"] = firstSecondMax;
    state.counters["backlog_last_s_bytes"] = lastSecondMax;
    state.counters["drain_ms"] =
        std::chrono::duration<double, std::milli>(Clock::now() - drainStarted).count();
    state.counters["lines"] = static_cast<double>(doc.lineNumberAt(doc.size() - 1).value_or(0));
  }
}

}  // namespace

BENCHMARK(BM_WcLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OpenToFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_SessionLineIndex)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_FollowAppendLatency)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(500);
BENCHMARK(BM_FollowSteadyRate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

BENCHMARK_MAIN();
