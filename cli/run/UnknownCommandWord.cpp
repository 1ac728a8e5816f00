/*
 * Decides whether a refused command line really began with a mistyped command and words that
 * refusal. unknownCommandWord takes the first word of the raw arguments, drops it if it is a known
 * command or could be a path, and passes the rest to unknownCommandError with the nearest
 * suggestion.
 */
#include "cli/run/UnknownCommandWord.h"

#include "cli/parse/CommandLineParser.h"
#include "cli/parse/Suggestions.h"
#include "cli/run/PathChecks.h"
#include "cli/table/CommandTable.h"
#include "core/base/Format.h"
#include "sources/file/PathHelpers.h"

namespace qv::cli {
namespace {

// The first argument that is neither an option nor an option's value, as the command words are sought.
std::optional<std::u16string> firstWord(const std::vector<std::u16string>& arguments) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::u16string& argument = arguments[i];
    // What follows "--" is not searched for a command word.
    if (argument == u"--") return std::nullopt;
    if (!looksLikeOption(argument)) return argument;
    const bool longWithoutValue = argument.starts_with(u"--") && argument.find(u'=') == std::u16string::npos;
    // In `--name value word` the value is skipped, so that it is not taken for the word;
    // `--name=value` carries its own.
    if (longWithoutValue && optionTakesValue(std::u16string_view(argument).substr(2)).takesValue) ++i;
  }
  return std::nullopt;
}

}  // namespace

bool isBareMissingWord(std::u16string_view word) {
  // The characters are tested first, so "app.log" is ruled out by its dot without a look at the
  // disk.
  return !word.empty() && word.find_first_of(u"\\/:.*?") == std::u16string_view::npos &&
         !pathExists(fullPathName(word));
}

CliError unknownCommandError(std::u16string_view word, const std::optional<std::u16string>& suggestion) {
  if (suggestion) {
    return CliError{
        format(u"unknown command '{}' - did you mean '{}'? (to open a file with this name: varnek open {})",
               word, *suggestion, word),
        {}};
  }
  return CliError{
      format(u"unknown command '{}' (\"varnek help\" lists the commands; to open a file with this "
             u"name: varnek open {})",
             word, word),
      {}};
}

std::optional<CliError> unknownCommandWord(const std::vector<std::u16string>& arguments,
                                           const CliError& parseError) {
  // Other refusals keep their own message.
  if (parseError.command != u"open" || parseError.kind != CliErrorKind::UnknownOption) return std::nullopt;
  const std::optional<std::u16string> word = firstWord(arguments);
  if (!word || findCommand(*word) || findTopCommand(*word) || !isBareMissingWord(*word)) return std::nullopt;
  return unknownCommandError(*word, suggestCommand(*word));
}

}  // namespace qv::cli
