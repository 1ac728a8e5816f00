#pragma once
// The check and translation of the profile pattern dialect: ECMAScript plus named groups
// "(?<name>...)" / "(?P<name>...)" and a leading "(?i)".

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/regex/Regex.h"

namespace qv {

struct CheckedPattern {
  std::shared_ptr<const RegexCode> regex;  // only when the pattern was accepted and compiled
  std::vector<std::u16string> groupNames;  // one per capturing group, group 1 first; empty when unnamed
  std::u16string error;                    // the first problem, empty when accepted
  std::optional<std::uint64_t> position;   // 0-based offset the error is about; none for engine errors
};

CheckedPattern checkRegexDialect(std::u16string_view pattern);

}  // namespace qv
