// Table export of 1,000,000 rows (six columns, as the search results hand over) in each format, into a
// real file through the export's file sink; the goal is at least 200 MB/s of output. The table is built
// once, outside the timing. The file lives under $TMPDIR (default /tmp) and is removed afterwards.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/export/FileExportSink.h"
#include "core/text/utf/Utf.h"
#include "jobs/export/RowTableWriter.h"

namespace {

// Writes one shared table through writeRowTable again and again, and reports the rate from the
// bytes that reach the sink. Each iteration creates its own file sink on the same target path,
// wraps it in a counter, writes the rows and commits, so file creation and commit are part of the
// time.
constexpr std::size_t kExportRows = 1'000'000;

const qv::RowTable& benchTable() {
  static const qv::RowTable table = [] {
    qv::RowTable made;
    made.columns = {u"File", u"Line", u"Time", u"Level", u"Match", u"Text"};
    made.rows.reserve(kExportRows);
    for (std::size_t i = 0; i < kExportRows; ++i) {
      const std::u16string number = qv::utf8ToUtf16(std::to_string(i + 1));
      // Cells follow the order of the columns above. The last one holds both quotes and a comma,
      // so CSV has to quote it and JSON has to escape it in every row.
      made.rows.push_back({u"/var/log/app/service.log", number, u"2024-05-01 10:00:00.250", u"ERROR",
                           u"timeout", u"request " + number + u" failed: \"upstream, timeout\" after 30 s"});
    }
    return made;
  }();
  return table;
}

std::u16string benchTarget() {
  const char* tmp = std::getenv("TMPDIR");
  return qv::utf8ToUtf16(std::string(tmp ? tmp : "/tmp") + "/varnek-table-export-bench.out");
}

void exportTable(benchmark::State& state, qv::RowTableFormat format, qv::ExportEncoding encoding) {
  const qv::RowTable& table = benchTable();
  const std::u16string target = benchTarget();
  std::int64_t bytes = 0;
  for (auto _ : state) {
    auto sink = qv::FileExportSink::create(target);
    if (!sink) {
      state.SkipWithError("the export file cannot be created");
      return;
    }
    // The output size depends on format and encoding, so it is counted as the blocks pass through.
    // The wrapper holds a plain reference and must not outlive the file sink of its iteration.
    struct CountingSink final : qv::ExportSink {
      explicit CountingSink(qv::ExportSink& to) : to(to) {}
      qv::Status write(std::string_view block) override {
        written += static_cast<std::int64_t>(block.size());
        return to.write(block);
      }
      qv::ExportSink& to;
      std::int64_t written = 0;
    } counting(**sink);
    // Commit is called on the file sink itself, not the wrapper, and is reached just when the
    // write has succeeded; bytes grows after both.
    if (!qv::writeRowTable(table, format, encoding, counting, nullptr) || !(*sink)->commit()) {
      state.SkipWithError("the export failed");
      return;
    }
    bytes += counting.written;
  }
  state.SetBytesProcessed(bytes);
  std::remove(qv::toUtf8(target).c_str());
}

void BM_TableExportTsv(benchmark::State& state) {
  exportTable(state, qv::RowTableFormat::Tsv, qv::ExportEncoding::Utf8);
}
void BM_TableExportCsv(benchmark::State& state) {
  exportTable(state, qv::RowTableFormat::Csv, qv::ExportEncoding::Utf8);
}
void BM_TableExportJsonLines(benchmark::State& state) {
  exportTable(state, qv::RowTableFormat::JsonLines, qv::ExportEncoding::Utf8);
}
// The same rows as the UTF-8 CSV run. This ASCII text takes two bytes a character in UTF-16, so
// compare the times as well as the MB/s.
void BM_TableExportCsvUtf16(benchmark::State& state) {
  exportTable(state, qv::RowTableFormat::Csv, qv::ExportEncoding::Utf16LeWithMark);
}

BENCHMARK(BM_TableExportTsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableExportCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableExportJsonLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableExportCsvUtf16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
