#pragma once
// The blocks the evidence tools share: what a package's manifest says of its scope and its completeness.

#include <string_view>

namespace qv {
struct ScopeCounts;
struct EvidenceManifest;
}  // namespace qv

namespace qv::mcp {
struct JsonOut;
}

namespace qv::mcp::detail {

// The member "scope": every source the search's declared scope reached, by outcome.
void writeScopeCounts(JsonOut& out, const ScopeCounts& counts, std::u16string_view inventory);
// "schemaVersion", "sourceCount", the completeness (or "notRecorded") and, when kept, the scope.
void writeManifestBlocks(JsonOut& out, const EvidenceManifest& manifest);

}  // namespace qv::mcp::detail
