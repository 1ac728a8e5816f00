#pragma once
// The knowledge's status object and count members as AI clients and the command line read them.

#include "core/knowledge/KnowledgePack.h"
#include "mcp/json/JsonOut.h"

namespace qv {

// The member "knowledge" with the pack's identity and counts.
void writeKnowledgeStatus(mcp::JsonOut& out, const KnowledgePack& pack);
// "topicCount" to "compressedBytes" into an open object.
void writeKnowledgeCounts(mcp::JsonOut& out, const KnowledgeCounts& counts);

}  // namespace qv
