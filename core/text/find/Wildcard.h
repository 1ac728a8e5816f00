#pragma once
// Wildcard patterns for file names: "*" any run, "?" any one unit, everything else case-insensitive.

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Cuts a pattern list at ";", "," and "|", trims white space, drops empty pieces and wraps a piece
// without wildcards as "*piece*" so that a plain word matches anywhere in a name.
std::vector<std::u16string> splitPatternList(std::u16string_view text);
bool wildcardMatch(std::u16string_view pattern, std::u16string_view name);
bool patternListMatches(const std::vector<std::u16string>& patterns, std::u16string_view name);
bool hasWildcards(std::u16string_view text);
// A pattern without "/" is a pattern list tested against the file name; a pattern with "/" is matched
// once against the whole path (a relative path is taken as if it began with "/").
bool matchesFilePattern(std::u16string_view pattern, std::u16string_view name, std::u16string_view path);

}  // namespace qv
