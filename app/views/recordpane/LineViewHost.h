#pragma once
// What the Record pane asks of the window that hosts it: the active document and view, the caret's
// position, the record under the caret, and the export of a table. The main frame answers them.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/views/recordpane/FieldExport.h"
#include "app/views/services/FieldAction.h"
#include "app/views/state/TabView.h"
#include "core/base/Result.h"
#include "documents/caretline/WholeLine.h"
#include "formats/profile/FormatContext.h"

namespace qv::app {

// The active document and its active view, as the pane reads them.
struct RecordPaneTarget {
  std::uint32_t documentId = 0;
  std::uint64_t generation = 0;  // the document's data generation
  std::uint64_t dataEnd = 0;
  std::uint32_t tabWidth = 4;
  std::shared_ptr<const FormatContext> format;
  std::u16string formatDisplayName;
  // The whole physical line at the caret (the session's readWholeLine).
  std::function<Status(std::uint64_t caret, const WholeLineLimits& limits, WholeLine& result,
                       const WholeLineHint* hint)>
      readWholeLine;
  const TabView* view = nullptr;  // caret, selection, search match and marked field

  bool present() const { return documentId != 0 && view != nullptr; }
};

// The caret position the status strip shows.
struct CurrentPosition {
  std::uint32_t viewId = 0;
  std::uint64_t line = 0;
  bool lineKnown = false;
  std::uint64_t column = 0;
  bool columnKnown = false;
  bool known = false;
};

// The selected event of an event-log view.
struct EventRecordDetails {
  std::uint32_t logId = 0;
  std::uint32_t channelId = 0;
  std::uint64_t recordId = 0;
  std::shared_ptr<const CurrentRecord> record;  // empty when no event is selected
  std::shared_ptr<const RecordSummary> summary;
  std::u16string title;
  std::u16string status;
  std::u16string message;  // shown when there is no record
};

// A table handed to the export: it asks for the format and the file and writes the rows.
struct TableExportRequest {
  std::u16string name;  // names the rows in the messages ("fields")
  std::u16string title;
  std::uint64_t rowCount = 0;
  std::uint64_t selectedCount = 0;
  // The dialog proposes the selected rows (when it offers them); false proposes all rows.
  bool proposeSelected = true;
  // Above rowCount when more were found than kept (a capped search): the rest cannot be exported.
  std::uint64_t foundCount = 0;
  std::function<RowTable(bool selectedOnly)> makeTable;
};

class IExportService {
 public:
  virtual ~IExportService() = default;
  virtual void exportTable(TableExportRequest request) = 0;
};

}  // namespace qv::app
