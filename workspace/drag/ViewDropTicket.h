#pragma once
// The answer of a window a tab was dropped on: which ticket names the place of the drop, and which
// window holds it, so that the dragging window can send the tab there.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/Checked.h"

namespace qv {

inline constexpr std::size_t kMaxViewDropChars = 1'024;

struct ViewDropTicket {
  std::u16string ticket;     // 32 hex digits
  std::u16string instance;   // 32 hex digits: the window dropped on
  bool primary = false;      // that window is the main window
  std::uint32_t window = 1;  // 1 the main window, 2 to 1000 linked windows
};

std::u16string formatViewDropTicket(const ViewDropTicket& ticket);
// The reason it is refused, for a text that is not a drop ticket of this version.
Checked<ViewDropTicket> parseViewDropTicket(std::u16string_view text);

}  // namespace qv
