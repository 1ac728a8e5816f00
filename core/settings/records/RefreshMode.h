#pragma once
// How a monitored source or a view notices new data: the file system's events, a poll, or the
// program's own choice.

#include <cstdint>

namespace qv {

enum class RefreshKind : std::uint8_t { Auto = 0, Event = 1, Poll = 2 };

struct RefreshMode {
  RefreshKind kind = RefreshKind::Auto;
  std::int64_t intervalMs = 0;  // only meaningful for Poll

  friend bool operator==(const RefreshMode&, const RefreshMode&) = default;
};

}  // namespace qv
