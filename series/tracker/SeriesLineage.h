#pragma once
// The journal of switches: which file followed which, newest last, at most 256 entries. Shared by the
// window and the services that ask which file came before another; every call takes the lock.

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

class SeriesLineage {
 public:
  static constexpr std::size_t kMaxEntries = 256;

  void record(std::u16string_view previousPath, std::u16string_view nextPath);
  // Both look from the newest pair back and compare paths ignoring case. The file that the newest
  // switch to `path` came from:
  std::optional<std::u16string> previousOf(std::u16string_view path) const;
  // The file that the newest switch from `path` went on to:
  std::optional<std::u16string> currentFileOfSeries(std::u16string_view path) const;
  std::size_t size() const;

 private:
  struct Entry {
    std::u16string fromPath;
    std::u16string toPath;
  };
  mutable std::mutex mutex_;
  std::deque<Entry> entries_;
};

}  // namespace qv
