// The byte needle's search and line-feed count without the kernel: the head of a large log (the first
// VARNEK_BENCH_BYTES, 256 MiB unless set) is held in memory and copied piece by piece (256 KiB, as the
// line finder reads) into one buffer that stays in the processor's cache, then searched there the way a
// forward count searches it, hit after hit with the misses kept. Only the searches are timed, not the
// copies. The log is named by VARNEK_BENCH_LOG.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

#include "bench/support/BenchVectorLevel.h"
#include "search/prefilter/Needle.h"

namespace {

constexpr std::size_t kPieceBytes = 256 << 10;

const std::vector<std::uint8_t>& heldLog() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> read;
    const char* path = std::getenv("VARNEK_BENCH_LOG");
    if (path == nullptr) return read;
    const char* limit = std::getenv("VARNEK_BENCH_BYTES");
    read.resize(limit != nullptr ? std::strtoull(limit, nullptr, 10) : std::size_t{256} << 20);
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(read.data()), static_cast<std::streamsize>(read.size()));
    read.resize(static_cast<std::size_t>(in.gcount()));
    return read;
  }();
  return bytes;
}

// Each piece copied, then searched to its end with its line feeds counted.
void searchPieces(benchmark::State& state, const qv::Needle& needle) {
  const std::vector<std::uint8_t>& log = heldLog();
  if (log.empty()) {
    state.SkipWithError("set VARNEK_BENCH_LOG to a large log file");
    return;
  }
  std::vector<std::uint8_t> piece(kPieceBytes);
  std::uint64_t hits = 0;
  std::uint64_t lineFeeds = 0;
  for (auto _ : state) {
    hits = 0;
    lineFeeds = 0;
    qv::Needle::Misses misses;
    std::chrono::steady_clock::duration spent{};
    for (std::size_t at = 0; at < log.size(); at += kPieceBytes) {
      const std::size_t length = std::min(kPieceBytes, log.size() - at);
      std::memcpy(piece.data(), log.data() + at, length);
      benchmark::DoNotOptimize(piece.data());
      const std::span<const std::uint8_t> bytes(piece.data(), length);
      const auto start = std::chrono::steady_clock::now();
      for (std::size_t from = 0; from < length;) {
        qv::Needle::LineFeeds feeds;
        const std::optional<std::size_t> hit = needle.find(bytes, from, misses, length, feeds);
        lineFeeds += feeds.count;
        if (!hit) break;
        ++hits;
        from = *hit + 1;
      }
      spent += std::chrono::steady_clock::now() - start;
    }
    state.SetIterationTime(std::chrono::duration<double>(spent).count());
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["lineFeeds"] = static_cast<double>(lineFeeds);
  state.SetBytesProcessed(static_cast<std::int64_t>(log.size()) * state.iterations());
}

qv::Needle needleOf(std::string_view text, bool ignoreCase) {
  return qv::Needle({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, ignoreCase);
}

void BM_NeedleRareLiteral(benchmark::State& state) {
  const qv::Needle needle = needleOf("ERR-QX7781", false);
  searchPieces(state, needle);
}
BENCHMARK(BM_NeedleRareLiteral)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_NeedleIgnoringCase(benchmark::State& state) {
  const qv::Needle needle = needleOf("quokka", true);
  searchPieces(state, needle);
}
BENCHMARK(BM_NeedleIgnoringCase)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
