// Reading topics from the knowledge pack the build made: one packed topic (decompressed and checked
// against its SHA-256) and one generated page, with the pack's size in the executable as a counter.
// The pack is VARNEK_BENCH_KNOWLEDGE_PACK when set, else the build tree's knowledge/pack.bin.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "core/knowledge/KnowledgePack.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/knowledge/LoadedKnowledgePack.h"
#include "mcp/tools/ToolSpec.h"

namespace {

// Loads the knowledge pack once and times how long topicText takes for three topics. The file's
// bytes and the pack made from them sit together in one static value, which readTopic shares
// between the benchmarks; pack stays null when the file cannot be read as a pack.
struct Loaded {
  std::string bytes;
  std::shared_ptr<const qv::KnowledgePack> pack;
};

const Loaded& loaded() {
  static const Loaded pack = [] {
    Loaded out;
    const char* given = std::getenv("VARNEK_BENCH_KNOWLEDGE_PACK");
    // The variable wins over the path compiled in. A file that cannot be opened gives no bytes
    // here and no error of its own.
    std::ifstream in(given ? given : VARNEK_KNOWLEDGE_PACK, std::ios::binary);
    out.bytes.assign(std::istreambuf_iterator<char>(in), {});
    const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(out.bytes.data()),
                                             out.bytes.size());
    // This first read is for the version and commit the pack carries. They are put into the
    // environment, so that the build facts passed to the load below agree with the pack.
    auto file = qv::readKnowledgePack(view);
    if (!file) return out;
    qv::mcp::InvestigationEnvironment environment;
    environment.version = file->productVersion;
    environment.commit = file->commit;
    std::u16string status;
    out.pack = qv::loadKnowledgeRegistry(view, qv::knowledgeBuildFacts(environment), status);
    return out;
  }();
  return pack;
}

void readTopic(benchmark::State& state, std::u16string_view id) {
  const Loaded& pack = loaded();
  // A pack that did not load and an id it does not have both end as a null entry, and so in the
  // same skip message.
  const qv::KnowledgeEntry* entry = pack.pack ? pack.pack->findEntry(id) : nullptr;
  if (entry == nullptr) {
    state.SkipWithError("the build's knowledge pack is not there");
    return;
  }
  for (auto _ : state) {
    // The lookup was done before the loop, so a pass measures getting the text and freeing it
    // again.
    auto text = pack.pack->topicText(*entry);
    benchmark::DoNotOptimize(text);
  }
  // Size of this one topic, next to the size of the whole pack file below.
  state.counters["topicBytes"] = static_cast<double>(entry->size);
  state.counters["packBytes"] = static_cast<double>(pack.bytes.size());
}

void BM_ReadPackedTopic(benchmark::State& state) {
  readTopic(state, u"start/how-to-use-knowledge");
}
void BM_ReadLargestHelpTopic(benchmark::State& state) {
  readTopic(state, u"help/command-line");
}
void BM_ReadGeneratedToolsIndex(benchmark::State& state) {
  readTopic(state, u"tools/index");
}

BENCHMARK(BM_ReadPackedTopic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadLargestHelpTopic)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadGeneratedToolsIndex)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
