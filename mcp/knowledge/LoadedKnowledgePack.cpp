/*
 * Holds one knowledge registry for the process and loads it on first request. The first call
 * gathers the build's facts from the environment, the tool table and the archive formats, hands
 * them to the load with the carried bytes, and keeps the result with its status text. Later calls
 * only read that state under its mutex.
 */
#include "mcp/knowledge/LoadedKnowledgePack.h"

#include <mutex>

#include "core/knowledge/KnowledgePackBytes.h"
#include "core/text/utf/Utf.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/tools/ToolSpec.h"
#include "sources/archive/ArchiveFormats.h"

namespace qv {

namespace {

struct PackState {
  std::mutex mutex;
  bool attempted = false;
  std::shared_ptr<const KnowledgePack> pack;
  std::u16string status;
};

PackState& packState() {
  // A local static is built on the first call, and the language makes that safe when several
  // threads arrive together.
  static PackState state;
  return state;
}

}  // namespace

KnowledgeBuildFacts knowledgeBuildFacts(const mcp::InvestigationEnvironment& environment) {
  KnowledgeBuildFacts facts;
  facts.productVersion = environment.version;
  facts.commit = environment.commit;
  facts.configuration = environment.configuration;
  facts.architecture = environment.architecture;
  // Rows are copied in table order; names, titles and descriptions become UTF-16, while the input
  // schema stays as it is.
  for (const mcp::ToolSpec& tool : mcp::toolTable()) {
    facts.tools.push_back({asciiToUtf16(tool.name), utf8ToUtf16(tool.title), utf8ToUtf16(tool.description),
                           std::string(tool.inputSchema), tool.writes, tool.additive});
  }
  for (const ArchiveFormatInfo& row : kArchiveFormats) {
    KnowledgeArchiveFormat format;
    format.key = row.key;
    format.name = row.name;
    format.suffixes = row.suffixes;
    format.tier = row.tier;
    format.container = row.container;
    format.detect = row.detect;
    format.list = row.enumerate;
    format.open = row.stream;
    format.search = row.search;
    format.aggregate = row.aggregate;
    format.evidence = row.evidence;
    format.mcp = row.mcp;
    format.history = row.history;
    format.explorer = row.explorer;
    format.since = row.since;
    format.limits = row.limits;
    facts.formats.push_back(std::move(format));
  }
  return facts;
}

std::shared_ptr<const KnowledgePack> loadKnowledgeRegistry(std::span<const std::uint8_t> bytes,
                                                           const KnowledgeBuildFacts& build,
                                                           std::u16string& status) {
  if (bytes.empty()) {
    status = u"This Varnek carries no knowledge pack.";
    return nullptr;
  }
  // The load gets `status` as well, so the reason for a failure comes from there; here a failure
  // only becomes null.
  auto pack = KnowledgePack::load(bytes, build, status);
  return pack ? *pack : nullptr;
}

std::shared_ptr<const KnowledgePack> loadedKnowledgePack(const mcp::InvestigationEnvironment& environment) {
  PackState& state = packState();
  // Held during the whole load, so threads that arrive meanwhile wait and then get the same
  // registry.
  std::lock_guard lock(state.mutex);
  if (!state.attempted) {
    // Marks the attempt, not its success: a failed load is kept as null and not tried again, and
    // the environment of later calls has no effect.
    state.attempted = true;
    state.pack = loadKnowledgeRegistry(knowledgePackBytes(), knowledgeBuildFacts(environment), state.status);
  }
  return state.pack;
}

// Returns a copy made under the lock; a call during the first load waits for it to end.
std::u16string knowledgePackStatusText() {
  PackState& state = packState();
  std::lock_guard lock(state.mutex);
  return state.status;
}

}  // namespace qv
