#pragma once
// How the window's tail monitor keeps one open file live, as the source descriptions tell AI clients:
// whether it looks at the file at an interval, whether change notifications work, where the file lies
// and whether its share can be reached.

#include <cstdint>

namespace qv {
struct TailWatchStatus;
}

namespace qv::mcp {

enum class ProbeLocation : std::uint8_t { unknown, local, network };
enum class ProbeConnection : std::uint8_t { online, offline, reconnecting };

struct FileWatchProbe {
  bool polls = false;  // the probe looks at the file every `checkIntervalMs`
  std::uint64_t checkIntervalMs = 0;
  bool notifications = false;  // change notifications reach the file's watch
  // Nothing would refresh the file in event mode: notifications fail and the probe does not poll.
  bool eventModeWithoutNotice = false;
  ProbeLocation location = ProbeLocation::unknown;
  ProbeConnection connection = ProbeConnection::online;
};

FileWatchProbe fileWatchProbeOf(const TailWatchStatus& status);

}  // namespace qv::mcp
