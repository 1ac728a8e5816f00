#pragma once
// The one JSON string escaper of the program's writers.
//
// Every writer escapes the quote, the backslash, tab, line feed, carriage return and the other
// characters below U+0020, but their bytes differ in three places, and each is fixed by what reads it:
// stored files keep the spelling they were written with (U+007F raw, \u0008 for a backspace), the
// lines of JSON Lines journals escape U+007F as well, and the answers to AI clients use \b and \f and
// escape U+2028 and U+2029, which JavaScript readers take as line ends. Those differences are the
// options of one escaper rather than copies of it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

namespace json {

struct EscapeStyle {
  bool shortBackspaceFormFeed = false;  // \b and \f in place of \u0008 and \u000c
  bool escapeDelete = false;            // U+007F as \u007f
  bool escapeLineSeparators = false;    // U+2028 and U+2029 as \u2028 and \u2029
};

// JsonWriter, the workspace writers and the node writer.
inline constexpr EscapeStyle kStoredTextEscapes{};
// JsonObjectWriter.
inline constexpr EscapeStyle kJournalEscapes{false, true, false};
// The streaming writer of answers and reports.
inline constexpr EscapeStyle kAnswerEscapes{true, false, true};

// The character a one-letter escape after a backslash stands for (\" \\ \/ \b \f \n \r \t); none for any
// other letter.
std::optional<char16_t> shortEscapeValue(char16_t letter);
// The unit the four hex digits after "\u" stand for; none when `four` is not four hex digits.
std::optional<char16_t> unicodeEscapeValue(std::u16string_view four);

// The escape of one code point in `style`, or an empty view when it is written as it is.
std::string_view escapeOf(char32_t codePoint, EscapeStyle style);

// Appends the escaped body of a JSON string (no quotes), unit by unit: surrogates are copied as they are.
void appendEscapedUtf16(std::u16string& out, std::u16string_view text, EscapeStyle style);
// The same over UTF-8 bytes, byte by byte: bytes of 0x80 and above are copied unchecked.
void appendEscapedBytes(std::string& out, std::string_view utf8, EscapeStyle style);

}  // namespace json

// The escaping of the answer writer, which also repairs its input: invalid UTF-8 sequences, encoded
// surrogates and unpaired UTF-16 surrogates become U+FFFD (as its UTF-8 bytes, never an escape).
void jsonEscapeCodePoint(char32_t codePoint, std::string& out);
void jsonEscapeUtf8(std::string_view utf8, std::string& out);
void jsonEscapeUtf16(std::u16string_view text, std::string& out);
// A double quote, the escaped text and a double quote, with no separator logic.
void appendJsonString(std::string& out, std::string_view utf8);
void appendJsonString(std::string& out, std::u16string_view text);

}  // namespace qv
