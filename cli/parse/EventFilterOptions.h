#pragma once
// The readers of the event filter options: levels, event IDs, provider names and a user's XPath query.
// Each gives its value or the message a refusal reports.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv {

inline constexpr std::size_t kMaxEventIdItems = 32;
inline constexpr std::size_t kMaxEventXPathLength = 32'768;

// Levels 1 critical, 2 error, 3 warning, 4 information, 5 verbose as bits (1 << level); 0 for "all".
std::variant<std::uint32_t, std::u16string> parseEventLevels(std::u16string_view list);

struct EventIdRange {
  std::uint16_t first = 0;
  std::uint16_t last = 0;
  bool exclude = false;  // written with a leading "-"

  friend bool operator==(const EventIdRange&, const EventIdRange&) = default;
};

// "7031,7034-7036,-1000": IDs 0 to 65535, ranges, exclusions; at most 32 items.
std::variant<std::vector<EventIdRange>, std::u16string> parseEventIdList(std::u16string_view list);

// In apostrophes when the name holds none, else in double quotes; none when it holds both.
std::optional<std::u16string> quoteEventProviderName(std::u16string_view name);

// The checks a user's own XPath query passes before it is used unchanged; the refusal, or none.
std::optional<std::u16string> checkUserEventXPath(std::u16string_view query);

}  // namespace qv
