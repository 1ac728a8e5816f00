/*
 * Keeps one pending transfer per view: `add` refuses a view that is already listed, and `take`
 * hands an entry over and frees its view for another transfer.
 */
#include "workspace/transfer/PendingTransferList.h"

#include <algorithm>

namespace qv {

bool PendingTransferList::add(PendingTransfer entry) {
  if (std::any_of(entries_.begin(), entries_.end(),
                  [&](const PendingTransfer& pending) { return pending.view == entry.view; }))
    return false;
  entries_.push_back(std::move(entry));
  return true;
}

std::optional<PendingTransfer> PendingTransferList::take(std::u16string_view transferId) {
  const auto found =
      std::find_if(entries_.begin(), entries_.end(),
                   [transferId](const PendingTransfer& entry) { return entry.transferId == transferId; });
  if (found == entries_.end()) return std::nullopt;
  // Moved out before the erase, which destroys or overwrites the element that `found` points to.
  PendingTransfer entry = std::move(*found);
  entries_.erase(found);
  return entry;
}

}  // namespace qv
