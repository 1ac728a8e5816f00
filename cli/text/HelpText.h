#pragma once
// The help, usage and version texts, built from the command and option tables when asked for.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/table/CommandSpec.h"
#include "core/base/BuildIdentity.h"

namespace qv {

// Nothing when the topic names no command, word or topic.
std::optional<std::u16string> usageText(const std::vector<std::u16string>& topic, bool all,
                                        std::u16string_view version);

std::u16string versionText(const BuildIdentity& identity, bool verbose);

}  // namespace qv

namespace qv::cli {

std::u16string commandHelp(const CommandSpec& command);
std::u16string commandGroupHelp(const TopCommand& top, bool all);
std::u16string optionRow(const OptionSpec& option);
std::u16string usageLine(const CommandSpec& command);
std::u16string_view statusSuffix(Availability availability);
std::u16string valueSyntaxText();

}  // namespace qv::cli
