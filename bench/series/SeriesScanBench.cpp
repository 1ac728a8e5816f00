// The series scan of a folder holding 10,000 log names of one dated series: the listing with the
// series wildcard and the analysis that picks the newest file. The goal is under 50 ms.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "core/files/FolderListing.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "series/tracker/FileSeriesTracker.h"

namespace {

// Fills a temporary folder with empty dated files, then times a fresh tracker scan over it in each
// iteration. The folder is built on the first call of seriesFolder, which the benchmark makes
// before its timed loop, so creating the files is not measured. main removes the folder once the
// benchmarks have run.
constexpr int kNames = 10'000;

// Made once per process: app-<date>.log for 10,000 days from 2000-01-01.
const std::filesystem::path& seriesFolder() {
  static const std::filesystem::path folder = [] {
    const std::filesystem::path made =
        std::filesystem::temp_directory_path() / ("varnek-series-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(made);
    const std::int64_t first = qv::daysFromCivil(2000, 1, 1);
    for (int i = 0; i < kNames; ++i) {
      const qv::CivilDate date = qv::civilFromDays(first + i);
      char name[32];
      std::snprintf(name, sizeof name, "app-%04lld-%02d-%02d.log", static_cast<long long>(date.year),
                    date.month, date.day);
      const int fd = ::open((made / name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
      // A file that cannot be created is passed over here; the benchmark's check of namesListed
      // against kNames then reports the shortfall.
      if (fd >= 0) ::close(fd);
    }
    return made;
  }();
  return folder;
}

void BM_SeriesScanOf10kLogNames(benchmark::State& state) {
  const std::u16string folder = qv::utf8ToUtf16(seriesFolder().string());
  for (auto _ : state) {
    qv::FileSeriesTracker::Scan scan;
    scan.folder = folder;
    scan.fileName = u"app-2010-06-15.log";
    // Lies beyond the last name made, app-2027-05-18.log, which is 9,999 days after 2000-01-01.
    scan.dayLimit = qv::daysFromCivil(2100, 1, 1);
    scan.lister = [](std::u16string_view where, std::u16string_view mask,
                     const std::function<bool(std::u16string_view)>& offer,
                     const std::atomic<bool>* cancelled) {
      const auto listed = qv::listMatching(
          where, mask, [&](const qv::FileEntry& entry) { return offer(entry.name); }, cancelled);
      // The lister answers with a plain number: 0 for a listing that succeeded, otherwise the
      // error's code.
      return listed ? 0U : listed.error().code;
    };
    scan.run();
    benchmark::DoNotOptimize(scan.verdict.newestName);
    if (scan.namesListed != kNames) state.SkipWithError("not every name was listed");
  }
  state.SetItemsProcessed(state.iterations() * kNames);
}
BENCHMARK(BM_SeriesScanOf10kLogNames)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::error_code ignored;
  // The overload taking an error code keeps a failed removal from throwing out of main.
  std::filesystem::remove_all(seriesFolder(), ignored);
  return 0;
}
