/*
 * Passes blank tests on to the C library or ICU; isWideSpace depends on the current C locale, the
 * ICU tests do not.
 */
#include "core/text/find/CharClass.h"

#include <unicode/uchar.h>

#include <cwctype>

namespace qv {

bool isWideSpace(char16_t c) {
  return std::iswspace(static_cast<std::wint_t>(c)) != 0;
}

bool isUnicodeSpace(char16_t c) {
  if (c < 128) return isAsciiSpace(c);
  return u_isspace(c);
}

bool isUnicodeWhiteSpace(char16_t c) {
  return u_isUWhiteSpace(c) || (c >= 0x09 && c <= 0x0D);
}

}  // namespace qv
