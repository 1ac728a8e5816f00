#pragma once
// The JSON texts of hand-over requests and window lists: one object on one line, UTF-8, members in a
// fixed order. The readers verify everything; their errors are invalid data with the context "linked
// window request" or "linked windows", and the first failed rule's message goes to `message`.

#include <string>
#include <string_view>
#include <vector>

#include "core/base/Checked.h"
#include "ipc/handover/LinkedGroupRequest.h"

namespace qv {

inline constexpr std::size_t kMaxLinkedRequestBytes = 524288;
inline constexpr std::size_t kMaxLinkedWindowListBytes = 65536;

std::string writeLinkedGroupRequest(const LinkedGroupRequest& request);
// The request, or its first fault.
Checked<LinkedGroupRequest> readLinkedGroupRequest(std::string_view bytes);

std::string writeLinkedWindowList(const std::vector<LinkedWindowInfo>& windows);
// The group's windows, or the list's first fault.
Checked<std::vector<LinkedWindowInfo>> readLinkedWindowList(std::string_view bytes);

}  // namespace qv
