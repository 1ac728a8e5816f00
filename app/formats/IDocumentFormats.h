#pragma once
// The formats of the open documents as the window's other parts use them: a document read with another
// format, and the format menu shown outside the menu bar.

#include <cstdint>

class QPoint;

namespace qv::app {

class IDocumentFormats {
 public:
  virtual ~IDocumentFormats() = default;

  // Every view of the document, the Problems entries of the formats and, when it is the active one, the
  // status strip and its refresh.
  virtual void documentFormatChanged(std::uint32_t documentId) = 0;
  // The format menu at a screen point (the Record pane's Format button, the status strip's format
  // field, the Inspector's Format row); the choice is dispatched.
  virtual void showFormatMenu(QPoint screen) = 0;
  // The Record pane's Format button: the active document's format resolution, or empty and disabled.
  virtual void describeRecordSource() = 0;
};

}  // namespace qv::app
