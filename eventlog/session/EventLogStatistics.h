#pragma once
// A snapshot of what a session and its reader have done, for the properties and the tools.

#include <cstdint>
#include <string_view>

#include "eventlog/channel/ChannelStatistics.h"

namespace qv {

enum class LiveHealth : std::uint8_t { Normal = 0, CatchingUp = 1, Overloaded = 2 };

// "normal", "catching up", "overloaded"; empty for any other value.
std::u16string_view liveHealthName(LiveHealth health);

struct EventLogStatistics {
  std::uint64_t liveRead = 0;
  std::uint64_t liveAccepted = 0;
  std::uint64_t duplicatesDropped = 0;
  std::uint64_t olderThanHistoryDropped = 0;
  std::uint64_t resets = 0;
  std::uint64_t disconnects = 0;
  std::uint64_t rowsLeftTab = 0;  // dropped before a poll plus evicted by the rows store
  std::uint64_t messagesFormatted = 0;
  std::uint64_t peakWaitingRows = 0;
  std::uint64_t skippedEvents = 0;
  std::uint64_t skipAheads = 0;
  std::uint64_t gaps = 0;
  std::int64_t lagMs = 0;
  std::int64_t maxLagMs = 0;
  bool behind = false;
  std::int64_t lastSkipAheadTime = 0;  // UTC ticks; 0 for never
  std::uint64_t pendingMessages = 0;
  std::uint64_t historyRows = 0;
  std::uint64_t historyMs = 0;
  ChannelStatistics channel;
  std::uint64_t polls = 0;
  std::uint64_t messagesMerged = 0;
  std::uint64_t rowsWithoutMessage = 0;
  std::uint64_t memoryEstimate = 0;
  double liveRate = 0;  // events per second over the last 2 seconds
  std::uint64_t latencySamples = 0;
  double latencyP50 = 0;
  double latencyP95 = 0;
  double latencyP99 = 0;

  LiveHealth liveHealth(std::int64_t now) const;
};

}  // namespace qv
