#pragma once
// Which events an event-log document shows. Levels, providers and IDs become the query the log runs;
// the text is matched on formatted messages; a user's own XPath replaces levels, providers and IDs.

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// Level bits: bit n selects level n, 0 (LogAlways) to 5 (Verbose).
inline constexpr std::uint32_t kEventLevelCritical = 0x02;
inline constexpr std::uint32_t kEventLevelError = 0x04;
inline constexpr std::uint32_t kEventLevelWarning = 0x08;
inline constexpr std::uint32_t kEventLevelInformation = 0x11;  // with LogAlways
inline constexpr std::uint32_t kEventLevelVerbose = 0x20;
inline constexpr std::uint32_t kEventLevelsAll = 0x3F;
inline constexpr std::size_t kMaxEventProviders = 32;

struct EventFilter {
  std::uint32_t levels = 0;  // 0 or all six bits: every level
  std::vector<std::u16string> providers;
  std::u16string eventIds;  // as typed: IDs and ranges, a leading "-" excludes
  std::u16string text;
  std::u16string xpath;

  bool isEmpty() const {
    return levels == 0 && providers.empty() && eventIds.empty() && text.empty() && xpath.empty();
  }

  friend bool operator==(const EventFilter&, const EventFilter&) = default;
};

}  // namespace qv
