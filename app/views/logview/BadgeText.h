#pragma once
// The LIVE / PAUSED badge of a log view, with what arrived since a paused view paused.

#include <cstdint>
#include <optional>
#include <string>

namespace qv::app {

// The badge of a document that is not followed (an archive entry, a compressed log).
inline constexpr std::u16string_view kReadOnlyBadge = u"READ-ONLY";

// `newLines`: complete lines since the pause, when known; `newBytes`: data that arrived since then.
std::u16string badgeText(bool paused, bool showNewLines, std::optional<std::uint64_t> newLines,
                         std::uint64_t newBytes);

}  // namespace qv::app
