#pragma once
// File-name patterns of folder rules: a plain file name, a wildcard pattern for file names ("*", "?"),
// or a pattern over the path below the configuration's folder ("**", "**/"). Everything that reads
// or matches a rule's pattern goes through here, so that a pattern means the same everywhere.
//
// Linux: names and paths compare exactly (a.log and A.log are two files), so literal characters of a
// pattern match only themselves; "/" is the only separator of paths, while a "\" in a pattern is
// still read as "/" because the files may have been written on Windows.

#include <string>
#include <string_view>

#include "core/base/Checked.h"

namespace qv {

inline constexpr std::size_t kMaxRulePatternLength = 256;
inline constexpr std::size_t kMaxRulePatternStars = 16;

// Every "\" becomes "/", then leading "./" are removed.
std::u16string normalizeRulePattern(std::u16string_view pattern);

// Whether the pattern is valid; a refusal gives the message of its first fault.
Checked<void> checkRulePattern(std::u16string_view pattern);

// Non-empty and free of "*", "?", "/" and "\".
bool isPlainFilePattern(std::u16string_view pattern);

// The path of a file below `folder`, with "/" separators; empty when it does not lie below it. The
// root folder "/" takes every absolute path.
std::u16string relativePathBelow(std::u16string_view folder, std::u16string_view path);

// A pattern without "/" is matched against the file name alone, one with "/" against the whole
// relative path. An empty pattern or path matches nothing.
bool rulePatternMatches(std::u16string_view pattern, std::u16string_view relativePath);

}  // namespace qv
