#pragma once
// The word tables the view state writer and reader share.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/files/FileIdentity.h"

namespace qv {

// "instant", "local", "timeOfDay" for kinds 1 to 3; "none" for any other.
std::u16string_view timePositionKindName(std::uint8_t kind);
std::optional<std::uint8_t> parseTimePositionKind(std::u16string_view text);

// "live", "last", "since", "all" for modes 0 to 3.
std::u16string_view historyModeName(std::uint8_t mode);
std::optional<std::uint8_t> parseHistoryMode(std::u16string_view text);

// The 16 bytes of the file id, two lower-case hex digits each.
std::u16string fileIdHex(const FileIdentity& identity);
// Exactly 32 characters of 0-9 and a-f.
std::optional<std::array<std::uint8_t, 16>> parseFileIdHex(std::u16string_view text);

}  // namespace qv
