// Frame times of the Terminal view while `cat` of a 100 MB log runs in it: every pass of the window
// thread's loop (the activity messages, the captures and the paints) is timed, and the first, mean, 99th
// percentile and longest pass are reported, with the throughput of the whole cat.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/terminal/CTerminalSurface.h"
#include "app/terminal/CTerminalView.h"
#include "core/text/utf/Utf.h"

namespace {

using Clock = std::chrono::steady_clock;
// 100 x 2^20 = 104,857,600 bytes; the throughput below divides by the same 2^20.
constexpr std::size_t kLogBytes = 100u << 20;

// Line lengths vary with the unpadded numbers, so the bytes written are summed rather than
// computed. The last line may pass the target by less than its own length. The stream closes on
// return, before the path is used.
std::string makeLog() {
  const std::string path = "/tmp/varnek-terminal-bench.log";
  std::ofstream out(path, std::ios::binary);
  std::string line;
  for (std::size_t written = 0, i = 0; written < kLogBytes; ++i) {
    line = "2026-12-17T01:02:03." + std::to_string(i % 1000) + "Z INFO  [worker-" + std::to_string(i % 16) +
           "] request " + std::to_string(i) + " served in " + std::to_string(i % 97) + " ms\n";
    out << line;
    written += line.size();
  }
  return path;
}

// Searches the rows of the screen one at a time, so a text wrapped over two rows is not found.
// Each codepoint is cut to its low 7 bits, which keeps ASCII as it is but folds other characters
// onto it: U+00C1 becomes 0x41, 'A'. That is enough for an ASCII marker.
bool screenShows(const qv::TerminalSession& session, const std::string& text) {
  return session.withScreen([&](const qv::TerminalScreen& screen) {
    for (int row = 0; row < screen.rows(); ++row) {
      std::string out;
      const auto line = screen.rowAt(row);
      for (std::size_t i = 0; i < line.count; ++i) out += static_cast<char>(line.cells[i].codepoint & 0x7F);
      if (out.find(text) != std::string::npos) return true;
    }
    return false;
  });
}

void BM_TerminalFramesDuringCat(benchmark::State& state) {
  const std::string log = makeLog();
  for (auto _ : state) {
    qv::app::CTerminalView view;
    view.createWindow(nullptr);
    view.resize(1600, 500);
    view.show();
    view.setActive(true);
    QApplication::processEvents();
    qv::app::TerminalEntry* entry = view.current();
    if (entry == nullptr || !entry->session) {
      state.SkipWithError("no terminal");
      return;
    }
    // The marker is printed from pieces: the echo of the typed command must not show it.
    entry->session->write("cat " + log + "; printf 'CAT-DONE-%s\\n' MARK\r");
    std::vector<double> frames;
    const auto begin = Clock::now();
    // The screen is searched before the pass's clock starts, so the search adds to the total time
    // but not to a frame. The ten minutes bound the wait if the marker never shows.
    while (!screenShows(*entry->session, "CAT-DONE-MARK") &&
           Clock::now() - begin < std::chrono::minutes(10)) {
      const auto start = Clock::now();
      QApplication::processEvents();
      // repaint() paints at once instead of queueing an update, so the paint falls within this
      // pass.
      view.surface()->repaint();
      const double millis = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      frames.push_back(millis);
      // The pause is outside the frame time but inside the total that the throughput is computed
      // from.
      QThread::usleep(500);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
    // With the marker found before any pass there is no frame, and front() and back() need at
    // least one.
    if (frames.empty()) {
      state.SkipWithError("the cat ended before a frame");
      return;
    }
    // Taken before the sort, which loses the order in time.
    state.counters["first_frame_ms"] = frames.front();
    double total = 0;
    for (const double millis : frames) total += millis;
    state.counters["mean_frame_ms"] = total / static_cast<double>(frames.size());
    std::sort(frames.begin(), frames.end());
    // The index stays below the size: 1,000 frames give index 990, a single frame gives 0.
    state.counters["p99_frame_ms"] = frames[frames.size() * 99 / 100];
    state.counters["longest_frame_ms"] = frames.back();
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["cat_MB_per_s"] = static_cast<double>(kLogBytes) / (1 << 20) / seconds;
  }
  std::remove(log.c_str());
}
// One iteration is a whole cat in a new view, and a further one would overwrite the counters.
BENCHMARK(BM_TerminalFramesDuringCat)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Set before QApplication is constructed, since Qt picks its platform plugin then.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
