#pragma once
// Small texts the Inspector builders share: ages, file events, error level words, durations and dates
// that drop a year both ends share.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// The first 16 characters, upper-cased, start with ERR, FATAL, CRIT, ALERT or EMERG, or are "E" or "F".
bool isErrorLevelWord(std::u16string_view word);
// Empty for time 0; "just now", "{} s ago", "{} min ago", else the local time (with the date from 20
// hours on). Both in 100-ns ticks.
std::u16string formatAge(std::int64_t time, std::int64_t now);
// 1 "File replaced (rotation)" ... 9 "Network source back"; empty for other codes.
std::u16string_view fileEventText(std::uint8_t code);
// "250 ms", "1.5 s", "30 s", "5 min", "2 h".
std::u16string formatDurationMs(std::uint64_t milliseconds);
// The date text without its year and the dash after it when `sharedYear`, else unchanged.
std::u16string dropSharedYear(bool sharedYear, std::u16string_view dateText);

}  // namespace qv
