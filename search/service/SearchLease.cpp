/*
 * Counts live leases per session under the table's mutex: a lease adds one when built and takes it
 * back when destroyed.
 */
#include "search/service/SearchLease.h"

#include <utility>

namespace qv {

bool LeaseTable::isLeased(std::uint64_t session) {
  std::lock_guard lock(mutex);
  const auto it = counts.find(session);
  return it != counts.end() && it->second > 0;
}

SearchLease::SearchLease(std::shared_ptr<LeaseTable> table, std::uint64_t session)
    : table_(std::move(table)), session_(session) {
  std::lock_guard lock(table_->mutex);
  ++table_->counts[session_];
}

SearchLease::~SearchLease() {
  std::lock_guard lock(table_->mutex);
  const auto it = table_->counts.find(session_);
  if (it == table_->counts.end()) return;
  // The last lease removes the entry, so released sessions do not pile up.
  if (--it->second == 0) table_->counts.erase(it);
}

}  // namespace qv
