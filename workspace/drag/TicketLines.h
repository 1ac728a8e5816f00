#pragma once
// The line grammar of the drag tickets windows hand each other: a header line, then up to 16 lines of
// a key, one blank and a value, each ended by a line feed.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

struct TicketLines {
  std::vector<std::pair<std::u16string, std::u16string>> pairs;
  std::u16string error;  // empty when the text was read
};

TicketLines parseTicketLines(std::u16string_view header, std::u16string_view text);

// The values of exactly these keys, in their order; nothing when one is missing or another key is there.
std::optional<std::vector<std::u16string>> exactTicketValues(const TicketLines& lines,
                                                             std::span<const std::u16string_view> keys);
// 32 characters of 0-9 and a-f: a window's instance id, a group id or a ticket id.
bool isTicketId(std::u16string_view text);
// 1 to 20 decimal digits whose value lies in 1 to `max`.
std::optional<std::uint64_t> ticketNumber(std::u16string_view text, std::uint64_t max);

}  // namespace qv
