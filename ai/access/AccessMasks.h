#pragma once
// The file-name masks of filter rules and the channel names of event-log rules: their checks, and how a
// mask matches a file name.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Checked.h"

namespace qv {

inline constexpr std::size_t kMaxFileMasks = 16;
inline constexpr std::size_t kMaxFileMaskLength = 64;

// Split at ";" and ",", trimmed, empties and repeats (ignoring case) dropped; nothing when a piece is
// refused or the list ends up empty or longer than 16.
std::optional<std::vector<std::u16string>> parseFileMasks(std::u16string_view text);
// Whether the mask can be used, or why not.
Checked<void> checkFileMask(std::u16string_view mask);
// "*" any run, "?" one character, compared after lower-casing.
bool fileMaskMatches(std::u16string_view mask, std::u16string_view fileName);

// The trimmed channel name, or the sentence that refuses it.
Checked<std::u16string> checkEventChannelName(std::u16string_view text);
// A channel that holds the system's security audit, which a pattern never allows: the systemd journal
// ("Journal"), and "Security" as other systems name it; ignoring case.
bool isSecurityChannel(std::u16string_view channel);

}  // namespace qv
