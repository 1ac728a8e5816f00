#pragma once
// The places where tabs of other windows were dropped on this window, each named by a ticket that the
// transfer of the tab brings back. A ticket lives 30 seconds and is used once; at most 16 are held.

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/Result.h"
#include "workspace/layout/WorkspaceTarget.h"

namespace qv {

class DropTicketList {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kLifetime{30};
  static constexpr std::size_t kMaxTickets = 16;

  // The new ticket's id; an error only when the system gives no random bytes.
  Result<std::u16string> issue(const WorkspaceTarget& target, Clock::time_point now);
  // The target of a ticket that is still known, which is then forgotten.
  std::optional<WorkspaceTarget> redeem(std::u16string_view ticket, Clock::time_point now);

 private:
  struct Entry {
    std::u16string ticket;
    WorkspaceTarget target;
    Clock::time_point issued;
  };
  void dropExpired(Clock::time_point now);

  std::deque<Entry> entries_;
};

}  // namespace qv
