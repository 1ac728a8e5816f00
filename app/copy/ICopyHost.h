#pragma once
// The window as the copy commands see it: the text tabs' carets and tail views, the documents still
// open, the focused tool view and the selection of the active view. The export that takes a copy too
// large for the clipboard it takes directly (IDocumentExports).

#include <cstdint>

namespace qv {
class DocumentSession;
struct TabView;
}  // namespace qv

namespace qv::app {

class CTailView;
class IToolView;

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
  // The view the bottom panel shows; null without the panel.
  virtual IToolView* currentToolView() const = 0;
  virtual void goToRange(std::uint64_t anchor, std::uint64_t caret) = 0;
};

}  // namespace qv::app
