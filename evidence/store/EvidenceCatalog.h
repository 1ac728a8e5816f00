#pragma once
// The evidence library's journal lines: one per package ("pkg"), deletions ("del") and the captures that
// ended without a package ("fail"); and the catalogue entry a package's manifest gives.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "evidence/package/EvidenceManifest.h"

namespace qv {

struct EvidenceEntry {
  std::u16string id;
  std::int64_t created = 0;
  std::u16string note;
  std::u16string incident;
  std::vector<std::u16string> sources;  // the names of the first 16
  std::uint64_t nSources = 0, nEvidence = 0;
  std::uint64_t scope = 0, scopeFailed = 0, scopeExcluded = 0, scopeMatched = 0;
  std::u16string complete;  // "complete", "partial", or empty
  std::int64_t from = 0, to = 0;
  std::uint64_t bytes = 0, content = 0;
  bool redacted = true;
  std::uint64_t replacements = 0;
  std::u16string sha256;
  std::u16string by, via, reason;
  std::uint64_t search = 0;
  std::uint32_t hits = 0, artifacts = 0;
  bool shareable = false;
  std::u16string derived;
  std::u16string delReq;
  std::int64_t delReqAt = 0;
  bool archiveMissing = false;  // not stored

  friend bool operator==(const EvidenceEntry&, const EvidenceEntry&) = default;
};

struct EvidenceFailureRecord {
  std::u16string id;
  std::uint64_t job = 0, search = 0;
  std::int64_t started = 0, ended = 0;
  std::u16string state = u"failed";
  std::u16string code;
  std::u16string reason;
  std::uint64_t hits = 0;
  std::u16string by;
};

// A parsed catalogue line: an entry, or the id of a deleted package.
struct CatalogLine {
  bool deletion = false;
  EvidenceEntry entry;
};

inline constexpr std::size_t kMaxFailureReasonChars = 1000;

EvidenceEntry evidenceEntryFromManifest(const EvidenceManifest& manifest, std::uint64_t archiveBytes,
                                        std::u16string_view archiveSha256);
std::string writeCatalogLine(const EvidenceEntry& entry);
std::string writeDeletionLine(std::u16string_view id);
// Nothing for a line that is not a valid package or deletion line.
std::optional<CatalogLine> parseCatalogLine(std::string_view utf8);
std::string writeFailureLine(const EvidenceFailureRecord& record);
std::optional<EvidenceFailureRecord> parseFailureLine(std::string_view utf8);

}  // namespace qv
