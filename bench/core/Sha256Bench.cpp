// SHA-256 of a 1 GB file read with large preads, beside `sha256sum` on the same file in the same run.
// The file is VARNEK_BENCH_SHA_FILE when set, else one made once under $TMPDIR (default /tmp).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/ids/Sha256.h"
#include "core/text/utf/Utf.h"

namespace {

// Times two ways of hashing one file: the in-process hasher fed by pread, and the sha256sum
// command read through a pipe. Both go through runHash, which makes sure the file exists, hashes
// it once untimed and then measures. Each result is labelled with the first 16 digits of its
// digest, so equal labels show that the two agree.
constexpr std::size_t kFileBytes = std::size_t{1} << 30;
// 4 MiB divides the generated size evenly: 256 blocks make exactly 1 GiB.
constexpr std::size_t kReadBlock = std::size_t{4} << 20;

std::string benchFile() {
  if (const char* given = std::getenv("VARNEK_BENCH_SHA_FILE")) return given;
  const char* tmp = std::getenv("TMPDIR");
  return std::string(tmp ? tmp : "/tmp") + "/varnek-sha256-bench.bin";
}

// Pseudo-random content, so that nothing along the way can shortcut it.
bool ensureFile(const std::string& path) {
  if (access(path.c_str(), R_OK) == 0) return true;
  // Written under another name and renamed only when complete, so an interrupted run does not
  // leave a short file at the final path.
  const std::string partial = path + ".partial";
  const int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::vector<std::uint64_t> block(kReadBlock / sizeof(std::uint64_t));
  // The start value must not be zero, because shifts and xors of zero stay zero. Being fixed, it
  // gives the same content and digest every time.
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  bool ok = true;
  for (std::size_t written = 0; ok && written < kFileBytes; written += kReadBlock) {
    for (auto& word : block) {
      state ^= state << 13, state ^= state >> 7, state ^= state << 17;
      word = state;
    }
    ok = write(fd, block.data(), kReadBlock) == static_cast<ssize_t>(kReadBlock);
  }
  // close comes first in the condition so that it also runs after a failed write.
  ok = close(fd) == 0 && ok;
  return ok && rename(partial.c_str(), path.c_str()) == 0;
}

std::string hashWithPread(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  std::vector<std::uint8_t> buffer(kReadBlock);
  qv::Sha256 hash;
  off_t offset = 0;
  for (;;) {
    const ssize_t got = pread(fd, buffer.data(), buffer.size(), offset);
    if (got <= 0) break;
    hash.update(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(got)));
    // pread does not move the file position, so the offset advances by the bytes actually read,
    // which also covers short reads.
    offset += got;
  }
  close(fd);
  const auto digest = hash.finish();
  return digest ? qv::utf16ToUtf8(qv::digestHex(*digest)) : std::string();
}

std::string hashWithSha256sum(const std::string& path) {
  const std::string command = "sha256sum '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  char line[128] = {};
  const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
  pclose(pipe);
  // The tool prints the 64 hex digits first and the file name after them.
  return read ? std::string(line, 64) : std::string();
}

void runHash(benchmark::State& state, std::string (*hashFile)(const std::string&)) {
  const std::string path = benchFile();
  if (!ensureFile(path)) {
    state.SkipWithError("cannot make the bench file");
    return;
  }
  hashFile(path);  // warm the page cache
  std::string digest;
  for (auto _ : state) {
    digest = hashFile(path);
    benchmark::DoNotOptimize(digest);
  }
  // A 32-byte digest makes 64 hex digits; both hash functions return an empty string on failure.
  if (digest.size() != 64) state.SkipWithError("hashing failed");
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(kFileBytes));
  state.SetLabel(digest.substr(0, 16));
}

void BM_Sha256File(benchmark::State& state) {
  runHash(state, hashWithPread);
}
void BM_Sha256sumTool(benchmark::State& state) {
  runHash(state, hashWithSha256sum);
}

// Wall time is needed for the comparison, since the tool works in a child process whose CPU time
// is not counted here.
BENCHMARK(BM_Sha256File)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);
BENCHMARK(BM_Sha256sumTool)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);

}  // namespace

BENCHMARK_MAIN();
