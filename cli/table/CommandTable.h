#pragma once
// The vocabulary of the command line: the top-level words, the command rows and the option tables.

#include <span>
#include <string_view>

#include "cli/table/CommandSpec.h"

namespace qv::cli {

std::span<const TopCommand> topCommands();
// Built on the first call, alive until the process ends, in the order of the help texts.
std::span<const CommandSpec> commandTable();
// The row whose name equals `name` ignoring ASCII case (reserved rows too), or null.
const CommandSpec* findCommand(std::u16string_view name);
const TopCommand* findTopCommand(std::u16string_view word);
// The table of one group bit; empty for an unknown bit.
std::span<const OptionSpec> optionGroup(unsigned bit);
std::span<const OptionSpec> commonOptions();
std::span<const OptionSpec> startOptions();
std::span<const OptionSpec> internalOptions();

// The smallest availability of the word's rows.
Availability topCommandStatus(const TopCommand& top);
// The first word of a row's name.
std::u16string_view firstWord(std::u16string_view name);

}  // namespace qv::cli
