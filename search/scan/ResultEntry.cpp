/*
 * Turns a stored hit into a result that stands alone; the overload with texts fills in the plain
 * copy from the two pools.
 */
#include "search/scan/ResultEntry.h"

#include "search/scan/Storage.h"

namespace qv {

ResultEntry ResultEntry::of(const scan::Stored& hit, std::uint64_t index, const Storage& storage) {
  ResultEntry entry = of(hit, index);
  entry.text = storage.text(hit.textId);
  entry.extraText = storage.extraText(hit.extraTextId);
  return entry;
}

// Both overloads take their fields from here: a field added to the hit and the entry but not
// copied here would come out as its default.
ResultEntry ResultEntry::of(const scan::Stored& hit, std::uint64_t index) {
  ResultEntry entry;
  entry.index = index;
  entry.source = hit.source;
  entry.begin = hit.begin;
  entry.end = hit.end;
  entry.lineStart = hit.lineStart;
  entry.line = hit.line;
  entry.recordStart = hit.recordStart;
  entry.exact = hit.exact;
  entry.eventId = hit.eventId;
  entry.eventSeq = hit.eventSeq;
  entry.eventField = hit.eventField;
  entry.eventMatchBegin = hit.eventMatchBegin;
  entry.eventMatchEnd = hit.eventMatchEnd;
  entry.time = hit.time;
  entry.group = hit.group;
  entry.step = hit.step;
  return entry;
}

}  // namespace qv
