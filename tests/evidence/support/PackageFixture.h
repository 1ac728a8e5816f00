/*
 * Builds whole packages in memory out of parts that agree with each other. packageManifest() and
 * packageMembers() describe the same source and scope, listArtifacts() ties them together by size
 * and hash, and packageBytes() adds the README and the manifest and zips it all. A test makes a
 * faulty package by changing one part and leaving the others. The scope counts, the inventory
 * lines and the source's numbers depend on each other, so a change to the defaults must be made in
 * all of them.
 */
#pragma once
// Small evidence packages made by the tests: members, a manifest that lists them with their SHA-256,
// and the archive's bytes.

#include <string>
#include <vector>

#include "core/export/ExportSink.h"
#include "core/ids/Sha256.h"
#include "core/text/utf/Utf.h"
#include "evidence/package/EvidenceManifestText.h"
#include "evidence/package/EvidenceReadme.h"
#include "evidence/package/ScopeInventory.h"
#include "evidence/zip/ZipWriter.h"

namespace qv::test {

// A `source` of 0 marks a member that belongs to no source, such as the scope inventory or the
// README.
struct PackageMember {
  std::string path;
  std::u16string role;
  std::uint32_t source = 0;
  std::string bytes;
};

inline constexpr std::int64_t kPackageCreated = 133'537'545'021'234'567;  // 2024-03-01T08:15:02.1234567Z

// `n` is the line's number counted from 1, and an `evidenceSource` of 0 means that no evidence was
// taken from that file. The text has no line feed; callers add it.
inline std::string inventoryLine(std::uint64_t n, ScopeOutcome outcome, std::uint32_t evidenceSource,
                                 std::uint64_t matches) {
  ScopeInventoryLine line;
  line.n = n;
  line.outcome = outcome;
  line.name = u"app.log";
  line.matches = matches;
  line.searchedBytes = 1000;
  line.evidenceSource = evidenceSource;
  return writeScopeInventoryLine(line);
}

// One file source with two hits, its records and a scope inventory of two files, the first holding
// the evidence.
inline EvidenceManifest packageManifest() {
  EvidenceManifest m;
  m.packageId = u"ev-0000000000001000";
  m.created = kPackageCreated;
  m.createdBy = {u"tester", u"Save as Evidence", u""};
  m.product.version = u"0.1.0";
  m.reason = u"checking";
  m.completeness = {true, true, {}};
  ManifestSource source;
  source.index = 1;
  source.scopeEntry = 1;
  source.name = u"app.log";
  source.role = u"hits";
  source.state = u"complete";
  source.records = 2;
  source.ranges.push_back({0, 40, 0, 40, 2, 2, 1, {}, {}, {}});
  m.sources.push_back(source);
  ManifestHit hit;
  hit.source = 1;
  // Two copies of one hit, told apart by the result index set on the second.
  m.hits = {hit, hit};
  m.hits[1].resultIndex = 1;
  m.scope.present = true;
  m.scope.inventory = u"complete";
  auto& c = m.scope.counts;
  // These must equal what the two lines in packageMembers() add up to: two files searched, one of
  // them with two matches and holding evidence.
  c.entries = 2, c.searched = 2, c.withMatches = 1, c.evidenceSources = 1, c.file = 2, c.matches = 2;
  return m;
}

// Tests reach these by position: 0 is the original text, 1 the records, 2 the inventory. The
// second record starts at 15 because "line one ERROR" and its line feed take 15 bytes.
inline std::vector<PackageMember> packageMembers() {
  return {{"sources/source-001/original.txt", u"original", 1, "line one ERROR\nline two ERROR again\n\n\n\n"},
          {"sources/source-001/records.jsonl", u"records", 1,
           "{\"k\":\"rec\",\"start\":0}\n{\"k\":\"rec\",\"start\":15}\n"},
          {"scope/sources.jsonl", u"scope", 0,
           inventoryLine(1, ScopeOutcome::searched, 1, 2) + "\n" +
               inventoryLine(2, ScopeOutcome::searched, 0, 0) + "\n"}};
}

inline void listArtifacts(EvidenceManifest& m, const std::vector<PackageMember>& members) {
  // Starting from an empty list lets this be called again on the same manifest, as packageBytes()
  // does.
  m.artifacts.clear();
  for (const auto& member : members) {
    ManifestArtifact a;
    a.path = member.path;
    a.role = member.role;
    a.source = member.source;
    a.bytes = member.bytes.size();
    a.sha256 = sha256Hex({reinterpret_cast<const std::uint8_t*>(member.bytes.data()), member.bytes.size()});
    m.artifacts.push_back(std::move(a));
  }
}

// `listed` and README.txt are what the manifest lists; the archive holds `written` (by default the
// listed members), README.txt (unless told not to) and `manifestText` (by default the manifest's own
// text), in that order.
inline std::vector<std::uint8_t> packageBytes(std::vector<PackageMember> listed, EvidenceManifest m,
                                              const std::vector<PackageMember>* written = nullptr,
                                              const std::u16string* manifestText = nullptr,
                                              bool writeReadme = true) {
  // The README is written from a manifest that lists the members alone, as its text cannot hold
  // its own hash. The second call then lists it too. Both calls replace whatever artifacts the
  // caller had set in `m`.
  listArtifacts(m, listed);
  const PackageMember readme{"README.txt", u"readme", 0, "\xEF\xBB\xBF" + toUtf8(writeEvidenceReadme(m))};
  listed.push_back(readme);
  listArtifacts(m, listed);
  std::vector<PackageMember> members =
      written != nullptr ? *written : std::vector<PackageMember>(listed.begin(), listed.end() - 1);
  if (writeReadme) members.push_back(readme);
  MemorySink sink;
  ZipWriter writer(sink, kPackageCreated);
  for (const auto& member : members) {
    const auto bytes =
        std::span(reinterpret_cast<const std::uint8_t*>(member.bytes.data()), member.bytes.size());
    // The README goes in by a single call and the others piece by piece, so a package uses both
    // ways of adding an entry.
    if (member.role == u"readme") {
      (void)writer.addEntry(member.path, bytes);
    } else {
      (void)writer.beginEntry(member.path);
      (void)writer.write(bytes);
      (void)writer.endEntry();
    }
  }
  const std::string manifest = toUtf8(manifestText != nullptr ? *manifestText : writeEvidenceManifest(m));
  (void)writer.addEntry("manifest.json",
                        std::span(reinterpret_cast<const std::uint8_t*>(manifest.data()), manifest.size()));
  (void)writer.finish();
  return {sink.bytes().begin(), sink.bytes().end()};
}

}  // namespace qv::test
