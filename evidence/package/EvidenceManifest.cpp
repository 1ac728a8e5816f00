/*
 * Helpers that keep an evidence manifest's derived data consistent and answer questions about it.
 * noteChanged() and addRedactionTallies() merge new redaction details into what is already
 * recorded; the remaining functions only read the manifest.
 */
#include "evidence/package/EvidenceManifest.h"

#include <algorithm>
#include <set>

namespace qv {

void ManifestRange::noteChanged(const ManifestSpan& span) {
  if (!changed.empty()) {
    ManifestSpan& last = changed.back();
    const bool follows = last.sourceEnd == span.sourceStart &&
                         last.artifactOffset + last.artifactLength == span.artifactOffset;
    // Source [100, 110) stored at 100 with length 4, then [110, 120) at 104 with length 12, become
    // [100, 120) with length 16. At the limit the last span also swallows the unchanged bytes in
    // between, so bytes outside the spans are still the source's. Spans must come in ascending
    // order.
    if (follows || changed.size() >= kMaxChangedSpans) {
      last.sourceEnd = span.sourceEnd;
      last.artifactLength = span.artifactOffset + span.artifactLength - last.artifactOffset;
      return;
    }
  }
  changed.push_back(span);
}

void addRedactionTallies(EvidenceManifest& manifest, const std::vector<RedactionTally>& tallies) {
  auto& rules = manifest.redaction.rules;
  for (const auto& tally : tallies) {
    auto it = std::find_if(rules.begin(), rules.end(), [&](const RedactionTally& r) {
      return r.id == tally.id && r.version == tally.version;
    });
    if (it == rules.end()) {
      rules.push_back(tally);
    } else {
      it->replacements += tally.replacements;
      it->linesWithheld += tally.linesWithheld;
    }
  }
  // Totals are rebuilt from the rules, so they match the list after every call.
  manifest.redaction.replacements = 0;
  manifest.redaction.linesWithheld = 0;
  for (const auto& rule : rules) {
    manifest.redaction.replacements += rule.replacements;
    manifest.redaction.linesWithheld += rule.linesWithheld;
  }
}

bool allSourcesComplete(const EvidenceManifest& manifest) {
  // Also true when there are no sources.
  return std::all_of(manifest.sources.begin(), manifest.sources.end(),
                     [](const ManifestSource& s) { return s.state == u"complete"; });
}

bool allHitsCaptured(const EvidenceManifest& manifest) {
  return std::all_of(manifest.hits.begin(), manifest.hits.end(),
                     [](const ManifestHit& h) { return h.captured; });
}

const ManifestArtifact* findScopeArtifact(const EvidenceManifest& manifest) {
  for (const auto& artifact : manifest.artifacts) {
    // The pointer refers into manifest.artifacts and is lost when that vector changes.
    if (artifact.path == manifest.scope.artifact && artifact.role == u"scope") return &artifact;
  }
  return nullptr;
}

std::size_t artifactSourceCount(const EvidenceManifest& manifest) {
  std::set<std::uint32_t> sources;
  for (const auto& artifact : manifest.artifacts) {
    // Zero means no source: values 1, 1, 2 and 0 count as two.
    if (artifact.source != 0) sources.insert(artifact.source);
  }
  return sources.size();
}

}  // namespace qv
