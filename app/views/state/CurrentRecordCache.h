#pragma once
// What the window last knew of the active view's caret: where it is, the selection, its line and column,
// and the record under it. Comparing the state before and after a change tells whether the status strip
// must be shown anew, and whether the record under the caret must be read again: moving the caret inside
// one record keeps the record that was read.

#include <cstdint>
#include <memory>

#include "documents/current/CurrentRecord.h"

namespace qv {
class DocumentSession;
class RowLayoutCache;
struct FormatContext;
struct TabView;
}  // namespace qv

namespace qv::app {

struct CurrentRecordCache {
  std::uint32_t documentId = 0;
  std::uint32_t viewId = 0;
  std::uint64_t generation = 0;
  const FormatContext* formatIdentity = nullptr;  // compared, never dereferenced
  bool valid = false;
  std::uint64_t caret = 0;
  std::uint64_t selectionStart = 0;
  std::uint64_t selectionEnd = 0;
  bool hasSelection = false;
  std::uint64_t lineNumber = 0;
  bool lineNumberKnown = false;
  std::uint64_t column = 0;  // 1-based; 0 when not known
  bool columnExact = false;
  std::shared_ptr<const CurrentRecord> record;  // the cached record under the caret, or none
  std::uint64_t version = 0;                    // raised on every change

  struct Refreshed {
    bool changed = false;        // the caret, the selection, the line or the column differ
    bool recordDropped = false;  // the cached record no longer stands for the caret
  };
  // Takes the caret of `view` over `session`; without either, or when the view shows another document,
  // the state becomes empty. `shown`: the layouts the view's window made of the session's long lines.
  Refreshed refresh(DocumentSession* session, const TabView* view, const RowLayoutCache* shown = nullptr);
};

}  // namespace qv::app
