/*
 * Appends a field in a single pass, after deciding on guard and quotes from the unchanged field.
 */
#include "core/text/csv/CsvText.h"

namespace qv {

namespace {

bool startsLikeFormula(std::u16string_view field) {
  if (field.empty()) return false;
  switch (field.front()) {
    case u'\t':
    case u'\r':
    case u'+':
    case u'-':
    case u'=':
    case u'@':
      return true;
    default:
      return false;
  }
}

}  // namespace

void csvField(std::u16string& out, std::u16string_view field, bool formulaGuard) {
  const bool guarded = formulaGuard && startsLikeFormula(field);
  const bool quoted = field.find_first_of(u",;\"\r\n") != std::u16string_view::npos;
  if (quoted) out.push_back(u'"');
  if (guarded) out.push_back(u'\'');
  for (char16_t c : field) {
    // A double quote in the field also sets `quoted`, so doubling happens only between enclosing
    // quotes: a"b becomes "a""b".
    if (c == u'"') out.push_back(u'"');
    out.push_back(c);
  }
  if (quoted) out.push_back(u'"');
}

}  // namespace qv
