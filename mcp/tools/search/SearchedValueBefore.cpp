#include "mcp/tools/search/SearchedValueBefore.h"

#include <algorithm>

#include "mcp/tools/blocks/RecordReading.h"
#include "search/reread/SearchedRecordRead.h"

namespace qv::mcp::detail {

namespace {

// How far past the hit's line a compressed log is decoded: the record before and the hit's own start.
constexpr std::uint64_t kDecodePastLine = 65'536;

}  // namespace

bool noteSearchedValueLeftBefore(const std::shared_ptr<const FileAccessFilter>& filter,
                                 const qv::SourceRecord& source, const ProbeOptions& probe,
                                 const ResultEntry& hit, ValueBeforeBudget& budget) {
  if (hit.recordStart == 0) return true;
  const std::uint64_t decodeCost = source.isArchiveMember() ? hit.lineStart + kDecodePastLine : 0;
  if (decodeCost > budget.decodeBytesLeft) return false;
  budget.decodeBytesLeft -= decodeCost;

  SearchedRecordRead read(source, nullptr);
  read.probeOptions = probe;
  read.accessFilter = filter;
  read.recordStart = hit.recordStart;
  read.lineStart = hit.lineStart;
  read.recordsBefore = 1;
  read.textLimit = kToolRecordTextUnits;
  // Read here, in short steps; a file another program holds locked now is not waited for.
  while (readSearchedRecord(read)) {
    if (read.retryAfterMs != 0) return false;
    if (read.reopened)
      read.reopened->decodeLimit = std::min(read.reopened->decodeLimit, hit.lineStart + kDecodePastLine);
  }
  if (!read.outcome) return false;
  const RecordSlice& slice = *read.outcome;
  // No record found before one that does not open the file: what ended before it is not known.
  if (slice.targetIndex == 0 || slice.targetIndex > slice.records.size()) return false;
  const SliceRecord& before = slice.records[slice.targetIndex - 1];
  if (before.recordEnd > hit.recordStart) return false;
  noteValueLeftBefore(before.text, hit.text);
  return true;
}

}  // namespace qv::mcp::detail
