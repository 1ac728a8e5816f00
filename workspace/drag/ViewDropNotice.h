#pragma once
// What the window a tab was dropped on sends back to the dragging window over the request socket: the
// drag it answers (the id the dragging window put into the drag) and the drop ticket naming the place.
// The desktop's drag data is read-only to the window dropped on, so the answer cannot travel in it.

#include <optional>
#include <string>
#include <string_view>

#include "core/base/Checked.h"
#include "workspace/drag/ViewDropTicket.h"

namespace qv {

struct ViewDropNotice {
  std::u16string drag;  // 32 hex digits, issued by the dragging window for this one drag
  ViewDropTicket drop;
};

std::string writeViewDropNotice(const ViewDropNotice& notice);
// The reason it is refused, for bytes that are not a notice of this version.
Checked<ViewDropNotice> readViewDropNotice(std::string_view bytes);

}  // namespace qv
