/*
 * Trades a drop place for a random id and, later, the id for the place. Entries are appended when
 * issued and leave by age, by use or by overflow, so the deque stays in issue order.
 */
#include "workspace/drag/DropTicketList.h"

#include <algorithm>

#include "core/ids/Identifier.h"

namespace qv {

void DropTicketList::dropExpired(Clock::time_point now) {
  std::erase_if(entries_, [now](const Entry& entry) { return now - entry.issued > kLifetime; });
}

Result<std::u16string> DropTicketList::issue(const WorkspaceTarget& target, Clock::time_point now) {
  dropExpired(now);
  auto id = newRandomId();
  if (!id) return id.error();
  // The front was issued first, so with 16 held a seventeenth ticket pushes out the oldest.
  if (entries_.size() >= kMaxTickets) entries_.pop_front();
  entries_.push_back(Entry{*id, target, now});
  return *id;
}

std::optional<WorkspaceTarget> DropTicketList::redeem(std::u16string_view ticket, Clock::time_point now) {
  dropExpired(now);
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [ticket](const Entry& entry) { return entry.ticket == ticket; });
  if (found == entries_.end()) return std::nullopt;
  // Copied out because the erase destroys the entry.
  const WorkspaceTarget target = found->target;
  entries_.erase(found);
  return target;
}

}  // namespace qv
