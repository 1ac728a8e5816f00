#pragma once
// Why a session left the service's list.

#include <cstdint>

namespace qv {

enum class ClosureReason : std::uint8_t {
  closed = 0,                 // by the user or a caller
  keptSessionsLimit = 1,      // trimmed by the kept-sessions limit
  aiClientUnpinnedLimit = 2,  // closed by the AI client's limit of unpinned searches
  replacedNotRun = 3,         // a session that never ran, replaced by the run of its request
};

struct ClosureRecord {
  std::uint64_t session = 0;
  ClosureReason reason = ClosureReason::closed;
  std::int64_t time = 0;  // UTC ticks
  bool byAiClient = false;
  std::uint64_t forSession = 0;  // the new session that made room; 0 when none
};

}  // namespace qv
