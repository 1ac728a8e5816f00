#include "mcp/tools/evidence/EvidenceBlocks.h"

#include "evidence/package/EvidenceManifest.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/alerts/AlertBlocks.h"

namespace qv::mcp::detail {

void writeScopeCounts(JsonOut& out, const ScopeCounts& counts, std::u16string_view inventory) {
  out.key("scope")
      .beginObject()
      .numberMember("scopeSources", counts.entries)
      .numberMember("examinedSources", counts.searched + counts.incomplete)
      .numberMember("searchedSources", counts.searched)
      .numberMember("incompleteSources", counts.incomplete)
      .numberMember("failedSources", counts.failed)
      .numberMember("skippedSources", counts.skipped)
      .numberMember("excludedSources", counts.excluded)
      .numberMember("notReadSources", counts.notRead)
      .numberMember("sourcesWithMatches", counts.withMatches)
      .numberMember("evidenceSources", counts.evidenceSources)
      .numberMember("matches", counts.matches)
      .boolMember("matchesExact", counts.matchesExact);
  out.key("kinds")
      .beginObject()
      .numberMember("file", counts.file)
      .numberMember("compressed", counts.compressed)
      .numberMember("archiveEntry", counts.archiveEntry)
      .numberMember("archive", counts.archive)
      .numberMember("folder", counts.folder)
      .numberMember("eventLog", counts.eventLog)
      .endObject();
  out.member("inventory", inventory)
      .textMember("inventoryArtifact", "scope/sources.jsonl")
      .textMember(
          "note",
          "scope: every source the search's declared scope reached, by outcome; read the list itself (one "
          "JSON line per source) with varnek_get_evidence(packageId, artifact: \"scope/sources.jsonl\") "
          "- paged")
      .endObject();
}

void writeManifestBlocks(JsonOut& out, const EvidenceManifest& manifest) {
  out.numberMember("schemaVersion", manifest.schemaVersion)
      .numberMember("sourceCount", manifest.sources.size());
  if (manifest.completeness.established)
    writeCompleteness(out, manifest.completeness.complete, manifest.completeness.reasons);
  else
    out.textMember("completeness", "notRecorded");
  if (manifest.scope.present) writeScopeCounts(out, manifest.scope.counts, manifest.scope.inventory);
}

}  // namespace qv::mcp::detail
