#pragma once
// The window as the copy commands see it: the text tabs' carets and tail views, and the documents still
// open. The export that takes a copy too large for the clipboard (IDocumentExports) and the bottom
// panel (IToolViews) it takes directly.

#include <cstdint>

namespace qv {
class DocumentSession;
struct TabView;
}  // namespace qv

namespace qv::app {

class CTailView;

class ICopyHost {
 public:
  virtual ~ICopyHost() = default;

  // The text tab's caret and page, made on first use; the one the window keeps, else null.
  virtual TabView& tailStateOf(std::uint32_t viewId) = 0;
  virtual const TabView* knownTailState(std::uint32_t viewId) const = 0;
  // The tail view that shows the tab, or null.
  virtual CTailView* findTailViewOf(std::uint32_t viewId) const = 0;
  // The open document of the id, or null.
  virtual DocumentSession* findDocument(std::uint32_t documentId) const = 0;
};

}  // namespace qv::app
