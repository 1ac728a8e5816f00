// Saving search hits as evidence: 5,000 hits spread through a large log, each with 20 records of
// context before and after, from admission to the package saved and verified. The file is named by
// VARNEK_BENCH_LOG (an "app" log from genlog.py; warm the page cache first); the package store is a
// folder made under the system's temporary folder and removed afterwards.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/BenchAppLog.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "evidence/capture/EvidenceCaptureJob.h"
#include "evidence/package/EvidencePackageId.h"
#include "evidence/store/EvidenceStore.h"
#include "sources/file/FileSource.h"

namespace {

constexpr std::size_t kHits = 5'000;
constexpr std::uint32_t kContextRecords = 20;

struct BenchLog {
  qv::bench::BenchAppLog file;
  std::vector<qv::EvidenceCaptureHit> hits;
};

// The hits: the first line that starts at or after each of 5,000 evenly spaced offsets.
BenchLog& benchLog() {
  static BenchLog log = [] {
    BenchLog made;
    made.file = qv::bench::openBenchAppLog();
    if (!made.file.error.empty()) return made;
    auto source = qv::FileSource::open(qv::utf8ToUtf16(made.file.path));
    if (!source) {
      made.file.error = "cannot open VARNEK_BENCH_LOG";
      return made;
    }
    for (std::size_t i = 0; i < kHits; ++i) {
      const std::uint64_t at = made.file.size / (kHits + 1) * (i + 1);
      std::vector<std::uint8_t> window(4096);
      window.resize((*source)->readAt(at, window).value());
      const std::string_view text(reinterpret_cast<const char*>(window.data()), window.size());
      // A line that begins with a date: a record's first line.
      for (std::size_t cut = text.find('\n'); cut != std::string_view::npos; cut = text.find('\n', cut + 1)) {
        if (text.substr(cut + 1, 2) != "20") continue;
        qv::EvidenceCaptureHit hit;
        hit.resultIndex = i + 1;
        hit.recordStart = hit.lineStart = at + cut + 1;
        hit.matchBegin = hit.recordStart + 24;
        hit.matchEnd = hit.matchBegin + 5;
        made.hits.push_back(hit);
        break;
      }
    }
    return made;
  }();
  return log;
}

void BM_EvidenceCaptureHits(benchmark::State& state) {
  BenchLog& log = benchLog();
  if (!log.file.error.empty()) return state.SkipWithError(log.file.error.c_str());
  std::string pattern = (std::filesystem::temp_directory_path() / "varnek-evidence-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return state.SkipWithError("no temporary folder");
  const std::filesystem::path folder = pattern;
  qv::EvidenceStoreConfig config;
  config.root = qv::utf8ToUtf16((folder / "Evidence").string());
  auto store = std::make_shared<qv::EvidenceStore>(config, [] {});
  if (!store->open()) return state.SkipWithError("the evidence store did not open");
  std::uint64_t packageBytes = 0;
  for (auto _ : state) {
    qv::EvidenceCaptureRequest request;
    const std::int64_t now = qv::preciseNow();
    request.manifest.packageId = qv::newEvidencePackageId(now);
    request.manifest.created = now;
    request.manifest.createdBy = {u"user", u"Save as Evidence", u""};
    request.manifest.context.recordsBefore = kContextRecords;
    request.manifest.context.recordsAfter = kContextRecords;
    qv::EvidenceCaptureSource source;
    source.name = u"app.log";
    source.path = qv::utf8ToUtf16(log.file.path);
    source.lengthAtCapture = log.file.size;
    source.format = log.file.format;
    source.hits = log.hits;
    request.sources.push_back(std::move(source));
    const std::u16string id = request.manifest.packageId;
    qv::EvidenceCaptureEnvironment environment;
    environment.store = store;
    qv::EvidenceCaptureJob job(1, std::move(request), environment);
    while (job.runSlice()) {
    }
    const qv::EvidenceJobStatus status = job.status();
    if (status.state != qv::EvidenceJobState::saved) {
      state.SkipWithError(qv::toUtf8(status.message).c_str());
      break;
    }
    std::error_code ignored;
    packageBytes = std::filesystem::file_size(qv::toUtf8(store->packagePath(id)), ignored);
  }
  state.counters["hits"] = static_cast<double>(log.hits.size());
  state.counters["package_MB"] = static_cast<double>(packageBytes) / 1e6;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_EvidenceCaptureHits)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
