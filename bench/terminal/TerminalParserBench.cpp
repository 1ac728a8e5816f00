// Parser and screen together over 100 MB of `ls -l --color` style output, beside libvterm reading the
// same bytes in the same run (when it is installed); bytes per second are reported for each.

#include <benchmark/benchmark.h>

#include <string>

#include "terminal/parser/VtParser.h"
#include "terminal/screen/TerminalScreen.h"

#if VARNEK_HAVE_VTERM
#include <vterm.h>
#endif

namespace {

constexpr std::size_t kTotalBytes = 100u << 20;

// One megabyte of coloured listing lines, repeated to make up the total.
const std::string& listingBlock() {
  static const std::string block = [] {
    const char* colors[] = {"01;34", "01;32", "01;36", "00", "01;31", "40;33;01"};
    std::string out;
    for (int i = 0; out.size() < (1u << 20); ++i) {
      out += "-rw-r--r-- 1 user group " + std::to_string(1000 + i * 37 % 900000) + " 2024-05-0" +
             std::to_string(1 + i % 9) + " 12:3" + std::to_string(i % 10) + " \x1B[" + colors[i % 6] + "m" +
             "file-" + std::to_string(i) + ".log\x1B[0m\r\n";
    }
    return out;
  }();
  return block;
}

void BM_VarnekParserAndScreen(benchmark::State& state) {
  const std::string& block = listingBlock();
  for (auto _ : state) {
    qv::TerminalScreen screen(120, 40, qv::ScrollbackLimits{10000, 8388608});
    qv::VtParser parser;
    for (std::size_t done = 0; done < kTotalBytes; done += block.size()) {
      for (char c : block) parser.feed(static_cast<std::uint8_t>(c), screen);
    }
    benchmark::DoNotOptimize(screen.linesScrolledOff());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotalBytes));
}
BENCHMARK(BM_VarnekParserAndScreen)->Unit(benchmark::kMillisecond)->Iterations(3);

#if VARNEK_HAVE_VTERM
void BM_LibvtermParserAndScreen(benchmark::State& state) {
  const std::string& block = listingBlock();
  for (auto _ : state) {
    VTerm* vt = vterm_new(40, 120);
    vterm_set_utf8(vt, 1);
    VTermScreen* screen = vterm_obtain_screen(vt);
    vterm_screen_reset(screen, 1);
    for (std::size_t done = 0; done < kTotalBytes; done += block.size()) {
      vterm_input_write(vt, block.data(), block.size());
    }
    vterm_free(vt);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTotalBytes));
}
BENCHMARK(BM_LibvtermParserAndScreen)->Unit(benchmark::kMillisecond)->Iterations(3);
#endif

}  // namespace

BENCHMARK_MAIN();
