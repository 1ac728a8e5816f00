#include "app/views/state/CurrentRecordCache.h"

#include <algorithm>

#include "app/views/state/TabView.h"
#include "documents/session/DocumentSession.h"

namespace qv::app {

namespace {

// A record that ends this far before the data end it was read at cannot grow any more.
constexpr std::uint64_t kRecordSettledBytes = 2;

CurrentRecordCache placeOf(DocumentSession* session, const TabView* view, const RowLayoutCache* shown) {
  CurrentRecordCache state;
  if (session == nullptr || view == nullptr || !session->isOpen() || view->documentId != session->id())
    return state;
  state.documentId = session->id();
  state.viewId = view->viewId;
  state.generation = session->generation();
  state.formatIdentity = session->format().get();
  state.valid = true;
  state.caret = view->caret;
  state.selectionStart = std::min(view->caret, view->anchor);
  state.selectionEnd = std::max(view->caret, view->anchor);
  state.hasSelection = view->caret != view->anchor;
  if (auto place = session->caretPosition(view->caret, shown)) {
    state.lineNumber = place->lineNumber;
    state.lineNumberKnown = place->lineNumberKnown;
    state.column = place->column;
    state.columnExact = place->exact;
  } else if (const auto line = session->lineNumberAt(view->caret)) {
    state.lineNumber = *line;
    state.lineNumberKnown = true;
  }
  return state;
}

bool samePlace(const CurrentRecordCache& a, const CurrentRecordCache& b) {
  return a.valid == b.valid && a.documentId == b.documentId && a.viewId == b.viewId &&
         a.generation == b.generation && a.formatIdentity == b.formatIdentity && a.caret == b.caret &&
         a.selectionStart == b.selectionStart && a.selectionEnd == b.selectionEnd &&
         a.hasSelection == b.hasSelection && a.lineNumberKnown == b.lineNumberKnown &&
         (!a.lineNumberKnown || a.lineNumber == b.lineNumber) && a.columnExact == b.columnExact &&
         a.column == b.column;
}

// Whether the record read for an earlier caret still stands for the caret of `state`.
// A record read before an entry's decoder ended (its line number not known yet, a last record that
// might grow) is read again once the data is final, though its end did not move.
bool recordHolds(const CurrentRecord& record, const CurrentRecordCache& state, std::uint64_t dataEnd,
                 bool dataFinal) {
  if (!state.valid || record.documentId != state.documentId || record.viewId != state.viewId ||
      record.generation != state.generation || record.formatIdentity != state.formatIdentity ||
      record.dataFinal != dataFinal)
    return false;
  // A record read before the caret's line number was known is read again once it is.
  if (!record.lineNumberKnown && state.lineNumberKnown) return false;
  const bool dataEndStill = record.dataEnd == dataEnd;
  // A read that only waited for its block is asked again; it would otherwise stand until the caret
  // or the data moved, which an entry decoded to its end never does.
  if (!record.ok) return !record.readAgain && state.caret == record.record.start && dataEndStill;
  if (state.caret < record.record.start || state.caret > record.record.end) return false;
  return record.record.end + kRecordSettledBytes < record.dataEnd || dataEndStill;
}

}  // namespace

CurrentRecordCache::Refreshed CurrentRecordCache::refresh(DocumentSession* session, const TabView* view,
                                                          const RowLayoutCache* shown) {
  CurrentRecordCache next = placeOf(session, view, shown);
  Refreshed refreshed;
  if (!samePlace(*this, next)) {
    next.record = std::move(record);
    next.version = version;
    *this = std::move(next);
    refreshed.changed = true;
  }
  if (record &&
      !recordHolds(*record, *this, valid ? session->scanner().dataEnd() : 0, valid && session->dataFinal())) {
    record.reset();
    refreshed.recordDropped = true;
  }
  if (refreshed.changed || refreshed.recordDropped) ++version;
  return refreshed;
}

}  // namespace qv::app
