#pragma once
// The small families of value texts that settings, the settings file and other parts store or
// print: boolean words, encoding names, refresh modes and their intervals, durations.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/base/Checked.h"
#include "core/settings/records/RefreshMode.h"
#include "core/text/numbers/NumberText.h"

namespace qv {

// "true", "1", "yes", "on" / "false", "0", "no", "off", exactly.
std::optional<bool> parseBoolWord(std::u16string_view text);
Checked<bool> parseBoolSetting(std::u16string_view text);

// Exact, case-sensitive: the first name equal to the text gives its index, the stored value.
Checked<std::uint8_t> parseEnumSetting(std::u16string_view text, std::span<const std::u16string_view> names);
// A whole unsigned decimal number that equals one of the choices.
Checked<std::uint32_t> parseChoiceNumberSetting(std::u16string_view text,
                                                std::span<const std::uint32_t> choices);

inline constexpr std::uint8_t kEncodingCount = 8;  // auto .. windows-1252
// Case-insensitive; accepts the usual aliases (utf8, utf-16, cp1252 ...).
std::optional<std::uint8_t> parseEncodingName(std::u16string_view text);
// "auto" for 0 and for any value it does not know.
std::u16string_view encodingSettingName(std::uint8_t value);

std::u16string_view triStateName(std::uint8_t value);

// The poll intervals that have a text, in milliseconds.
inline constexpr std::array<std::int64_t, 14> kPollIntervals = {
    500, 1000, 2000, 5000, 10000, 20000, 30000, 60000, 120000, 300000, 600000, 900000, 1800000, 3600000};
inline constexpr std::int64_t kDefaultPollIntervalMs = 5000;

std::u16string pollIntervalText(std::int64_t ms);  // empty for an interval without a text
std::u16string pollModeText(const RefreshMode& mode);
std::optional<RefreshMode> parsePollMode(std::u16string_view text);
std::u16string_view pollModeLabel(RefreshKind kind);

// White space, as the C library classifies wide characters, removed at both ends.
std::u16string trimSettingText(std::u16string_view text);
// A short plain label: after trimming, at most `maxUnits` UTF-16 code units and no control character.
// Nothing when it may be used, else the reason.
Checked<void> checkLabelText(std::u16string_view text, std::size_t maxUnits);

// The C library's reading of a floating-point number: leading white space, a sign, digits with "."
// and an exponent, and the whole text used up.
std::optional<double> parseWholeDouble(std::u16string_view text);

// "1m30s", "250ms", "2h": groups of digits and a unit (ms, s, m, h, d), summed; milliseconds.
std::optional<std::uint64_t> parseDurationUnits(std::u16string_view text);

}  // namespace qv
