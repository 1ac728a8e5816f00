// Frame times of the terminal's renderer, with its glyph-run cache and with the cache emptied before
// every frame. Two kinds of output: `cat` of a 100 MB log (parser and screen take the bytes, and a frame
// is captured and painted after every 64 KiB, as the window paints after each activity notification),
// and output slow enough to scroll one line per frame (a log followed live). A frame is the capture
// plus the paint into a 1600 x 500 image; the longest, the 99th percentile and the mean are reported.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/terminal/TerminalRenderer.h"
#include "terminal/parser/VtParser.h"
#include "terminal/query/TerminalQueries.h"
#include "terminal/screen/TerminalScreen.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kLogBytes = 100u << 20;
constexpr std::size_t kBytesPerFrame = 64u << 10;
constexpr int kWidth = 1600;
constexpr int kHeight = 500;

// A log line with its level in colour, as `cat` of a coloured log shows it.
std::string logLine(std::size_t i) {
  static const char* levels[] = {"\x1B[32mINFO \x1B[0m", "\x1B[33mWARN \x1B[0m", "\x1B[1;31mERROR\x1B[0m",
                                 "\x1B[2mDEBUG\x1B[0m"};
  return "2026-12-17T01:02:03." + std::to_string(i % 1000) + "Z " + levels[i % 7 == 0 ? 2 : i % 4] +
         " [worker-" + std::to_string(i % 16) + "] request " + std::to_string(i) + " served in " +
         std::to_string(i % 97) + " ms from 10.0." + std::to_string(i % 256) + ".7\r\n";
}

struct Painter {
  qv::TerminalRenderer renderer;
  qv::TerminalFrame frame;
  QImage image{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};
  qv::TerminalColors colors{Qt::white, Qt::black, Qt::darkBlue, Qt::white};
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  qv::TerminalCellMetrics metrics;
  std::vector<double> millis;

  Painter() {
    const QFontMetrics fm(font);
    metrics = {fm.horizontalAdvance(QLatin1Char('M')), fm.height(), fm.ascent()};
    renderer.setFont(font, metrics);
  }
  std::int32_t cols() const { return (kWidth - 8) / metrics.width; }
  std::int32_t rows() const { return (kHeight - 8) / metrics.height; }

  void paint(const qv::TerminalScreen& screen, bool cached) {
    // Without the cache every run is laid out again, as a renderer that keeps nothing would.
    if (!cached) renderer.setFont(font, metrics);
    const auto start = Clock::now();
    qv::captureTerminalFrame(screen, frame, {}, 0);
    QPainter painter(&image);
    renderer.render(painter, frame, colors);
    painter.end();
    millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }

  void report(benchmark::State& state) {
    std::sort(millis.begin(), millis.end());
    double total = 0;
    for (double m : millis) total += m;
    state.counters["frames"] = static_cast<double>(millis.size());
    state.counters["longest_frame_ms"] = millis.empty() ? 0 : millis.back();
    state.counters["p99_frame_ms"] = millis.empty() ? 0 : millis[millis.size() * 99 / 100];
    state.counters["mean_frame_ms"] = millis.empty() ? 0 : total / static_cast<double>(millis.size());
    state.counters["runs_laid_out"] = static_cast<double>(renderer.glyphRuns().misses());
    state.counters["runs_from_cache"] = static_cast<double>(renderer.glyphRuns().hits());
  }
};

void BM_TerminalCatFrames(benchmark::State& state) {
  const bool cached = state.range(0) != 0;
  for (auto _ : state) {
    Painter painter;
    qv::TerminalScreen screen(painter.cols(), painter.rows(), qv::ScrollbackLimits{10000, 8388608});
    qv::VtParser parser;
    std::size_t sinceFrame = 0;
    for (std::size_t done = 0, i = 0; done < kLogBytes; ++i) {
      const std::string line = logLine(i);
      for (char c : line) parser.feed(static_cast<std::uint8_t>(c), screen);
      done += line.size();
      sinceFrame += line.size();
      if (sinceFrame >= kBytesPerFrame) {
        painter.paint(screen, cached);
        sinceFrame = 0;
      }
    }
    painter.report(state);
  }
}
BENCHMARK(BM_TerminalCatFrames)
    ->ArgName("cached")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_TerminalLineByLineFrames(benchmark::State& state) {
  const bool cached = state.range(0) != 0;
  for (auto _ : state) {
    Painter painter;
    qv::TerminalScreen screen(painter.cols(), painter.rows(), qv::ScrollbackLimits{10000, 8388608});
    qv::VtParser parser;
    for (std::size_t i = 0; i < 3000; ++i) {
      for (char c : logLine(i)) parser.feed(static_cast<std::uint8_t>(c), screen);
      painter.paint(screen, cached);
    }
    painter.report(state);
  }
}
BENCHMARK(BM_TerminalLineByLineFrames)
    ->ArgName("cached")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
