#pragma once
// Texts cut and cleaned for one-line display, and small fixed texts of the views.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// U+2026: the end of a text that was cut to fit.
inline constexpr char16_t kEllipsis = u'\u2026';

// The first `maxLength` units, one fewer when the last of them is a high surrogate: a cut never leaves
// half a pair, which would show as garbage and fail strict UTF-16 consumers (the regex engine, encoders).
std::u16string_view cutToLength(std::u16string_view text, std::size_t maxLength);

// `cutToLength` as a text; `clipped`, when given, tells whether the text was longer.
std::u16string clipToLength(std::u16string_view text, std::size_t maxLength, bool* clipped = nullptr);

// Control characters, blanks, DEL and the line and paragraph separators become single blanks between
// words and vanish at both ends; when the text does not fit in `maxLength` units it ends with "…"
// (true). The output holds at most `maxLength` units and the ellipsis.
bool oneLineClip(std::u16string_view text, std::size_t maxLength, std::u16string& out);

// The part after the last "/" or "\" (archive entries made on Windows use "\"), or the whole text.
std::u16string_view fileNameOfPath(std::u16string_view path);

// 1 "Critical", 2 "Error", 3 "Warning", 5 "Verbose", 0 and 4 "Information", else "Level {}".
std::u16string eventLevelText(std::uint8_t level);

// Up to three of "HH", "mm", "ss" joined by `separator` (none when it is 0): (2, ':') gives "HH:mm".
std::u16string timeOfDayPattern(int parts, char16_t separator);

// A file name whose stem is a reserved device name ("con", "prn", "aux", "nul", "com1", "lpt9" ...) gets
// a "_" in front, so that names the program writes stay usable when copied to other systems.
std::u16string safeFileStem(std::u16string_view fileName);

}  // namespace qv
