/*
 * Presents a session's scope as one run of indexes: the listed sources first, then the ledger's
 * own entries. The constructor takes the ledger's totals once, and read() sends each index to
 * targetEntry or extraEntry, which look up its details only then. Outcomes come either from the
 * hits or from the ledger's targets, depending on the kind of scope. Storage and ledger may each
 * be null, which leaves the fields they would supply at their defaults.
 */
#include "search/inventory/ScopeReader.h"

#include <algorithm>
#include <utility>

#include "search/ledger/ScopeLedger.h"
#include "search/ledger/StorageKind.h"
#include "search/scan/Storage.h"

namespace qv {

namespace {

// Fills in what the source is; its matches and outcome are left to targetEntry.
void fillScopeEntryFromRecord(ScopeEntry& entry, const SourceRecord& record) {
  entry.name = record.displayName;
  entry.path = record.path;
  entry.formatId = record.formatId;
  entry.fileId = record.identity;
  entry.searchedBytes = record.size;
  entry.scopes = record.sourcesMask;
  // Tested first, so a record with an event is listed as an event log even if it is also an
  // archive member.
  if (record.event) {
    entry.kind = ScopeEntryKind::eventLog;
  } else if (record.isArchiveMember()) {
    entry.kind = isCompressedStreamKind(record.archiveKind) ? ScopeEntryKind::compressed
                                                            : ScopeEntryKind::archiveEntry;
    // Replaces the path set above: a member is located by its archive's path plus its name inside
    // it.
    entry.path = record.archivePath;
    entry.entry = record.entryName;
    entry.storage = std::u16string(storageKindName(storageKindOfArchive(record.archiveKind)));
    entry.archiveFormat = std::u16string(archiveFormatName(record.archiveKind));
  } else {
    entry.kind = ScopeEntryKind::file;
    entry.storage = std::u16string(storageKindName(StorageKind::plainFile));
  }
}

// The recorded outcome counts only once the target is finished; before that, having started
// separates incomplete from notRead.
ScopeOutcome scopeTargetOutcome(const ScopeTarget& target) {
  if (target.finished) return target.outcome;
  return target.started ? ScopeOutcome::incomplete : ScopeOutcome::notRead;
}

}  // namespace

ScopeReader::ScopeReader(std::shared_ptr<const Storage> storage, std::shared_ptr<const ScopeLedger> ledger,
                         std::vector<std::int32_t> listedTargets,
                         std::unordered_map<std::int32_t, std::uint64_t> hitCounts, bool countsExact,
                         bool completed, std::u16string statusText)
    : storage_(std::move(storage)),
      ledger_(std::move(ledger)),
      listed_(std::move(listedTargets)),
      hitCounts_(std::move(hitCounts)),
      countsExact_(countsExact),
      completed_(completed),
      statusText_(std::move(statusText)) {
  // Without a ledger these keep their defaults: no extra entries, nothing dropped, and listed
  // sources reported as notRead.
  if (ledger_) {
    toldByHits_ = ledger_->scopeKind() != ScopeKind::plain;
    extraEntries_ = ledger_->entryCount();
    dropped_ = ledger_->dropped();
  }
}

std::uint64_t ScopeReader::size() const {
  return listed_.size() + extraEntries_;
}

std::u16string_view ScopeReader::coverage() const {
  return toldByHits_ ? u"results" : u"complete";
}

std::vector<InventoryEntry> ScopeReader::read(std::uint64_t first, std::uint64_t count) const {
  std::vector<InventoryEntry> page;
  const std::uint64_t total = size();
  // This return also keeps `total - first` below from wrapping around.
  if (first >= total) return page;
  // Limits the count before adding, so a huge count cannot overflow. With 10 entries, first 8 and
  // count 5, last is 8 + 2 = 10.
  const std::uint64_t last = first + std::min(count, total - first);
  page.reserve(static_cast<std::size_t>(last - first));
  for (std::uint64_t a = first; a < last; ++a) {
    // With 3 listed sources and 2 ledger entries, index 4 becomes extraEntry(1).
    page.push_back(a < listed_.size() ? targetEntry(listed_[static_cast<std::size_t>(a)])
                                      : extraEntry(a - listed_.size()));
  }
  return page;
}

InventoryEntry ScopeReader::targetEntry(std::int32_t source) const {
  InventoryEntry result;
  result.source = source;
  ScopeEntry& entry = result.entry;
  entry.matchesExact = true;
  // A source without a record still gets its row, with its number and outcome but no name or path.
  if (storage_) {
    if (const std::optional<SourceRecord> record = storage_->source(source))
      fillScopeEntryFromRecord(entry, *record);
  }
  // Here the ledger's targets are not asked. A source with no hits counts 0 matches, and all
  // sources share the outcome of the session as a whole.
  if (toldByHits_) {
    const auto hits = hitCounts_.find(source);
    entry.matches = hits != hitCounts_.end() ? hits->second : 0;
    entry.matchesExact = countsExact_;
    entry.outcome = completed_ ? ScopeOutcome::searched : ScopeOutcome::incomplete;
    if (!completed_) entry.reason = statusText_;
    return result;
  }
  // A source the ledger does not know, or a missing ledger, ends as notRead.
  const std::optional<ScopeTarget> target = ledger_ ? ledger_->target(source) : std::nullopt;
  if (!target) {
    entry.outcome = ScopeOutcome::notRead;
    return result;
  }
  entry.outcome = scopeTargetOutcome(*target);
  entry.matches = target->matches;
  entry.reason = target->reason;
  entry.series = target->series;
  entry.rotationKey = target->rotationKey;
  entry.generation = target->generation;
  entry.current = target->current;
  return result;
}

InventoryEntry ScopeReader::extraEntry(std::uint64_t index) const {
  InventoryEntry result;
  if (ledger_) {
    // An index the ledger has no entry for yields a default entry, so the page keeps the length
    // read() worked out.
    if (std::optional<ScopeEntry> entry = ledger_->entry(static_cast<std::size_t>(index)))
      result.entry = std::move(*entry);
  }
  return result;
}

std::shared_ptr<ScopeReader> makeScopeReader(std::shared_ptr<const Storage> storage,
                                             std::shared_ptr<const ScopeLedger> ledger,
                                             std::vector<std::int32_t> listedTargets,
                                             std::unordered_map<std::int32_t, std::uint64_t> hitCounts,
                                             bool countsExact, bool completed, std::u16string statusText) {
  // Moves its arguments on, so the target list and the hit map are not copied again here.
  return std::make_shared<ScopeReader>(std::move(storage), std::move(ledger), std::move(listedTargets),
                                       std::move(hitCounts), countsExact, completed, std::move(statusText));
}

}  // namespace qv
