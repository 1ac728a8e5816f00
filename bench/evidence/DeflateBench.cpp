// The evidence DEFLATE encoder and decoder on a large log, beside `gzip -6` and `zcat` on the same file
// in the same run. The log is VARNEK_BENCH_DEFLATE_FILE when set, else one of 512 MiB made once under
// $TMPDIR (default /tmp). Each row's "ratio" is compressed / original bytes.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "evidence/deflate/DeflateEncoder.h"
#include "sources/inflateengine/Inflate.h"

namespace {

// Sizes the generated log only; a file that is already there is used at its own size, and the rows
// take their byte counts from what was read.
constexpr std::size_t kLogBytes = std::size_t{512} << 20;
constexpr std::size_t kReadBlock = std::size_t{4} << 20;

std::string benchFile() {
  if (const char* given = std::getenv("VARNEK_BENCH_DEFLATE_FILE")) return given;
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp ? tmp : "/tmp") + "/varnek-deflate-bench.log";
}

// Lines as a busy service writes them: times, levels, worker names, repeated words, changing numbers.
std::string logLines(std::uint64_t& state, std::uint64_t& line, std::size_t bytes) {
  static constexpr const char* kLevels[] = {"INFO", "DEBUG", "WARN", "ERROR"};
  static constexpr const char* kWords[] = {"request", "served", "cache",   "miss",  "user",    "session",
                                           "opened",  "closed", "timeout", "retry", "payload", "queue"};
  std::string text;
  // The loop stops only after a whole line, so the text may run past `bytes` by part of a line. A
  // line stays under 150 bytes, so the extra 256 avoid a reallocation.
  text.reserve(bytes + 256);
  while (text.size() < bytes) {
    // A xorshift step: the state must never be zero, or it would stay zero. The caller holds
    // `state` and `line`, so the next block carries on where this one ended.
    state ^= state << 13, state ^= state >> 7, state ^= state << 17;
    const std::uint64_t r = state;
    text += fmt::format("2026-03-01T{:02}:{:02}:{:02}.{:03}Z [{}] worker-{} ", line / 3'600'000 % 24,
                        line / 60'000 % 60, line / 1000 % 60, line % 1000, kLevels[r % 4], r >> 8 & 15);
    // Three to ten words. The tenth shifts by 20 + 9 * 4 = 56, still below the 64 bits of `r`; a
    // longer line would need another source of bits.
    for (int w = 0; w < 3 + static_cast<int>(r >> 16 & 7); ++w) {
      text += kWords[(r >> (20 + w * 4)) % 12];
      text += ' ';
    }
    text += fmt::format("id={} took {}ms\n", r >> 40, r >> 32 & 1023);
    ++line;
  }
  return text;
}

bool ensureFile(const std::string& path) {
  // A readable file is taken as it is and never rewritten. A path from the environment where no
  // file exists gets the generated log.
  if (access(path.c_str(), R_OK) == 0) return true;
  // Written under another name and renamed when complete, so an interrupted run leaves nothing
  // that the check above would accept; the next run truncates the partial file.
  const std::string partial = path + ".partial";
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  if (file == nullptr) return false;
  // A fixed seed, so each generated log has the same bytes and ratios can be compared between
  // runs.
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  std::uint64_t line = 0;
  bool ok = true;
  // Each block is at least 4 MiB, so 128 of them reach 512 MiB and the file ends slightly larger.
  for (std::size_t written = 0; ok && written < kLogBytes;) {
    const std::string text = logLines(state, line, kReadBlock);
    ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    written += text.size();
  }
  // fclose comes first in the expression so that the file is closed even after a failed write; it
  // also flushes, so its own failure counts.
  ok = std::fclose(file) == 0 && ok;
  return ok && rename(partial.c_str(), path.c_str()) == 0;
}

std::vector<std::uint8_t> readFile(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  std::vector<std::uint8_t> block(kReadBlock);
  for (std::size_t got; (got = std::fread(block.data(), 1, block.size(), file)) > 0;) {
    bytes.insert(bytes.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
  }
  std::fclose(file);
  return bytes;
}

// The log in memory, read once for all rows.
const std::vector<std::uint8_t>& logBytes() {
  // A failure is kept too, as an empty vector, and every row then skips.
  static const std::vector<std::uint8_t> bytes = [] {
    const std::string path = benchFile();
    return ensureFile(path) ? readFile(path) : std::vector<std::uint8_t>();
  }();
  return bytes;
}

// Our encoder fed 4 MiB at a time, as a streamed ZIP member is.
std::vector<std::uint8_t> deflateLog(const std::vector<std::uint8_t>& log) {
  std::vector<std::uint8_t> out;
  out.reserve(log.size() / 4);
  qv::DeflateEncoder encoder;
  for (std::size_t at = 0; at < log.size(); at += kReadBlock) {
    // The last piece is whatever is left: a 10 MiB log goes in as 4, 4 and 2 MiB.
    encoder.feed(std::span(log).subspan(at, std::min(kReadBlock, log.size() - at)), out);
  }
  encoder.finish(out);
  return out;
}

// Bytes a shell command writes to its standard output.
std::uint64_t commandOutputBytes(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return 0;
  char line[64] = {};
  // The count is not measured here but parsed from the first line printed, so the command has to
  // end in `wc -c`. No pipe, no output or no number gives 0.
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  return read ? std::strtoull(line, nullptr, 10) : 0;
}

void BM_DeflateLog(benchmark::State& state) {
  const auto& log = logBytes();
  if (log.empty()) return state.SkipWithError("cannot make the bench log");
  std::size_t compressed = 0;
  for (auto _ : state) {
    const auto out = deflateLog(log);
    compressed = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * log.size()));
  state.counters["ratio"] = static_cast<double>(compressed) / static_cast<double>(log.size());
}

void BM_GzipSixTool(benchmark::State& state) {
  // This call also creates the file gzip reads, and does so before the timed loop.
  if (logBytes().empty()) return state.SkipWithError("cannot make the bench log");
  std::uint64_t compressed = 0;
  for (auto _ : state) compressed = commandOutputBytes("gzip -6 -c '" + benchFile() + "' | wc -c");
  // When gzip writes nothing, `wc -c` still prints 0, so a failure shows up here.
  if (compressed == 0) return state.SkipWithError("gzip failed");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * logBytes().size()));
  state.counters["ratio"] = static_cast<double>(compressed) / static_cast<double>(logBytes().size());
}

void BM_InflateLog(benchmark::State& state) {
  const auto& log = logBytes();
  if (log.empty()) return state.SkipWithError("cannot make the bench log");
  // Compressed once outside the loop, so only inflating is timed.
  const auto compressed = deflateLog(log);
  std::uint64_t produced = 0;
  for (auto _ : state) {
    // With a restart, as the ZIP reader inflates: ISA-L, the own decoder only naming a refused stream.
    const qv::InflateRestart restart = [&]() -> qv::InflateReader {
      // Each reader owns its position, starting at 0, over the shared compressed bytes, so calling
      // `restart` again reads from the beginning. At the end `step` is 0.
      return [&, at = std::size_t{0}](std::span<std::uint8_t> buffer) mutable -> qv::Result<std::size_t> {
        const std::size_t step = std::min(buffer.size(), compressed.size() - at);
        std::copy_n(compressed.begin() + static_cast<std::ptrdiff_t>(at), step, buffer.begin());
        at += step;
        return step;
      };
    };
    auto counts = qv::inflateStream(
        restart(),
        [](std::span<const std::uint8_t> piece) {
          benchmark::DoNotOptimize(piece.data());
          return qv::ok();
        },
        log.size(), restart);
    if (!counts) return state.SkipWithError("inflate failed");
    produced = counts->produced;
  }
  if (produced != log.size()) return state.SkipWithError("inflate gave the wrong size");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * log.size()));
}

void BM_ZcatTool(benchmark::State& state) {
  if (logBytes().empty()) return state.SkipWithError("cannot make the bench log");
  const std::string gz = benchFile() + ".gz";
  // The compressed copy is made once, outside the timing, and kept beside the log for later runs.
  if (access(gz.c_str(), R_OK) != 0 &&
      std::system(("gzip -6 -c '" + benchFile() + "' > '" + gz + "'").c_str()) != 0) {
    return state.SkipWithError("gzip failed");
  }
  std::uint64_t produced = 0;
  for (auto _ : state) produced = commandOutputBytes("zcat '" + gz + "' | wc -c");
  if (produced != logBytes().size()) return state.SkipWithError("zcat gave the wrong size");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * logBytes().size()));
}

// Wall-clock time, because gzip and zcat work in child processes whose CPU time is not this
// process's own; the encoder and decoder rows use the same clock to stay comparable.
BENCHMARK(BM_DeflateLog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_GzipSixTool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_InflateLog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ZcatTool)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
