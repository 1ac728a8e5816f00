#pragma once
// manifest.json of an evidence package in memory: what the package holds and the SHA-256 of every other
// member. Fields mirror the JSON members in the order they are written.

#include <cstdint>
#include <string>
#include <vector>

#include "core/time/TimeValue.h"

namespace qv {

inline constexpr std::u16string_view kEvidenceManifestKind = u"varnek.evidencePackage";
inline constexpr std::uint32_t kNewestManifestSchema = 3;

enum class ManifestSourceKind : std::uint8_t { file = 0, eventLog = 1, metrics = 2 };

// Bytes of a range that redaction changed: [sourceStart, sourceEnd) of the source is stored as
// [artifactOffset, artifactOffset + artifactLength) of the member.
struct ManifestSpan {
  std::uint64_t sourceStart = 0;
  std::uint64_t sourceEnd = 0;
  std::uint64_t artifactOffset = 0;
  std::uint64_t artifactLength = 0;
};

// At most this many changed spans a range names; past them its last span grows to take the later changes.
inline constexpr std::size_t kMaxChangedSpans = 256;

struct ManifestRange {
  std::uint64_t sourceStart = 0;
  std::uint64_t sourceEnd = 0;
  std::uint64_t artifactOffset = 0;
  std::uint64_t artifactLength = 0;
  std::uint32_t records = 0;
  std::uint32_t lines = 0;
  std::uint64_t firstLine = 0;
  RecordTime firstTime;
  RecordTime lastTime;
  // Where a range stored as the source's own bytes holds bytes redaction changed: every byte outside
  // these spans is the source's.
  std::vector<ManifestSpan> changed;

  // Notes a changed span, joined to the last when it follows it.
  void noteChanged(const ManifestSpan& span);
};

struct ManifestMetric {
  std::u16string definition;  // the metric definition as JSON text
  std::u16string label;
  std::u16string problem;
};

struct ManifestSource {
  std::uint32_t index = 0;
  std::uint64_t scopeEntry = 0;
  ManifestSourceKind kind = ManifestSourceKind::file;
  std::u16string role;
  std::u16string name;
  std::u16string path;
  std::u16string fileId;  // the id text form, or empty when the identity is all zero
  std::uint32_t generation = 0;
  std::u16string formatId, encoding, sourceId, series, storage, archiveFormat, entry;
  std::uint64_t lengthAtCapture = 0;
  std::u16string storedEncoding;
  bool exactSourceBytes = false;
  std::u16string state;
  std::uint64_t records = 0, events = 0, samples = 0;
  std::int64_t from = 0, to = 0;  // UTC ticks, 0 when not set
  std::vector<std::u16string> notes;
  std::u16string metricSet;
  std::vector<ManifestMetric> metrics;
  std::vector<ManifestRange> ranges;
};

struct ManifestHit {
  std::uint32_t source = 0;
  std::uint64_t resultIndex = 0;
  bool event = false;  // kind "event", else "record"
  std::uint64_t recordId = 0;
  std::uint64_t recordStart = 0, lineStart = 0;
  std::uint64_t matchBegin = 0, matchEnd = 0;
  std::uint32_t range = 0;
  std::uint64_t line = 0;
  RecordTime time;
  bool captured = true;
};

struct ManifestArtifact {
  std::string path;  // UTF-8, a safe ZIP entry name
  std::u16string role;
  std::uint32_t source = 0;
  std::uint64_t bytes = 0;
  std::u16string sha256;
  std::u16string storedEncoding, sourceEncoding;
  bool redacted = false;
  std::uint64_t replacements = 0;
  bool exactSourceBytes = false;
  std::u16string originalSha256;
};

struct RedactionTally {
  std::u16string id;
  std::u16string name;
  std::uint32_t version = 0;
  bool builtin = false;
  std::uint64_t replacements = 0;
  std::uint64_t linesWithheld = 0;
};

struct ScopeCounts {
  std::uint64_t entries = 0, searched = 0, incomplete = 0, failed = 0, skipped = 0, excluded = 0, notRead = 0,
                withMatches = 0, evidenceSources = 0;
  std::uint64_t file = 0, compressed = 0, archiveEntry = 0, archive = 0, folder = 0, eventLog = 0;
  std::uint64_t matches = 0;
  bool matchesExact = true;
  friend bool operator==(const ScopeCounts&, const ScopeCounts&) = default;
};

struct EvidenceManifest {
  std::uint32_t schemaVersion = 2;
  std::u16string packageId;
  std::int64_t created = 0;  // UTC ticks
  struct {
    std::u16string requestedBy, via, client;
  } createdBy;
  struct {
    std::u16string nodeId, instanceId;
  } origin;
  struct {
    std::u16string version, commit;
  } product;
  std::u16string note;
  std::u16string reason;
  struct {
    std::uint64_t searchId = 0;
    std::u16string query;
    std::u16string definition;  // JSON text, empty when none
  } search;
  struct {
    std::uint32_t recordsBefore = 0, recordsAfter = 0;
    std::int64_t timeBeforeMs = 0, timeAfterMs = 0;
    bool parsedRecords = false;
  } context;
  struct {
    std::int64_t from = 0, to = 0;
    std::u16string note;
  } timeRange;
  std::vector<ManifestSource> sources;
  std::vector<ManifestHit> hits;
  std::vector<ManifestArtifact> artifacts;
  struct {
    bool applied = false;
    std::u16string profile;
    std::vector<RedactionTally> rules;
    std::uint64_t replacements = 0, linesWithheld = 0;
  } redaction;
  std::u16string linkedIncident;
  bool shareable = false;
  struct {
    std::u16string packageId, archiveSha256;
  } derivedFrom;
  std::vector<std::u16string> limitations;
  struct {
    bool established = false;
    bool complete = false;
    std::vector<std::u16string> reasons;
  } completeness;
  struct {
    bool present = false;
    std::string artifact = "scope/sources.jsonl";
    ScopeCounts counts;
    std::u16string inventory;  // "complete", "results" or "cut"
    std::u16string searchState, message;
    std::uint64_t matches = 0, stored = 0;
    bool truncated = false;
  } scope;
  struct {
    bool present = false;
    std::u16string id, origin, accessPolicy;
    bool activityEmbedded = false;
  } investigation;
};

// Adds a member's tallies: each joins the entry of the same id and version, or is appended; the
// package totals follow.
void addRedactionTallies(EvidenceManifest& manifest, const std::vector<RedactionTally>& tallies);

bool allSourcesComplete(const EvidenceManifest& manifest);
bool allHitsCaptured(const EvidenceManifest& manifest);
// The scope inventory's artifact (its path and the role "scope"), or null.
const ManifestArtifact* findScopeArtifact(const EvidenceManifest& manifest);
// Distinct non-zero `source` values among the artifacts.
std::size_t artifactSourceCount(const EvidenceManifest& manifest);

}  // namespace qv
