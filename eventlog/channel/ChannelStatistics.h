#pragma once
// The counters of one channel, copied on request on the reader's thread.

#include <cstdint>

namespace qv {

struct ChannelStatistics {
  std::uint64_t eventsDecoded = 0;
  std::uint64_t decodeMicros = 0;
  std::uint64_t messageMicros = 0;
  std::uint64_t fallbackMessages = 0;
  std::uint64_t publisherOpens = 0;
  std::uint64_t cachedPublishers = 0;

  friend bool operator==(const ChannelStatistics&, const ChannelStatistics&) = default;
};

}  // namespace qv
