#pragma once
// One field of CSV output: the command line's and the table exports'.

#include <string>
#include <string_view>

namespace qv {

// Unchanged unless it holds the separator, a double quote, CR or LF, or begins or ends with a blank:
// then quoted, inner quotes doubled. A text a spreadsheet would run as a formula (beginning with
// "=", "+", "-" or "@") gets a "'" in front first, so opening the file never runs it.
std::u16string csvField(std::u16string_view text, char16_t separator);

}  // namespace qv
