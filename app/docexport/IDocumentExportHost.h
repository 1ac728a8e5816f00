#pragma once
// The window as the document export sees it: the text tabs' carets, the export service that writes in
// the background, and whether an event-log tab has events to export.

#include <cstdint>

namespace qv {
struct TabView;
}  // namespace qv

namespace qv::app {

class ExportService;

class IDocumentExportHost {
 public:
  virtual ~IDocumentExportHost() = default;

  // The text tab's caret and selection, made on first use.
  virtual TabView& tailStateOf(std::uint32_t viewId) = 0;
  // The exports of the window, attached on first use.
  virtual ExportService& tableExport() = 0;
  // Whether the active tab is an event-log tab with events to export.
  virtual bool activeEventTabHasRows() const = 0;
};

}  // namespace qv::app
