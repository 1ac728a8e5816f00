#pragma once
// A word that opens as a file only because no command has its name: named as the mistake it is when the
// open it implied refuses an option.

#include <optional>
#include <string>
#include <vector>

#include "cli/parse/CliError.h"

namespace qv::cli {

// A bare word with no path characters (\ / : . * ?) that names no file or folder.
bool isBareMissingWord(std::u16string_view word);

// The refusal of `word` as a command: with the command it is likely a misspelling of, else the pointer
// to the list of commands; both say how to open a file of that name.
CliError unknownCommandError(std::u16string_view word, const std::optional<std::u16string>& suggestion);

// For an "unknown option" refusal of the implied `open` whose first word is such a word, the unknown
// command instead; otherwise nothing.
std::optional<CliError> unknownCommandWord(const std::vector<std::u16string>& arguments,
                                           const CliError& parseError);

}  // namespace qv::cli
