/*
 * Checks an Authorization value: scheme and space first, then the trimmed rest against the token.
 */
#include "mcp/http/BearerToken.h"

namespace qv::mcp {

bool constantTimeEquals(std::string_view expected, std::string_view given) {
  // Needed because missing bytes count as zero and surplus ones are not looked at: "abc" given for
  // "ab" differs by size alone.
  unsigned difference = expected.size() != given.size() ? 1u : 0u;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const unsigned char other = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    difference |= static_cast<unsigned char>(expected[i]) ^ other;
  }
  return difference == 0;
}

bool bearerMatches(std::string_view authorization, std::string_view token) {
  // Seven bytes are the least that allow reading the space at index 6.
  if (token.empty() || authorization.size() <= 6) return false;
  constexpr std::string_view kScheme = "bearer";
  for (std::size_t i = 0; i < kScheme.size(); ++i) {
    char c = authorization[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kScheme[i]) return false;
  }
  if (authorization[6] != ' ') return false;
  std::string_view given = authorization.substr(7);
  while (!given.empty() && given.front() == ' ') given.remove_prefix(1);
  while (!given.empty() && (given.back() == ' ' || given.back() == '\t')) given.remove_suffix(1);
  return constantTimeEquals(token, given);
}

}  // namespace qv::mcp
