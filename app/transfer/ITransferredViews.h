#pragma once
// Where a tab that came from another window (or from a linked window's request) opens: the session
// opens it in a pane as it opens a saved tab, and puts a paused file back where it was.

#include <cstdint>

#include "core/base/Checked.h"

namespace qv {
struct FileViewState;
struct ViewState;
struct ViewTransferDescriptor;
}  // namespace qv

namespace qv::app {

class ITransferredViews {
 public:
  virtual ~ITransferredViews() = default;

  // The id of the view opened in the pane, or why it could not open (the text may be empty).
  virtual Checked<std::uint32_t> openTransferredSource(std::uint32_t paneId,
                                                       const ViewTransferDescriptor& tab) = 0;
  // False when a paused tab's file changed so that its saved position no longer holds.
  virtual bool applyTransferredPosition(ViewState& view, const FileViewState& saved) = 0;
};

}  // namespace qv::app
