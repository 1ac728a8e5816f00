/*
 * Checks the patterns of folder rules and matches them against paths relative to the
 * configuration's folder. Checking and matching both normalise the pattern first, so they agree on
 * separators and a leading "./". Matching then compiles the pattern into tokens and runs them over
 * the text from back to front with two rows of flags. relativePathBelow produces the kind of
 * relative path that rulePatternMatches expects, and its empty result is one that matches no
 * pattern.
 */
#include "formats/folderconfig/RulePattern.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qv {

namespace {

constexpr std::u16string_view kEmptyMessage = u"the pattern is empty";
// The number is part of the text and does not follow kMaxRulePatternLength; the same holds for the
// star message and kMaxRulePatternStars.
constexpr std::u16string_view kTooLongMessage = u"the pattern is longer than 256 characters";
constexpr std::u16string_view kAbsoluteMessage =
    u"the pattern must be relative to the folder of the .varnek file";
constexpr std::u16string_view kParentMessage = u"the pattern must stay inside the folder (no \"..\")";
constexpr std::u16string_view kStarsMessage = u"the pattern has more than 16 '*'";
constexpr std::u16string_view kCharacterMessage = u"the pattern contains characters a file name cannot have";

// One takes a single unit other than "/", Star a run of such units, and Deep a run that may
// include "/". Folders takes either nothing or any stretch that ends in "/". The runs may be
// empty.
enum class TokenKind : std::uint8_t { Literal, One, Star, Deep, Folders };

struct Token {
  TokenKind kind = TokenKind::Literal;
  char16_t unit = 0;
};

// Only a whole ".." segment counts, so names such as "a..b" or "..old" pass.
bool leavesFolder(std::u16string_view pattern) {
  return pattern == u".." || pattern.starts_with(u"../") ||
         pattern.find(u"/../") != std::u16string_view::npos || pattern.ends_with(u"/..");
}

std::vector<Token> compileTokens(std::u16string_view pattern) {
  std::vector<Token> tokens;
  for (std::size_t i = 0; i < pattern.size();) {
    const std::u16string_view rest = pattern.substr(i);
    if (rest.starts_with(u"**/")) {
      tokens.push_back({TokenKind::Folders, 0});
      i += 3;
    } else if (rest.starts_with(u"**")) {
      tokens.push_back({TokenKind::Deep, 0});
      i += 2;
    } else if (rest.front() == u'*') {
      tokens.push_back({TokenKind::Star, 0});
      ++i;
    } else if (rest.front() == u'?') {
      tokens.push_back({TokenKind::One, 0});
      ++i;
    } else {
      tokens.push_back({TokenKind::Literal, rest.front()});
      ++i;
    }
  }
  return tokens;
}

// From the last token to the first, `next[p]` tells whether the tokens after the current one match the
// text from p; the work is tokens times text length and never recurses.
bool tokensMatch(const std::vector<Token>& tokens, std::u16string_view text) {
  const std::size_t n = text.size();
  std::vector<char> next(n + 1, 0);
  std::vector<char> current(n + 1, 0);
  // With no tokens left, only the end of the text matches.
  next[n] = 1;
  for (auto token = tokens.rbegin(); token != tokens.rend(); ++token) {
    bool slashThenRest = false;  // folders: some q >= p holds "/" and the rest matches from q + 1
    // Positions run downwards because Star and Deep read current[p + 1], which has to be computed
    // already.
    for (std::size_t p = n + 1; p-- > 0;) {
      const bool more = p < n;
      const char16_t unit = more ? text[p] : 0;
      bool match = false;
      switch (token->kind) {
        case TokenKind::Literal:
          match = more && unit == token->unit && next[p + 1];
          break;
        case TokenKind::One:
          match = more && unit != u'/' && next[p + 1];
          break;
        case TokenKind::Star:
          // Either the star ends here and the rest must match, or it takes this unit and goes on
          // from p + 1.
          match = next[p] || (more && unit != u'/' && current[p + 1]);
          break;
        case TokenKind::Deep:
          match = next[p] || (more && current[p + 1]);
          break;
        case TokenKind::Folders:
          if (more && unit == u'/' && next[p + 1]) slashThenRest = true;
          match = next[p] || slashThenRest;
          break;
      }
      current[p] = match ? 1 : 0;
    }
    next.swap(current);
  }
  return next[0] != 0;
}

}  // namespace

std::u16string normalizeRulePattern(std::u16string_view pattern) {
  std::u16string normal(pattern);
  // Backslashes turn first, so that ".\a.log" also loses its leading "./" and becomes "a.log".
  std::replace(normal.begin(), normal.end(), u'\\', u'/');
  std::size_t start = 0;
  while (std::u16string_view(normal).substr(start).starts_with(u"./")) start += 2;
  return normal.substr(start);
}

Checked<void> checkRulePattern(std::u16string_view pattern) {
  const std::u16string normal = normalizeRulePattern(pattern);
  if (normal.empty()) return Refusal{std::u16string(kEmptyMessage)};
  if (normal.size() > kMaxRulePatternLength) return Refusal{std::u16string(kTooLongMessage)};
  // A drive letter ("C:") has no meaning here: on Linux it is an ordinary relative name.
  if (normal.front() == u'/') return Refusal{std::u16string(kAbsoluteMessage)};
  if (leavesFolder(normal)) return Refusal{std::u16string(kParentMessage)};
  // Stars are counted one by one, so "**" uses up two.
  if (static_cast<std::size_t>(std::count(normal.begin(), normal.end(), u'*')) > kMaxRulePatternStars) {
    return Refusal{std::u16string(kStarsMessage)};
  }
  // "/" aside (a separator here), NUL is the one character a Linux file name cannot hold.
  if (normal.find(u'\0') != std::u16string::npos) return Refusal{std::u16string(kCharacterMessage)};
  return {};
}

bool isPlainFilePattern(std::u16string_view pattern) {
  return !pattern.empty() && pattern.find_first_of(u"*?/\\") == std::u16string_view::npos;
}

std::u16string relativePathBelow(std::u16string_view folder, std::u16string_view path) {
  while (!folder.empty() && folder.back() == u'/') folder.remove_suffix(1);
  // The length test guards the index. Below "/var/log", "/var/log/a/b.log" gives "a/b.log", while
  // "/var/logs/x" has "s" at 8 and gives nothing. The root has become empty by now, so its slash
  // is looked for at 0.
  if (path.size() <= folder.size() + 1 || path[folder.size()] != u'/' || !path.starts_with(folder)) return {};
  return std::u16string(path.substr(folder.size() + 1));
}

bool rulePatternMatches(std::u16string_view pattern, std::u16string_view relativePath) {
  const std::u16string normal = normalizeRulePattern(pattern);
  if (normal.empty() || relativePath.empty()) return false;
  std::u16string_view text = relativePath;
  if (normal.find(u'/') == std::u16string::npos) {
    const std::size_t slash = text.rfind(u'/');
    if (slash != std::u16string_view::npos) text = text.substr(slash + 1);
  }
  return tokensMatch(compileTokens(normal), text);
}

}  // namespace qv
