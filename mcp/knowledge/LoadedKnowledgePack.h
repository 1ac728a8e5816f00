#pragma once
// The process's knowledge registry, loaded once on first use from the pack the executable carries,
// with the generated topics made from this build's tool table and archive format table.

#include <memory>
#include <span>
#include <string>

#include "core/knowledge/KnowledgePack.h"

namespace qv {

namespace mcp {
struct InvestigationEnvironment;
}

// The running build as the generated topics describe it: the environment's product facts, the MCP
// tool table and the archive format table.
KnowledgeBuildFacts knowledgeBuildFacts(const mcp::InvestigationEnvironment& environment);

// One load: the registry, or none with `status` saying why.
std::shared_ptr<const KnowledgePack> loadKnowledgeRegistry(std::span<const std::uint8_t> bytes,
                                                           const KnowledgeBuildFacts& build,
                                                           std::u16string& status);

// The process's registry or null; the first call loads it under the pack mutex, later calls return
// what that call kept.
std::shared_ptr<const KnowledgePack> loadedKnowledgePack(const mcp::InvestigationEnvironment& environment);
// Why there is no registry; empty while one exists or before the first load.
std::u16string knowledgePackStatusText();

}  // namespace qv
