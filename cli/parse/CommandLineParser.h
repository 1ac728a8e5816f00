#pragma once
// The command-line parser: command words found in the command table, options looked up in the
// command's scope, positionals counted, and the row's handler asked for the request.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/parse/CliError.h"
#include "cli/parse/ParsedCommandLine.h"
#include "cli/table/CommandSpec.h"
#include "core/base/Checked.h"

namespace qv {

using CommandLineArguments = std::vector<std::u16string>;

std::variant<cli::ParsedCommandLine, cli::CliError> parseCommandLine(const CommandLineArguments& arguments);

struct SubcommandMatch {
  const cli::CommandSpec* command = nullptr;  // null: no command word, the arguments are files
  std::size_t first = 0;
  std::size_t count = 0;
};
std::variant<SubcommandMatch, cli::CliError> parseSubcommand(const CommandLineArguments& arguments);

// Fills `global` from an option of a group, the common or the internal table.
std::optional<cli::CliError> parseGlobalOptions(cli::GlobalOptions& global, const cli::OptionSpec& option,
                                                std::u16string_view value);

}  // namespace qv

namespace qv::cli {

enum class OptionScope : std::uint8_t { Own = 0, Group = 1, Common = 2, Internal = 3 };

struct FoundOption {
  const OptionSpec* option = nullptr;
  OptionScope scope = OptionScope::Own;
};

// By long name (ignoring ASCII case) or, when `longName` is empty, by short letter.
std::optional<FoundOption> findOption(const CommandSpec& command, std::u16string_view longName,
                                      char16_t shortLetter);

struct ValueNeed {
  bool found = false;
  bool takesValue = false;
};
ValueNeed optionTakesValue(std::u16string_view longName);

// At least two characters, a leading "-", and not exactly "--".
bool looksLikeOption(std::u16string_view argument);
std::size_t findEndOfOptions(const std::vector<std::u16string>& arguments);
bool asksForHelp(const std::vector<std::u16string>& arguments, std::size_t begin, std::size_t end);
// Done, or the message of a combination Forensic Mode refuses.
Checked<void> checkForensicCombinations(const GlobalOptions& global);

}  // namespace qv::cli
