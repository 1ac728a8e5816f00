// Reading compressed logs line by line through the archive stream source, against `zcat | wc -l`,
// `igzip -d -c | wc -l` and `zstdcat | wc -l` on the same files, the log as the one deflated member of
// a ZIP, and listing a ZIP of 10,000 members and reading its last one. The plain log is named by
// VARNEK_BENCH_LOG (make one with genlog.py); the compressed copies and the ZIPs are made once in a
// temporary folder, unless VARNEK_BENCH_GZ names a gzip copy already made or VARNEK_BENCH_ZIP a ZIP
// whose first member is the log. VARNEK_BENCH_TGZ names a .tar.gz whose first member a tab reads whole.

#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/BenchVectorLevel.h"
#include "core/system/UsableCores.h"
#include "core/text/utf/Utf.h"
#include "sources/archive/ArchiveEntryListing.h"
#include "sources/archive/ArchiveEntrySource.h"
#include "sources/archive/ArchiveStreamSource.h"
#include "sources/lines/BlockCache.h"
#include "sources/lines/LineScanner.h"

namespace {

constexpr std::uint64_t kViewBlockBytes = 256 << 10;  // a document's line reading: 256 KiB blocks, 8 slots
constexpr std::uint64_t kViewSlots = 8;
constexpr std::uint64_t kMaxLineLength = 1 << 20;
constexpr int kZipMembers = 10'000;

const std::string& workFolder() {
  static const std::string folder = [] {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/varnek-archive-bench-XXXXXX";
    return std::string(::mkdtemp(pattern.data()) != nullptr ? pattern : "");
  }();
  return folder;
}

// The log compressed with the command once per run; empty when there is no log.
std::string compressedLog(const std::string& tool, const std::string& suffix) {
  if (const char* made = std::getenv("VARNEK_BENCH_GZ"); made != nullptr && suffix == ".gz") return made;
  const char* log = std::getenv("VARNEK_BENCH_LOG");
  if (log == nullptr || workFolder().empty()) return {};
  std::string path = workFolder() + "/bench.log" + suffix;
  if (!std::filesystem::exists(path)) {
    std::string command = tool + " -c '" + log + "' > '" + path + "'";
    if (std::system(command.c_str()) != 0) return {};
  }
  return path;
}

// The log as the one member ("bench.log", deflated at the writer's default level) of a ZIP.
std::string zipOfLog() {
  if (const char* made = std::getenv("VARNEK_BENCH_ZIP"); made != nullptr) return made;
  const char* log = std::getenv("VARNEK_BENCH_LOG");
  if (log == nullptr || workFolder().empty()) return {};
  std::string path = workFolder() + "/bench.zip";
  if (std::filesystem::exists(path)) return path;
  archive* writer = archive_write_new();
  archive_write_set_format_zip(writer);
  archive_write_open_filename(writer, path.c_str());
  archive_entry* entry = archive_entry_new();
  archive_entry_set_pathname(entry, "bench.log");
  archive_entry_set_filetype(entry, AE_IFREG);
  archive_entry_set_perm(entry, 0644);
  archive_entry_set_size(entry, static_cast<la_int64_t>(std::filesystem::file_size(log)));
  archive_write_header(writer, entry);
  std::FILE* in = std::fopen(log, "rb");
  std::vector<char> piece(1 << 20);
  for (std::size_t got; in != nullptr && (got = std::fread(piece.data(), 1, piece.size(), in)) > 0;) {
    archive_write_data(writer, piece.data(), got);
  }
  if (in != nullptr) std::fclose(in);
  archive_entry_free(entry);
  archive_write_close(writer);
  archive_write_free(writer);
  return path;
}

std::string zipOfManyMembers() {
  std::string path = workFolder() + "/many.zip";
  if (std::filesystem::exists(path)) return path;
  archive* writer = archive_write_new();
  archive_write_set_format_zip(writer);
  archive_write_open_filename(writer, path.c_str());
  for (int i = 0; i < kZipMembers; ++i) {
    std::string content = "2026-12-14 11:40:00 INFO member " + std::to_string(i) + "\n";
    content.append(4000, static_cast<char>('a' + i % 26));
    content += "\n";
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, ("logs/member-" + std::to_string(i) + ".log").c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, 0644);
    archive_entry_set_size(entry, static_cast<la_int64_t>(content.size()));
    archive_write_header(writer, entry);
    archive_write_data(writer, content.data(), content.size());
    archive_entry_free(entry);
  }
  archive_write_close(writer);
  archive_write_free(writer);
  return path;
}

double cpuMs(const rusage& usage) {
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

void runPeer(benchmark::State& state, const std::string& tool, const std::string& suffix) {
  std::string path = compressedLog(suffix == ".gz" ? "gzip" : "zstd -q", suffix);
  if (path.empty()) {
    state.SkipWithError("set VARNEK_BENCH_LOG to a large log file");
    return;
  }
  const std::string command = tool + " '" + path + "' | wc -l > /dev/null";
  rusage before{};
  ::getrusage(RUSAGE_CHILDREN, &before);
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("the peer failed");
  }
  rusage after{};
  ::getrusage(RUSAGE_CHILDREN, &after);
  // On a loaded machine the wall time says little; the peers' own CPU time is compared too.
  state.counters["child_cpu_ms"] =
      (cpuMs(after) - cpuMs(before)) / static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}

// The lines of a compressed stream, or of the member `entry` of a container.
void readLines(benchmark::State& state, const std::string& path, const std::string& entry = {}) {
  if (path.empty()) {
    state.SkipWithError("set VARNEK_BENCH_LOG to a large log file");
    return;
  }
  std::uint64_t lines = 0;
  std::uint64_t decoded = 0;
  std::uint64_t widestWindow = 0;
  for (auto _ : state) {
    qv::ArchiveReadOptions options;
    options.entry = qv::utf8ToUtf16(entry);
    auto source = qv::ArchiveStreamSource::open(qv::utf8ToUtf16(path), options);
    if (!source) {
      state.SkipWithError("cannot open the compressed log");
      return;
    }
    // As a compressed tab reads it: inflated on a helper thread ahead of the line scanner.
    if (qv::sys::usableCores() > 1) (*source)->decodeAhead(qv::ArchiveEntrySource::kDecodeAheadBytes);
    qv::BlockCache cache(source->get(), kViewBlockBytes, kViewSlots);
    qv::LineScanner scanner(cache, kMaxLineLength);
    // The snapshot's end moves on as the decoding finds more, like a growing log's.
    std::uint64_t end = scanner.reset(qv::TextEncoding{}, 0);
    std::uint64_t position = 0;
    lines = 0;
    for (;;) {
      if (position >= end) {
        auto reached = (*source)->decodeTo(end + kViewBlockBytes);
        if (!reached) {
          state.SkipWithError("decoding failed");
          return;
        }
        if (*reached <= end) break;
        end = scanner.setDataEnd(*reached);
        auto [base, known] = (*source)->decodedWindow();
        widestWindow = std::max(widestWindow, known - base);
        continue;
      }
      auto line = scanner.lineAt(position);
      if (!line) {
        state.SkipWithError("line scan failed");
        return;
      }
      // A line cut by the snapshot's end is counted once it is whole.
      if (line->nextStart == line->contentEnd && line->contentEnd == end && !(*source)->atEnd()) {
        auto reached = (*source)->decodeTo(end + kViewBlockBytes);
        if (!reached) return state.SkipWithError("decoding failed");
        if (*reached > end) {
          end = scanner.setDataEnd(*reached);
          continue;
        }
      }
      ++lines;
      position = line->nextStart;
    }
    decoded = end;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * decoded));
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["window_max_bytes"] = static_cast<double>(widestWindow);
}

void BM_ZcatWcL(benchmark::State& state) {
  runPeer(state, "zcat", ".gz");
}
void BM_IgzipWcL(benchmark::State& state) {
  runPeer(state, "igzip -d -c", ".gz");
}
void BM_ZstdcatWcL(benchmark::State& state) {
  runPeer(state, "zstdcat", ".zst");
}
void BM_GzipStreamLines(benchmark::State& state) {
  readLines(state, compressedLog("gzip", ".gz"));
}
void BM_ZstdStreamLines(benchmark::State& state) {
  readLines(state, compressedLog("zstd -q", ".zst"));
}
void BM_ZipMemberLines(benchmark::State& state) {
  const std::string path = zipOfLog();
  if (path.empty()) return state.SkipWithError("set VARNEK_BENCH_LOG to a large log file");
  auto listing = qv::listArchiveEntries(qv::utf8ToUtf16(path), u"", 0, 1);
  if (!listing || listing->entries.empty()) return state.SkipWithError("cannot list the ZIP");
  readLines(state, path, qv::utf16ToUtf8(listing->entries.front().name));
}

void BM_ListZipOf10000Members(benchmark::State& state) {
  std::string path = zipOfManyMembers();
  std::uint64_t matched = 0;
  for (auto _ : state) {
    auto listing = qv::listArchiveEntries(qv::utf8ToUtf16(path), u"", 0, kZipMembers);
    if (!listing) return state.SkipWithError("listing failed");
    matched = listing->matched;
  }
  state.counters["members"] = static_cast<double>(matched);
}

// The last member is found through the central directory: only its own bytes are decoded.
void BM_ReadLastZipMember(benchmark::State& state) {
  std::string path = zipOfManyMembers();
  std::uint64_t decoded = 0;
  std::uint64_t archiveRead = 0;
  std::vector<std::uint8_t> buffer(64 << 10);
  for (auto _ : state) {
    qv::ArchiveReadOptions options;
    options.entry = qv::utf8ToUtf16("logs/member-" + std::to_string(kZipMembers - 1) + ".log");
    auto source = qv::ArchiveStreamSource::open(qv::utf8ToUtf16(path), options);
    if (!source) return state.SkipWithError("cannot open the last member");
    for (std::uint64_t offset = 0;;) {
      auto got = (*source)->readAt(offset, buffer);
      if (!got || *got == 0) break;
      offset += *got;
    }
    decoded = (*source)->decodedTotal();
    archiveRead = (*source)->archiveBytesRead();
  }
  state.counters["decoded_bytes"] = static_cast<double>(decoded);
  state.counters["archive_bytes_read"] = static_cast<double>(archiveRead);
  state.counters["archive_bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

// A tab over a .tar.gz member: the entry source read forward to the member's end in 1 MiB pieces.
void BM_TarGzEntryRead(benchmark::State& state) {
  const char* path = std::getenv("VARNEK_BENCH_TGZ");
  if (path == nullptr) return state.SkipWithError("set VARNEK_BENCH_TGZ to a .tar.gz of a large log");
  auto listing = qv::listArchiveEntries(qv::utf8ToUtf16(path), u"", 0, 1);
  if (!listing || listing->entries.empty()) return state.SkipWithError("cannot list the .tar.gz");
  qv::CompressedMemberRef member;
  member.archivePath = qv::utf8ToUtf16(path);
  member.kind = qv::archiveKindOfName(member.archivePath);
  member.entry = listing->entries.front().name;
  std::vector<std::uint8_t> buffer(1 << 20);
  std::uint64_t decoded = 0;
  for (auto _ : state) {
    auto source = qv::makeArchiveEntrySource(member);
    std::uint64_t offset = 0;
    for (;;) {
      auto got = source->readAt(offset, buffer);
      if (!got) return state.SkipWithError("the member's read failed");
      if (*got == 0) break;
      offset += *got;
    }
    decoded = offset;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * decoded));
  state.counters["decoded_bytes"] = static_cast<double>(decoded);
}

}  // namespace

BENCHMARK(BM_ZcatWcL)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_IgzipWcL)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_GzipStreamLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ZipMemberLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ZstdcatWcL)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ZstdStreamLines)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TarGzEntryRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ListZipOf10000Members)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ReadLastZipMember)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(workFolder());
  return 0;
}
