/*
 * Checks the shape of a GUID text and lower-cases it, so that two spellings of one identifier
 * compare equal.
 */
#include "metrics/definition/GuidText.h"

#include "core/text/find/CaseText.h"
#include "core/text/find/CharClass.h"

namespace qv {
namespace {

constexpr std::size_t kGuidLength = 36;

bool isGuidDashPosition(std::size_t position) {
  return position == 8 || position == 13 || position == 18 || position == 23;
}

}  // namespace

std::u16string normalizeGuid(std::u16string_view text) {
  // Braces are accepted as a pair: 38 characters become 36, while a lone brace fails the length or
  // the character test.
  if (text.size() == kGuidLength + 2 && text.front() == u'{' && text.back() == u'}') {
    text = text.substr(1, kGuidLength);
  }
  if (text.size() != kGuidLength) return {};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isGuidDashPosition(i) ? text[i] != u'-' : !isHexDigit(text[i])) return {};
  }
  return toLowerAscii(text);
}

}  // namespace qv
