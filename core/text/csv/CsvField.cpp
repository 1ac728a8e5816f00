/*
 * Makes a field in two steps, the formula guard first and the quoting second, so that the
 * apostrophe ends up inside the quotes.
 */
#include "core/text/csv/CsvField.h"

namespace qv {
namespace {

bool startsFormula(std::u16string_view text) {
  return !text.empty() &&
         (text.front() == u'=' || text.front() == u'+' || text.front() == u'-' || text.front() == u'@');
}

}  // namespace

std::u16string csvField(std::u16string_view text, char16_t separator) {
  std::u16string field;
  if (startsFormula(text)) field += u'\'';
  field += text;
  // Looks at the guarded text: with a comma as separator, "=a,b" has become "'=a,b" and is then
  // quoted as a whole.
  const bool needsQuotes = field.find(separator) != std::u16string::npos ||
                           field.find_first_of(u"\"\r\n") != std::u16string::npos ||
                           (!field.empty() && (field.front() == u' ' || field.back() == u' '));
  if (!needsQuotes) return field;
  std::u16string quoted = u"\"";
  for (const char16_t c : field) {
    if (c == u'"') quoted += u'"';
    quoted += c;
  }
  quoted += u'"';
  return quoted;
}

}  // namespace qv
