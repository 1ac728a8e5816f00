// Parsing through the one entry point, on logs made by the shared generator (app, access, syslog,
// jsonl): lines per second on one core, and heap allocations per line once the record has warmed up.
// The generator is found at $VARNEK_GENLOG (default ../shared/bench/genlog.py, beside the repository when run
// from it).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/AllocationCounter.h"
#include "core/text/utf/Utf.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/MultiLineRecord.h"
#include "formats/record/ParsedRecord.h"

namespace {

// Generates a log per style, cuts it into records and times parseLine over all of them. corpus
// does the slow part once per format and keeps the result, so repeated calls of a benchmark
// function reuse the same text. parseCorpus then makes one untimed pass to warm the record before
// it measures. Rates and allocations are given per physical line, but the parsed share per record.
constexpr double kLogMiB = 8;
constexpr std::size_t kSampleUnits = 64 * 1024;

struct Corpus {
  // Owns the characters that the records point into; it must not change or move once they have
  // been cut.
  std::u16string text;
  std::vector<std::u16string_view> records;  // one line each, or the framed lines of a multi-line record
  std::size_t lines = 0;
  qv::FormatContext context;
};

std::u16string generate(const char* style) {
  const char* genlog = std::getenv("VARNEK_GENLOG");
  std::string script = genlog ? genlog : "../shared/bench/genlog.py";
  std::string path = std::string("/tmp/varnek-lineparse-") + style + ".log";
  std::string command =
      "python3 '" + script + "' '" + path + "' " + std::to_string(kLogMiB) + " " + style + " 1";
  // A failed run gives an empty text, which leads to no records and to the skip message in
  // parseCorpus.
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  std::remove(path.c_str());
  return qv::utf8ToUtf16(bytes.str());
}

// A final newline adds no empty line, but blank lines inside the text are kept: "a\n\nb\n" gives
// "a", "" and "b".
std::vector<std::u16string_view> splitLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = std::min(text.find(u'\n', pos), text.size());
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

// Multi-line kinds are framed first, as a scan does; the joined record is a slice of the text because
// its lines are consecutive.
std::vector<std::u16string_view> frameRecords(const qv::FormatContext& context,
                                              const std::vector<std::u16string_view>& lines,
                                              std::u16string_view text) {
  std::vector<std::u16string_view> records;
  qv::RecordFramer framer(context);
  for (std::u16string_view line : lines) {
    // The framer is asked first, so it sees every line, including the first; the length it gets
    // has 1 added for the newline that splitLines took off. The empty check makes the first line
    // open a record in any case, so back() below has something to extend.
    if (framer.add(line, line.size() + 1).startsRecord || records.empty()) {
      records.push_back(line);
    } else {
      const char16_t* begin = records.back().data();
      // Grows the last record up to the end of this line, newlines between included: a record
      // starting at offset 100 and a line of 30 units at 180 give a slice of 110 units.
      records.back() = text.substr(begin - text.data(), line.data() + line.size() - begin);
    }
  }
  return records;
}

Corpus& corpus(const char* style, qv::FormatKind kind) {
  // Held by pointer so that growth of the vector moves no Corpus, which keeps the views and the
  // returned references valid. The lookup goes by kind alone, so a kind must be used with one
  // style.
  static std::vector<std::unique_ptr<Corpus>> made;
  for (auto& c : made)
    if (c->context.kind == kind) return *c;
  auto c = std::make_unique<Corpus>();
  c->text = generate(style);
  std::u16string_view text = c->text;
  c->context = qv::makeFormatContext(kind, text.substr(0, kSampleUnits), {});
  std::vector<std::u16string_view> lines = splitLines(text);
  c->lines = lines.size();
  c->records = qv::recordFramingLimits(c->context).multiLine ? frameRecords(c->context, lines, text) : lines;
  made.push_back(std::move(c));
  return *made.back();
}

void parseCorpus(benchmark::State& state, const char* style, qv::FormatKind kind) {
  Corpus& c = corpus(style, kind);
  if (c.records.empty()) {
    state.SkipWithError("no log: the generator did not run");
    return;
  }
  qv::ParsedRecord record;
  std::size_t parsed = 0;
  for (std::u16string_view text : c.records) parsed += c.context.parseLine(text, record);  // warm up
  std::uint64_t allocated = 0;
  for (auto _ : state) {
    // Starting again at zero drops the warm-up count and leaves the result of the last pass, which
    // is what parsed_share divides by the record count.
    parsed = 0;
    std::uint64_t before = qv::bench::allocationCount();
    for (std::u16string_view text : c.records) parsed += c.context.parseLine(text, record);
    allocated += qv::bench::allocationCount() - before;
    benchmark::DoNotOptimize(record.fields.data());
  }
  const double lines = static_cast<double>(state.iterations()) * static_cast<double>(c.lines);
  state.SetItemsProcessed(static_cast<std::int64_t>(lines));
  // Allocations of all timed passes over lines of all timed passes: 6,000 allocations in 3 passes
  // of 1,000 lines give 2.
  state.counters["allocs_per_line"] = static_cast<double>(allocated) / lines;
  state.counters["parsed_share"] = static_cast<double>(parsed) / static_cast<double>(c.records.size());
}

void BM_App(benchmark::State& state) {
  parseCorpus(state, "app", qv::kFormatAppLog);
}
void BM_Access(benchmark::State& state) {
  parseCorpus(state, "access", qv::kFormatApacheCombined);
}
void BM_Syslog(benchmark::State& state) {
  parseCorpus(state, "syslog", qv::kFormatSyslog3164);
}
void BM_Jsonl(benchmark::State& state) {
  parseCorpus(state, "jsonl", qv::kFormatJsonl);
}

BENCHMARK(BM_App)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Access)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Syslog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jsonl)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
