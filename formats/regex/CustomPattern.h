#pragma once
// The pattern of the custom pattern format (setting format.customPattern): the profile dialect with
// "(?<name>...)" groups, compiled once and shared read-only by every thread that parses with it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Checked.h"
#include "core/regex/Regex.h"

namespace qv {

struct CompiledPattern {
  RegexCode regex;                         // case-sensitive
  std::vector<std::u16string> groupNames;  // entry 0 is the whole match; unnamed groups are empty
};

// The compiled pattern, or the sentence that refuses an empty or invalid one.
Checked<std::shared_ptr<const CompiledPattern>> compileCustomPattern(std::u16string_view pattern);

// Whether the pattern occurs in the first 4,096 characters of `text`; false without a pattern and when the
// engine gives up.
bool searchPatternPrefix(const CompiledPattern* pattern, std::u16string_view text);

}  // namespace qv
