#pragma once
// The settings of the generator of test events, read from a channel name such as
// "Varnek-Synthetic/rate=50/providers=3".

#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

inline constexpr std::u16string_view kSyntheticChannelName = u"Varnek-Synthetic";

struct SyntheticOptions {
  double rate = 1'000;                    // events per second once running
  std::uint64_t burst = 0;                // events present at once when the generator starts
  std::uint64_t history = 0;              // events that existed before the generator was made
  std::uint64_t logCapacity = 1'000'000;  // older events are overwritten; 0 counts as 1
  std::uint32_t renderUs = 2;             // busy time of decoding one event
  std::uint32_t messageUs = 400;          // busy time of formatting one message
  std::uint32_t messageChars = 120;       // length of a normal message; 0 counts as 1
  std::uint32_t failEvery = 0;            // every n-th record id has no publisher message
  std::uint32_t goneEvery = 0;  // every n-th record id has left the log when its message is asked for
  std::uint32_t providers = 8;  // 0 counts as 1
  std::uint32_t ageMs = 0;      // how far each event's time lies in the past
  bool subscribeFails = false;
  bool accessDenied = false;  // queries and subscriptions are refused

  friend bool operator==(const SyntheticOptions&, const SyntheticOptions&) = default;
};

// Nothing when the name does not describe a generator (then it names a Windows channel).
std::optional<SyntheticOptions> parseSyntheticSpec(std::u16string_view channelName);

}  // namespace qv
