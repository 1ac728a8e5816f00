/*
 * Copies a search's inventory page by page into package lines, up to kMaxInventoryLines. Each
 * line's number comes from its place in the output, and the source map is filled in the same pass,
 * so the two agree.
 */
#include "evidence/request/CaptureScopeOfSearch.h"

#include <algorithm>

#include "incidents/model/OccurrenceJson.h"
#include "search/inventory/SearchScopeReader.h"

namespace qv {

namespace {

constexpr std::uint64_t kInventoryPage = 4'096;

}  // namespace

EvidenceScope evidenceScopeOf(const SearchScopeReader& reader) {
  EvidenceScope scope;
  const std::uint64_t size = reader.size();
  const std::uint64_t kept = std::min<std::uint64_t>(size, kMaxInventoryLines);
  // Past the limit, "cut" replaces the reader's own coverage word.
  scope.inventory = size > kMaxInventoryLines ? u"cut" : std::u16string(reader.coverage());
  // With 10,000 lines kept, reads start at 0, 4,096 and 8,192, and the last asks for 1,808.
  for (std::uint64_t first = 0; first < kept; first += kInventoryPage) {
    for (const InventoryEntry& read : reader.read(first, std::min(kInventoryPage, kept - first))) {
      const ScopeEntry& entry = read.entry;
      ScopeInventoryLine line;
      line.n = scope.lines.size() + 1;
      line.kind = entry.kind;
      line.outcome = entry.outcome;
      line.name = entry.name;
      line.path = entry.path;
      line.entry = entry.entry;
      line.storage = entry.storage;
      line.archiveFormat = entry.archiveFormat;
      line.formatId = entry.formatId;
      line.fileId = fileIdentityText(entry.fileId);
      line.searchedBytes = entry.searchedBytes;
      line.matches = entry.matches;
      line.matchesExact = entry.matchesExact;
      line.scopes = entry.scopes;
      line.reason = entry.reason;
      line.series = entry.series;
      line.rotationKey = entry.rotationKey;
      line.generation = entry.generation;
      line.current = entry.current;
      // A negative source gets no map entry; emplace keeps the first line if a source index
      // repeats.
      if (read.source >= 0) scope.lineOfSource.emplace(read.source, line.n);
      scope.lines.push_back(std::move(line));
    }
  }
  return scope;
}

}  // namespace qv
