/*
 * Turns the state of an evidence capture, or the manifest of a package, into JSON members for tool
 * answers. writeCaptureStatus writes the members common to all states and then hands over to one
 * writer for running, saved or ended captures; each of these states "preserved" outright, so a
 * client need not infer it. writeScopeCounts is shared by saved captures and manifests, which
 * gives both the same scope block. The functions add members to an object the caller has begun and
 * leave it open.
 */
#include "mcp/tools/evidence/EvidenceBlocks.h"

#include "core/time/TimeText.h"
#include "evidence/capture/EvidenceJobStatus.h"
#include "evidence/package/EvidenceManifest.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/alerts/AlertBlocks.h"

namespace qv::mcp::detail {

namespace {

// Counted in UTF-16 code units and applied to each warning separately; the number of warnings is
// not limited.
constexpr std::size_t kWarningChars = 500;

void writeCapturing(JsonOut& out, const EvidenceJobStatus& status) {
  out.member("stage", status.phase).key("progress").real(status.progress);
  out.numberMember("bytesRead", status.bytesRead).numberMember("estimatedBytes", status.estimatedBytes);
  // False for as long as the capture runs, whatever the progress says, since only the saved state
  // counts as preserved.
  out.boolMember("preserved", false);
  out.textMember(
      "note",
      "NOT preserved yet - the capture is still running. Call varnek_get_evidence(packageId, waitMs) "
      "until state is saved (preserved, verified) or failed / cancelled (nothing was preserved); do "
      "not report it as saved before.");
}

void writeSaved(JsonOut& out, const EvidenceJobStatus& status) {
  out.boolMember("preserved", true);
  // The archive's size, hash and sources come from the entry and are left out when there is none;
  // the members after this block come from the status itself and are written either way.
  if (status.entry) {
    const EvidenceEntry& entry = *status.entry;
    out.numberMember("sizeBytes", entry.bytes).numberMember("contentBytes", entry.content);
    out.member("archiveSha256", entry.sha256).key("sources").beginArray();
    for (const std::u16string& source : entry.sources) out.string(source);
    out.endArray().numberMember("hits", entry.hits);
  }
  writeCompleteness(out, status.complete, status.completenessReasons);
  out.numberMember("packageSources", status.sources)
      .numberMember("evidenceSources", status.contributingSources);
  // Written only when the start is known and the first data came later, so no zero or negative
  // duration appears. 10,000 ticks make a millisecond: a difference of 25,000,000 becomes 2,500.
  if (status.started > 0 && status.started < status.firstData)
    out.intMember("firstDataAfterMs", (status.firstData - status.started) / 10'000);
  if (status.started > 0 && status.started < status.ended)
    out.intMember("captureMs", (status.ended - status.started) / 10'000);
  // A capture that kept no scope gets no "scope" member at all, rather than a block of zeros that
  // would read as an empty search.
  if (status.scopeKept) writeScopeCounts(out, status.scope, status.scopeInventory);
  writeTimeRange(out, status.from, status.to);
  out.numberMember("records", status.records).numberMember("events", status.events);
  out.numberMember("samples", status.samples).numberMember("sourceBytesRead", status.bytesRead);
  out.key("redaction").beginObject().boolMember("applied", true);
  out.numberMember("replacements", status.replacements).endObject();
  if (!status.copyPath.empty()) out.member("copiedTo", status.copyPath);
  if (!status.warnings.empty()) {
    out.key("warnings").beginArray();
    for (const std::u16string& warning : status.warnings)
      out.string(std::u16string_view(warning).substr(0, kWarningChars));
    out.endArray();
  }
  out.textMember("hashes",
                 "archiveSha256 is the archive's own hash (kept outside it); manifest.json inside lists each "
                 "file's SHA-256 after redaction - varnek_verify_evidence checks both");
}

void writeEnded(JsonOut& out, const EvidenceJobStatus& status) {
  std::string_view code = evidenceFailureCode(status.failureKind);
  // Without a specific failure kind the code follows from the state: "cancelled" for a cancelled
  // capture, "capture_failed" otherwise. A kind that is set wins, even for a cancelled one.
  if (status.failureKind == EvidenceFailureKind::none)
    code = status.state == EvidenceJobState::cancelled ? "cancelled" : "capture_failed";
  out.boolMember("preserved", false).textMember("failureCode", code).member("reason", status.message);
  if (status.ended > 0) out.member("endedAt", formatIsoUtcMillis(status.ended));
  out.textMember("note",
                 "nothing was preserved - no package exists; fix the cause and save again (a new capture, a "
                 "new packageId)");
}

}  // namespace

std::u16string isoTimeOrEmpty(std::int64_t ticks) {
  // Zero and negative ticks count as "no time" and give an empty string, not a date.
  return ticks > 0 ? formatIsoUtcMillis(ticks) : std::u16string();
}

void writeCaptureStatus(JsonOut& out, const EvidenceJobStatus& status) {
  out.member("packageId", status.packageId).numberMember("jobId", status.jobId);
  out.member("state", evidenceJobStateName(status.state));
  if (status.started > 0) out.member("startedAt", formatIsoUtcMillis(status.started));
  // There is no default case, so a state added to the enum needs its own case here; without one
  // the answer would stop after the common members.
  switch (status.state) {
    case EvidenceJobState::capturing:
      return writeCapturing(out, status);
    case EvidenceJobState::saved:
      return writeSaved(out, status);
    case EvidenceJobState::failed:
    case EvidenceJobState::cancelled:
      return writeEnded(out, status);
  }
}

// Opens and closes its own "scope" object, with the counts by kind nested in it, so the caller
// only needs an open object around it.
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
  // When the manifest does not establish completeness, the answer says "notRecorded" instead of
  // presenting the stored flag as a finding.
  if (manifest.completeness.established)
    writeCompleteness(out, manifest.completeness.complete, manifest.completeness.reasons);
  else
    out.textMember("completeness", "notRecorded");
  if (manifest.scope.present) writeScopeCounts(out, manifest.scope.counts, manifest.scope.inventory);
}

}  // namespace qv::mcp::detail
