#pragma once
// The ticket a dragged tab carries: which window, process and view it comes from, so that the window it
// is dropped on can tell its own tab from another window's.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/Checked.h"
#include "workspace/viewstate/ViewTransferDescriptor.h"

namespace qv {

// The drag format the ticket travels in.
inline constexpr char kViewDragFormat[] = "Varnek.WorkspaceView.1";
inline constexpr std::size_t kMaxViewDragBytes = 16'384;

struct ViewDragTicket {
  std::u16string group;     // 32 hex digits
  std::u16string instance;  // 32 hex digits: the dragging window
  std::uint32_t process = 0;
  std::uint32_t view = 0;
  ViewKind kind = ViewKind::File;
  std::u16string caption;  // 1 to 512 characters
};

std::u16string formatViewDragTicket(const ViewDragTicket& ticket);
// The reason it is refused, for a text that is not a ticket of this version.
Checked<ViewDragTicket> parseViewDragTicket(std::u16string_view text);

}  // namespace qv
