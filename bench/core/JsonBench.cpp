// JSON reading speed over a realistic document. Make the input with
//   python3 genlog.py /tmp/bench.jsonl 8 jsonl 1
// and run with VARNEK_BENCH_JSONL=/tmp/bench.jsonl. Throughput is counted in bytes of UTF-16 input
// (two per unit) for the wide parser and in UTF-8 bytes for the flat line reader.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/json/JsonLines.h"
#include "core/json/JsonNode.h"
#include "core/json/JsonParser.h"
#include "core/text/utf/Utf.h"

namespace {

// Times two JSON readers on the same jsonl file. The first benchmark asks for the input, which is
// read once and then shared by all three without being changed. One benchmark parses all lines
// joined into a single array, one parses the lines singly into a reused tree, and one reads
// shortened lines with the flat reader. Each checks the input before timing and reports an error
// when it is missing.
struct Input {
  std::vector<std::string> lines;
  std::vector<std::u16string> wideLines;
  std::u16string document;  // all lines as the elements of one array
};

const Input* loadInput() {
  // The static initializer runs once, so a failed load is remembered as null too. The result is
  // kept until the process ends.
  static const Input* input = []() -> const Input* {
    const char* path = std::getenv("VARNEK_BENCH_JSONL");
    if (path == nullptr) return nullptr;
    std::ifstream file(path, std::ios::binary);
    if (!file) return nullptr;
    auto* result = new Input;
    std::string line;
    result->document.push_back(u'[');
    while (std::getline(file, line)) {
      if (line.empty()) continue;
      result->wideLines.push_back(qv::utf8ToUtf16(line));
      // A size above 1 means an element already follows the bracket, so lines {"a":1} and {"b":2}
      // become [{"a":1},\n{"b":2}].
      if (result->document.size() > 1) result->document += u",\n";
      result->document += result->wideLines.back();
      // The move empties line, so it has to come after the wide copy is made.
      result->lines.push_back(std::move(line));
    }
    result->document += u"]";
    return result;
  }();
  return input;
}

void BM_ParseDocument(benchmark::State& state) {
  const Input* input = loadInput();
  if (input == nullptr) return state.SkipWithError("set VARNEK_BENCH_JSONL to a jsonl file");
  // Two of the limits are the document's own length, so they grow with the input file.
  const qv::JsonLimits limits{input->document.size(), 128, input->document.size()};
  for (auto _ : state) {
    auto result = qv::parseJson(input->document, limits);
    if (!result.node) return state.SkipWithError("the document did not parse");
    benchmark::DoNotOptimize(result.node->children.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input->document.size() * 2));
}
BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMillisecond);

void BM_ParseLinesReusingTree(benchmark::State& state) {
  const Input* input = loadInput();
  if (input == nullptr) return state.SkipWithError("set VARNEK_BENCH_JSONL to a jsonl file");
  std::size_t units = 0;
  for (const auto& line : input->wideLines) units += line.size();
  // Declared outside the loop so that each parse refills the same node instead of starting from a
  // new one.
  qv::JsonNode tree;
  for (auto _ : state) {
    for (const auto& line : input->wideLines) {
      if (!qv::parseJsonInto(line, qv::kDefaultJsonLimits, tree)) return state.SkipWithError("a line failed");
      benchmark::DoNotOptimize(tree.children.size());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * units * 2));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * input->wideLines.size()));
}
BENCHMARK(BM_ParseLinesReusingTree)->Unit(benchmark::kMillisecond);

// The journal reader only takes flat lines: keep the top-level scalars of each generated line.
void BM_ReadFlatLines(benchmark::State& state) {
  const Input* input = loadInput();
  if (input == nullptr) return state.SkipWithError("set VARNEK_BENCH_JSONL to a jsonl file");
  std::vector<std::string> flat;
  std::size_t bytes = 0;
  for (const auto& line : input->lines) {
    // Everything from the first match on is dropped and the brace put back: {"n": 1, "fields":
    // {"x": 2}} becomes {"n": 1}. Without a match, substr takes the whole line, which still has
    // its own closing brace.
    const auto cut = line.find(", \"fields\"");
    std::string head = line.substr(0, cut);
    if (cut != std::string::npos) head.push_back('}');
    flat.push_back(std::move(head));
    // Counts the shortened lines, since those are what the loop reads.
    bytes += flat.back().size();
  }
  for (auto _ : state) {
    for (const auto& line : flat) {
      auto members = qv::parseFlatJsonLine(line);
      if (!members) return state.SkipWithError("a line failed");
      benchmark::DoNotOptimize(members->size());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReadFlatLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
