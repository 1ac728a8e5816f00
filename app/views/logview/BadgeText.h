#pragma once
// The LIVE / PAUSED badge of a log view, with what arrived since a paused view paused.

#include <cstdint>
#include <optional>
#include <string>

namespace qv::app {

// `newLines`: complete lines since the pause, when known; `newBytes`: data that arrived since then.
std::u16string badgeText(bool paused, bool showNewLines, std::optional<std::uint64_t> newLines,
                         std::uint64_t newBytes);

}  // namespace qv::app
