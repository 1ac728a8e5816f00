/*
 * Keeps options as a flat list of name and value pairs in the order they were added, and answers
 * each lookup by name with a linear scan over it.
 */
#include "cli/parse/ParsedArgs.h"

namespace qv::cli {

bool ParsedArgs::has(std::u16string_view name) const {
  for (const auto& option : options_) {
    if (option.first == name) return true;
  }
  return false;
}

// The first one given wins when an option is repeated: after values 1 and 2 under one name this
// returns 1, while values() returns both.
std::optional<std::u16string> ParsedArgs::value(std::u16string_view name) const {
  for (const auto& option : options_) {
    if (option.first == name) return option.second;
  }
  return std::nullopt;
}

std::vector<std::u16string> ParsedArgs::values(std::u16string_view name) const {
  std::vector<std::u16string> found;
  for (const auto& option : options_) {
    if (option.first == name) found.push_back(option.second);
  }
  return found;
}

void ParsedArgs::add(std::u16string_view name, std::u16string_view value) {
  options_.emplace_back(std::u16string(name), std::u16string(value));
}

std::u16string ParsedArgs::positional(std::size_t index) const {
  return index < positionals_.size() ? positionals_[index] : std::u16string();
}

}  // namespace qv::cli
