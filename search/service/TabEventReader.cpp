/*
 * Binds source records to open event tabs once, by document and generation, and later looks up
 * single events in the bound rows by record number. Both steps check the generation, since a tab
 * can be reloaded between them.
 */
#include "search/service/TabEventReader.h"

#include <mutex>
#include <shared_mutex>

#include "search/eventscan/EventTexts.h"

namespace qv {

TabEventReader::TabEventReader(const std::vector<SourceRecord>& sources,
                               const std::vector<SearchEventTab>& openTabs)
    : bound_(sources.size()) {
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const SourceRecord& record = sources[i];
    // Skipped records keep an empty entry, so bound_ stays indexed by source and readEvent returns
    // false for them.
    if (!record.event || record.documentId == 0) continue;
    for (const SearchEventTab& tab : openTabs) {
      if (tab.documentId != record.documentId || tab.generation != record.contentGeneration) continue;
      bound_[i] = {tab.rows, tab.generation};
      break;
    }
  }
}

bool TabEventReader::readEvent(std::int32_t source, std::uint64_t recordId, std::u16string& message,
                               ParsedRecord* record) {
  if (source < 0 || static_cast<std::size_t>(source) >= bound_.size()) return false;
  const Bound& bound = bound_[static_cast<std::size_t>(source)];
  if (!bound.rows) return false;
  const EventRowsShared& rows = *bound.rows;
  std::shared_lock lock(rows.lock);
  // A closed or reloaded tab no longer holds the events that were searched.
  if (rows.closing.load() || rows.generation.load() != bound.generation) return false;
  const auto index = findEventRow(rows, recordId);
  if (!index) return false;
  const EventRow& row = rows.row(*index);
  // A message still pending comes back empty, yet the call succeeds and the record is filled.
  message = row.messagePending() ? std::u16string() : row.message;
  if (record != nullptr) buildEventRecord(*record, row, rows.providers.name(row.providerIndex));
  return true;
}

}  // namespace qv
