#pragma once
// Fields of CSV and TSV exports.

#include <string>
#include <string_view>

namespace qv {

// Appends one field to `out`. With `formulaGuard`, a field that a spreadsheet would run as a formula
// (starting with tab, CR, "+", "-", "=" or "@") gets a "'" in front. A field holding ",", ";", a double
// quote, CR or LF is quoted with its double quotes doubled.
void csvField(std::u16string& out, std::u16string_view field, bool formulaGuard);

}  // namespace qv
