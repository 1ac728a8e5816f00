#pragma once
// Starting a linked window: its hand-over file, then the program's own executable with that file.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/Result.h"
#include "ipc/handover/LinkedGroupRequest.h"

namespace qv {

// The process id of the new window. The hand-over file is removed again when the process cannot start.
// `scope` is passed on when it is not the product's own name, so the new window talks to this family.
Result<std::uint32_t> startLinkedWindowProcess(std::u16string_view executable,
                                               const LinkedGroupRequest& request, bool portable,
                                               std::u16string_view scope);

}  // namespace qv
