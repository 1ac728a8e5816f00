/*
 * Tests names against wildcard patterns, comparing units in lower case. matchesFilePattern picks
 * the route: a pattern without a slash is split into pieces, and one matching piece is enough for
 * the name, while a pattern with a slash goes whole to wildcardMatch, so separators in it are
 * ordinary units. A list with no pieces matches nothing.
 */
#include "core/text/find/Wildcard.h"

#include "core/text/find/CaseText.h"
#include "core/text/find/CharClass.h"

namespace qv {

namespace {

bool isPatternSeparator(char16_t c) {
  return c == u';' || c == u',' || c == u'|';
}

std::u16string wrappedInStars(std::u16string_view piece) {
  std::u16string pattern;
  pattern.reserve(piece.size() + 2);
  pattern.push_back(u'*');
  pattern.append(piece);
  pattern.push_back(u'*');
  return pattern;
}

}  // namespace

bool hasWildcards(std::u16string_view text) {
  return text.find_first_of(u"*?") != std::u16string_view::npos;
}

std::vector<std::u16string> splitPatternList(std::u16string_view text) {
  std::vector<std::u16string> patterns;
  std::size_t start = 0;
  // The bound includes the size, so a text ending in a separator takes one more turn with an empty
  // piece, which is dropped. After the last piece start is past the size and the loop ends.
  while (start <= text.size()) {
    std::size_t end = start;
    while (end < text.size() && !isPatternSeparator(text[end])) ++end;
    const std::u16string_view piece = trimUnicodeWhiteSpace(text.substr(start, end - start));
    if (!piece.empty()) {
      patterns.push_back(hasWildcards(piece) ? std::u16string(piece) : wrappedInStars(piece));
    }
    start = end + 1;
  }
  return patterns;
}

bool wildcardMatch(std::u16string_view pattern, std::u16string_view name) {
  std::size_t p = 0;
  std::size_t n = 0;
  std::size_t starAt = std::u16string_view::npos;  // pattern position after the last "*"
  std::size_t starName = 0;                        // name position that "*" was last tried up to
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      starAt = ++p;
      starName = n;
    } else if (p < pattern.size() &&
               (pattern[p] == u'?' || toLowerUnit(pattern[p]) == toLowerUnit(name[n]))) {
      ++p;
      ++n;
    } else if (starAt != std::u16string_view::npos) {
      // The latest star takes in one more unit and matching resumes behind it: "*ab" on "aab"
      // fails at n = 1, goes back to p = 1 and n = 1, and then matches.
      p = starAt;
      n = ++starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

bool patternListMatches(const std::vector<std::u16string>& patterns, std::u16string_view name) {
  for (const auto& pattern : patterns) {
    if (wildcardMatch(pattern, name)) return true;
  }
  return false;
}

bool matchesFilePattern(std::u16string_view pattern, std::u16string_view name, std::u16string_view path) {
  if (pattern.find(u'/') == std::u16string_view::npos) {
    return patternListMatches(splitPatternList(pattern), name);
  }
  if (path.starts_with(u'/')) return wildcardMatch(pattern, path);
  std::u16string rooted;
  rooted.reserve(path.size() + 1);
  rooted.push_back(u'/');
  rooted.append(path);
  return wildcardMatch(pattern, rooted);
}

}  // namespace qv
