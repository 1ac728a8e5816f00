#pragma once
// Sessions whose hits a reader is using: a leased session is never trimmed from the list. A lease
// counts for as long as the last reference to it lives.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace qv {

struct LeaseTable {
  std::mutex mutex;
  std::map<std::uint64_t, std::uint64_t> counts;  // session id to lease count

  bool isLeased(std::uint64_t session);
};

class SearchLease {
 public:
  // Counts one more lease of `session` in the table.
  SearchLease(std::shared_ptr<LeaseTable> table, std::uint64_t session);
  ~SearchLease();
  SearchLease(const SearchLease&) = delete;
  SearchLease& operator=(const SearchLease&) = delete;

  std::uint64_t session() const { return session_; }

 private:
  std::shared_ptr<LeaseTable> table_;
  std::uint64_t session_;
};

}  // namespace qv
