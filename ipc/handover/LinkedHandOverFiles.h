#pragma once
// The hand-over files of new linked windows: where they go, reading one exactly once, and removing
// those that no process ever read.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/Checked.h"
#include "core/base/Result.h"
#include "ipc/handover/LinkedGroupRequest.h"

namespace qv {

// "Varnek-linked-<instance id>.json" in the private runtime folder, where no other user can plant or
// read one.
Result<std::u16string> linkedHandOverPath(std::u16string_view instanceId);

// Opens, deletes and verifies a hand-over file: the file is gone afterwards whatever it held. A file
// that cannot be used is refused with the message for the user.
Checked<LinkedGroupRequest> readLinkedRequest(std::u16string_view path);

struct LeftoverTotals {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;
  std::uint64_t failures = 0;
};

// Removes the hand-over files in `folder` whose later of creation and last-write time lies more than
// a day before `nowTicks` (100-ns ticks since 1601 UTC); at most 4,096 entries are examined, and
// folders and links are passed over.
void removeStaleLinkedRequests(std::u16string_view folder, std::int64_t nowTicks, LeftoverTotals& totals);

}  // namespace qv
