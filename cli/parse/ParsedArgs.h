#pragma once
// What a command row's handler receives: the row, its own options in the order given and the
// positional arguments.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::cli {

struct CommandSpec;

class ParsedArgs {
 public:
  const CommandSpec* command = nullptr;

  // Names compare exactly: they are the option table's lower-case names.
  bool has(std::u16string_view name) const;
  std::optional<std::u16string> value(std::u16string_view name) const;
  std::vector<std::u16string> values(std::u16string_view name) const;
  void add(std::u16string_view name, std::u16string_view value);

  // Empty when there are fewer positionals.
  std::u16string positional(std::size_t index) const;
  const std::vector<std::u16string>& positionals() const { return positionals_; }
  void addPositional(std::u16string text) { positionals_.push_back(std::move(text)); }
  const std::vector<std::pair<std::u16string, std::u16string>>& options() const { return options_; }

 private:
  std::vector<std::pair<std::u16string, std::u16string>> options_;
  std::vector<std::u16string> positionals_;
};

}  // namespace qv::cli

namespace qv {

// Every value given under `name`, in the order given (the repeated provider option of event sources).
inline std::vector<std::u16string> optionValuesOf(const cli::ParsedArgs& options, std::u16string_view name) {
  return options.values(name);
}

}  // namespace qv
