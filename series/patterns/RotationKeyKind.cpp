/*
 * Looks for a Time and a Counter token and returns one of four string literals, so the view stays
 * valid after the pattern is gone.
 */
#include <algorithm>

#include "series/patterns/NamePattern.h"

namespace qv {

std::u16string_view NamePattern::rotationKeyKind() const {
  const auto has = [this](TokenKind kind) {
    return std::any_of(tokens.begin(), tokens.end(),
                       [kind](const Token& token) { return token.kind == kind; });
  };
  const bool time = has(TokenKind::Time);
  if (has(TokenKind::Counter)) return time ? u"datetime+sequence" : u"date+sequence";
  return time ? u"datetime" : u"date";
}

}  // namespace qv
