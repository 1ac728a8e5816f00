/*
 * Turns the raw argument list into one ParsedCommandLine or the first CliError met.
 * parseCommandLine has parseSubcommand find the command words, then walks the arguments with a
 * Walk that gathers positionals and options. takeOption looks an option up through findOption and
 * stores it with the command's arguments or, through parseGlobalOptions, in the global options.
 * After the walk come the checks of option combinations, the version and help exits, the
 * positional count and the command's handler, in that order. optionTakesValue answers for the
 * steps that must step over option values without knowing the command.
 */
#include "cli/parse/CommandLineParser.h"

#include <algorithm>

#include "cli/parse/OutputFormatName.h"
#include "cli/parse/OutputOfArguments.h"
#include "cli/parse/ParsedArgs.h"
#include "cli/parse/Suggestions.h"
#include "cli/table/CommandTable.h"
#include "cli/text/ValueSyntax.h"
#include "core/base/Format.h"
#include "core/settings/SettingValues.h"
#include "core/text/find/CaseText.h"

namespace qv {
namespace {

using cli::CliError;
using cli::CommandSpec;
using cli::OptionSpec;

// Ten minutes (10 * 60 * 1,000 ms), the inclusive upper end of --timeout.
constexpr std::uint64_t kMaxTimeoutMs = 600'000;
// Recognized as the very first argument and in this exact spelling, before any table lookup or
// case folding.
constexpr std::u16string_view kElevatedHelperSwitch = u"--internal-elevated-helper";

// Folding ASCII letters keeps the length, so names of different sizes can be told apart without
// lowering them.
bool sameName(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && toLowerAscii(a) == toLowerAscii(b);
}

// An empty long name switches the search to the short letter. The test for 0 matters because 0
// stands for no letter: "--=x" arrives with an empty name and letter 0, and would otherwise match
// the first option that has no short letter.
const OptionSpec* findIn(std::span<const OptionSpec> table, std::u16string_view longName,
                         char16_t shortLetter) {
  for (const OptionSpec& option : table) {
    if (longName.empty() ? (shortLetter != 0 && option.shortLetter == shortLetter)
                         : sameName(option.longName, longName)) {
      return &option;
    }
  }
  return nullptr;
}

std::u16string joinWords(const std::vector<std::u16string>& words) {
  std::u16string joined;
  for (const auto& word : words) {
    if (!joined.empty()) joined += u' ';
    joined += word;
  }
  return joined;
}

// The inverse of joinWords. "alerts history" is cut at 6 and then at its end, 14; start becomes 15
// and the loop stops. An empty name gives one empty word, not an empty list.
std::vector<std::u16string> splitWords(std::u16string_view name) {
  std::vector<std::u16string> words;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find(u' ', start);
    if (end == std::u16string_view::npos) end = name.size();
    words.emplace_back(name.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

// Collects what follows `word` in the names of the table rows, either the reserved ones or all
// others, as `reserved` asks.
std::u16string subcommandList(std::u16string_view word, bool reserved) {
  std::u16string list;
  for (const CommandSpec& row : cli::commandTable()) {
    if ((row.availability == cli::Availability::Reserved) != reserved || cli::firstWord(row.name) != word)
      continue;
    // A row named by the word alone has no subcommand, and the substr below would start past its
    // end and throw. For "alerts history" it starts at 7 and gives "history".
    if (row.name.size() <= word.size()) continue;
    if (!list.empty()) list += u", ";
    list += row.name.substr(word.size() + 1);
  }
  return list;
}

// The word's subcommands that run; a word whose subcommands are all still to come names those, so that
// the error never ends in an empty list.
std::u16string subcommandList(std::u16string_view word) {
  std::u16string list = subcommandList(word, false);
  return list.empty() ? subcommandList(word, true) : list;
}

// Tells a mistyped subcommand from a file name: no error when the word starts no command, so the
// caller goes on to treat the arguments as files. `first` must be a valid index. The word is also
// stored as the error's command, which lets parseCommandLine answer a help request with that
// topic.
std::optional<CliError> subcommandError(const CommandLineArguments& arguments, std::size_t first) {
  const std::u16string word = toLowerAscii(arguments[first]);
  if (!cli::findTopCommand(word)) return std::nullopt;
  const std::u16string list = subcommandList(word);
  if (first + 1 >= arguments.size() || cli::looksLikeOption(arguments[first + 1])) {
    return CliError{format(u"'{}' needs a subcommand: {}", word, list), word, cli::InvalidArguments};
  }
  const std::u16string& next = arguments[first + 1];
  std::u16string message = format(u"unknown subcommand '{}' for '{}' (valid: {})", next, word, list);
  // The suggestion is sought for the whole name, word and subcommand together and in lower case,
  // while the message shows the subcommand as typed.
  if (auto suggestion = cli::suggestCommand(word + u" " + toLowerAscii(next))) {
    message += format(u"; did you mean '{}'?", *suggestion);
  }
  return CliError{message, word, cli::InvalidArguments};
}

// Everything the walk over the arguments collects.
struct Walk {
  cli::ParsedCommandLine result;
  // args.command has to be set before the walk, since takeOption and checkPositionalCount
  // dereference it.
  cli::ParsedArgs args;
  // Kept apart from the request because --help may still follow, and help wins over version.
  bool version = false;
  // The name of the table row, "open" when no command word was given; the errors carry it.
  std::u16string commandName;
};

// Handles the option at `i` and moves `i` onto its value when that is a separate argument, so the
// caller's loop continues behind both. An empty result means the option was accepted.
std::optional<CliError> takeOption(Walk& walk, const CommandLineArguments& arguments, std::size_t& i) {
  const std::u16string& argument = arguments[i];
  const CommandSpec& command = *walk.args.command;
  std::u16string longName;
  std::optional<std::u16string> inlineValue;
  char16_t shortLetter = 0;
  std::u16string shown = argument;
  if (argument.starts_with(u"--")) {
    // The first "=" splits the argument, so "--name=a=b" has the value "a=b", and "--name=" has an
    // empty value rather than none. The leading "--" puts any "=" at index 2 or later, so equals -
    // 2 cannot wrap around.
    const std::size_t equals = argument.find(u'=');
    longName = argument.substr(2, equals == std::u16string::npos ? std::u16string::npos : equals - 2);
    if (equals != std::u16string::npos) {
      inlineValue = argument.substr(equals + 1);
      shown = argument.substr(0, equals);
    }
  } else if (argument.size() == 2) {
    shortLetter = argument[1];
    // Upper case is folded onto lower case (V is 86, 86 + 32 = 118 is v), so the tables have to
    // list short letters in lower case to be found.
    if (shortLetter >= u'A' && shortLetter <= u'Z') shortLetter = static_cast<char16_t>(shortLetter + 32);
  } else {
    // A single dash takes exactly one letter: neither joined letters such as "-ab" nor an attached
    // value such as "-n5" is split.
    return CliError{format(u"unknown option '{}' (use --name for long options)", argument), walk.commandName,
                    cli::InvalidArguments, cli::CliErrorKind::UnknownOption};
  }

  const auto found = cli::findOption(command, longName, shortLetter);
  if (!found) {
    std::u16string message = format(u"unknown option '{}' for '{}'", shown, walk.commandName);
    // A command name itself counts too: the suggestion alone leaves out the text it equals.
    const bool namesCommand =
        cli::findCommand(longName) || cli::findTopCommand(longName) || cli::suggestCommand(longName);
    // The hint is kept for lines without a command word, where "--settings" was probably meant as
    // the command "settings". A short option has no long name to compare.
    if (walk.result.implicitOpen && !longName.empty() && namesCommand) {
      message += u"; commands are written without dashes, e.g. \"varnek settings\"";
    }
    return CliError{message, walk.commandName, cli::InvalidArguments, cli::CliErrorKind::UnknownOption};
  }
  const OptionSpec& option = *found->option;
  std::u16string value;
  // An attached value wins over the next argument. Otherwise the next argument is taken whatever
  // it looks like, even with a leading dash, and the increment keeps the walk from reading it
  // again.
  if (option.takesValue()) {
    if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      return CliError{format(u"option --{} needs a value <{}>", option.longName, option.valueName),
                      walk.commandName};
    }
  } else if (inlineValue) {
    return CliError{format(u"option --{} does not take a value", option.longName), walk.commandName};
  }
  // The option is known but cannot be used yet, so the exit code is NotImplemented and the kind is
  // not UnknownOption. A missing or surplus value has already been reported by now.
  if (option.availability != cli::Availability::Available) {
    const std::u16string_view status =
        option.availability == cli::Availability::Planned ? u"planned" : u"reserved";
    return CliError{format(u"option --{} is {} but not available in this version", option.longName, status),
                    walk.commandName, cli::NotImplemented};
  }
  if (found->scope != cli::OptionScope::Own) {
    // The scope is tested too, so that a command's own option named "version" stays an ordinary
    // option of that command.
    if (option.longName == u"version" && found->scope == cli::OptionScope::Common) {
      walk.version = true;
      return std::nullopt;
    }
    // parseGlobalOptions does not know the command and leaves it empty in its errors, so it is
    // filled in here.
    if (auto error = parseGlobalOptions(walk.result.global, option, value)) {
      error->command = walk.commandName;
      return error;
    }
    return std::nullopt;
  }
  // Repeating an option with the same value is harmless and stored once: "--name a --name a"
  // leaves one entry, "--name a --name b" is refused. Values are compared with case.
  if (!option.repeatable) {
    if (const auto earlier = walk.args.value(option.longName)) {
      if (*earlier == value) return std::nullopt;
      return CliError{format(u"option --{} given twice with different values", option.longName),
                      walk.commandName};
    }
  }
  // Stored under the table's spelling, not the typed one, so a handler finds the option by one
  // name however its letters were typed.
  walk.args.add(option.longName, value);
  return std::nullopt;
}

// The first long option no command knows ("--bogus"), skipping the values of those that take one.
std::optional<std::size_t> firstUnknownLongOption(const Walk& walk, const CommandLineArguments& arguments,
                                                  const SubcommandMatch& match) {
  // Looks through all tables rather than the scope of one command, and covers long options only.
  // Command words are stepped over, and "--" ends the search because what follows is positional.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (match.command && !walk.result.implicitOpen && i >= match.first && i < match.first + match.count)
      continue;
    const std::u16string& argument = arguments[i];
    if (argument == u"--") return std::nullopt;
    if (!argument.starts_with(u"--") || !cli::looksLikeOption(argument)) continue;
    const std::size_t equals = argument.find(u'=');
    const cli::ValueNeed need = cli::optionTakesValue(std::u16string_view(argument).substr(
        2, equals == std::u16string::npos ? std::u16string::npos : equals - 2));
    if (!need.found) return i;
    // Steps over a separate value, as takeOption does: in "--text --bogus" the second word is the
    // text, not an unknown option.
    if (need.takesValue && equals == std::u16string::npos) ++i;
  }
  return std::nullopt;
}

// Makes two passes: one to pick the error to report first, then the real walk that fills `walk`.
std::optional<CliError> walkArguments(Walk& walk, const CommandLineArguments& arguments,
                                      const SubcommandMatch& match) {
  // An option no command knows is the mistake to name, before one that only this command lacks.
  if (std::optional<std::size_t> unknown = firstUnknownLongOption(walk, arguments, match))
    if (auto error = takeOption(walk, arguments, *unknown)) return error;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    // The command words may stand behind options: in "--timeout 5s alerts list" the match has
    // first 2 and count 2, so indexes 2 and 3 are left out of the positionals.
    if (match.command && !walk.result.implicitOpen && i >= match.first && i < match.first + match.count)
      continue;
    const std::u16string& argument = arguments[i];
    // Tested before the "--" comparison, so the first "--" is dropped while a later one, like "-x"
    // behind it, is a positional.
    if (optionsEnded) {
      walk.args.addPositional(argument);
    } else if (argument == u"--") {
      optionsEnded = true;
    } else if (!cli::looksLikeOption(argument)) {
      walk.args.addPositional(argument);
    } else if (auto error = takeOption(walk, arguments, i)) {
      return error;
    }
  }
  return std::nullopt;
}

// Runs before the help and version exits, so a refused combination is reported even when --help is
// present.
std::optional<CliError> checkAfterWalk(const Walk& walk) {
  const cli::GlobalOptions& global = walk.result.global;
  if (const auto combined = cli::checkForensicCombinations(global); !combined) {
    return CliError{combined.problem(), walk.commandName};
  }
  if (global.newWindow && (global.newInstance || global.tray || global.minimized || global.autostart)) {
    return CliError{
        u"--new-window opens a visible linked window: it does not combine with --new-instance, --tray, "
        u"--minimized or --autostart",
        walk.commandName};
  }
  return std::nullopt;
}

std::optional<CliError> checkPositionalCount(const Walk& walk) {
  const CommandSpec& command = *walk.args.command;
  const auto& positionals = walk.args.positionals();
  if (positionals.size() < command.minPositionals) {
    return CliError{format(u"'{}' needs {}", command.name, command.arguments), walk.commandName};
  }
  // The index maxPositionals is that of the first surplus argument: with a maximum of 1 and the
  // arguments a b, the message names b.
  if (positionals.size() > command.maxPositionals) {
    return CliError{
        format(u"unexpected argument '{}' for '{}'", positionals[command.maxPositionals], command.name),
        walk.commandName};
  }
  return std::nullopt;
}

// Needs the finished request, because the test is on the type the handler built and not on the
// command's name.
std::optional<CliError> checkRequestKind(const Walk& walk) {
  const bool isOpen = std::holds_alternative<cli::OpenRequest>(walk.result.request);
  if (walk.result.global.forensic && !isOpen) {
    return CliError{
        format(u"--forensic starts the Varnek window (varnek --forensic, varnek --forensic <file...>) - "
               u"it does not combine with '{}'",
               walk.commandName),
        walk.commandName};
  }
  if (walk.result.global.newWindow && !isOpen) {
    return CliError{
        format(u"--new-window opens files (varnek open <file...> --new-window) or an empty window "
               u"(varnek --new-window), not '{}'",
               walk.commandName),
        walk.commandName};
  }
  return std::nullopt;
}

// Takes the switch and exactly two non-empty arguments. No option is parsed on this path, so the
// global options keep their defaults.
std::variant<cli::ParsedCommandLine, CliError> elevatedHelper(const CommandLineArguments& arguments) {
  if (arguments.size() != 3 || arguments[1].empty() || arguments[2].empty()) {
    return CliError{u"invalid internal helper invocation", {}};
  }
  cli::ParsedCommandLine result;
  result.request = cli::ElevatedHelperRequest{arguments[1], arguments[2]};
  return result;
}

}  // namespace

// Finds where the command words start and how many there are. An empty match means that the
// arguments are files or options alone; an error means that a command word was given without a
// valid subcommand.
std::variant<SubcommandMatch, CliError> parseSubcommand(const CommandLineArguments& arguments) {
  std::size_t first = 0;
  while (true) {
    if (first >= arguments.size() || arguments[first] == u"--") return SubcommandMatch{};
    const std::u16string& argument = arguments[first];
    if (!cli::looksLikeOption(argument)) break;
    const bool longWithoutValue = argument.starts_with(u"--") && argument.find(u'=') == std::u16string::npos;
    // Steps over options in front of the command with their separate values: in "--timeout 5s
    // alerts list" it goes from 0 to 2. With a value missing at the end, `first` passes the size,
    // which the test at the top of the loop catches.
    first += (longWithoutValue && cli::optionTakesValue(std::u16string_view(argument).substr(2)).takesValue)
                 ? 2
                 : 1;
  }
  const std::size_t remaining = arguments.size() - first;
  // Tries three words, then two, then one, so the longest command name wins over a shorter one
  // that begins it. At least one argument remains here, since the loop above stops at a word.
  for (std::size_t count = std::min<std::size_t>(3, remaining); count >= 1; --count) {
    std::vector<std::u16string> words;
    bool usable = true;
    for (std::size_t k = first; k < first + count; ++k) {
      // Command words have to stand side by side: in "alerts --quiet list" the longer tries are
      // given up and "alerts" alone is looked up.
      if (cli::looksLikeOption(arguments[k]) || arguments[k] == u"--") {
        usable = false;
        break;
      }
      words.push_back(toLowerAscii(arguments[k]));
    }
    if (!usable) continue;
    if (const CommandSpec* command = cli::findCommand(joinWords(words)))
      return SubcommandMatch{command, first, count};
  }
  if (auto error = subcommandError(arguments, first)) return *error;
  return SubcommandMatch{};
}

// The order of the steps decides which answer wins when several apply; no arguments at all give a
// default ParsedCommandLine.
std::variant<cli::ParsedCommandLine, CliError> parseCommandLine(const CommandLineArguments& arguments) {
  if (arguments.empty()) return cli::ParsedCommandLine{};
  if (arguments.front() == kElevatedHelperSwitch) return elevatedHelper(arguments);

  auto subcommand = parseSubcommand(arguments);
  if (auto* error = std::get_if<CliError>(&subcommand)) {
    const std::size_t end = cli::findEndOfOptions(arguments);
    // "alerts --help" fails for want of a subcommand before any option is walked, so help is
    // looked for here and answered with the topic "alerts". A --help behind "--" does not count.
    if (!error->command.empty() && cli::asksForHelp(arguments, 0, end)) {
      cli::ParsedCommandLine result;
      result.request = cli::HelpRequest{{error->command}, false};
      return result;
    }
    return *error;
  }
  const SubcommandMatch match = std::get<SubcommandMatch>(subcommand);

  Walk walk;
  if (!match.command) {
    // Without a command word the line is read as "open" with files. The row must exist in the
    // table, as it is dereferenced below.
    walk.args.command = cli::findCommand(u"open");
    walk.result.implicitOpen = true;
  } else {
    walk.args.command = match.command;
  }
  const CommandSpec& command = *walk.args.command;
  walk.result.command = &command;
  walk.commandName = std::u16string(command.name);
  // Returns before the walk, so even --help on a reserved command gives the not-implemented
  // request.
  if (command.availability == cli::Availability::Reserved) {
    walk.result.request = cli::NotImplementedRequest{walk.commandName, true};
    // No option of it is checked, but a script that asked for JSON still gets the error object.
    walk.result.global.output = cli::outputOfArguments(arguments);
    return walk.result;
  }

  if (auto error = walkArguments(walk, arguments, match)) return *error;
  if (auto error = checkAfterWalk(walk)) return *error;

  // Version and help both leave before the positional count and the handler, so "open --help" is
  // not refused for lack of files.
  if (walk.version && !walk.result.global.help) {
    walk.result.request = cli::VersionRequest{walk.result.global.verbose};
    return walk.result;
  }
  if (walk.result.global.help) {
    cli::HelpRequest help;
    // "alerts add --help" gives the topic words "alerts" and "add"; a plain "--help" leaves the
    // topic empty.
    if (!walk.result.implicitOpen) {
      help.topic = splitWords(command.name);
      if (command.name == u"help") {
        for (const auto& positional : walk.args.positionals()) help.topic.push_back(positional);
      }
    }
    help.all = walk.args.has(u"all");
    walk.result.request = std::move(help);
    return walk.result;
  }
  // Global options are not in args.options(), so "--tray" alone is a start without a request,
  // while an option of "open" itself needs files. This return also precedes checkRequestKind,
  // which is why --forensic and --new-window work without files.
  if (walk.result.implicitOpen && walk.args.positionals().empty()) {
    if (walk.args.options().empty()) {
      walk.result.request = cli::NoRequest{};
      return walk.result;
    }
    return CliError{format(u"option --{} needs files to open", walk.args.options().front().first), u"open"};
  }
  // Has to precede the handler, which can then rely on the number of positionals its row declares.
  if (auto error = checkPositionalCount(walk)) return *error;

  // Rows that share a handler are told apart by the mode passed along.
  auto built = command.handler(walk.args, command.mode);
  if (auto* refusal = std::get_if<cli::Refusal>(&built)) return CliError{refusal->message, walk.commandName};
  walk.result.request = std::move(std::get<cli::Request>(built));
  if (auto error = checkRequestKind(walk)) return *error;

  // The handler sees the command's arguments but not the global options, so details that depend on
  // those or on the command's name are added afterwards.
  if (auto* version = std::get_if<cli::VersionRequest>(&walk.result.request)) {
    version->verbose = walk.result.global.verbose;
  }
  auto* missing = std::get_if<cli::NotImplementedRequest>(&walk.result.request);
  if (missing && missing->name.empty()) missing->name = walk.commandName;
  // A command without the output option (export's own --output is its destination) answers its
  // refusal in the format the arguments ask for all the same.
  if ((missing || command.availability == cli::Availability::Planned) && !walk.result.global.outputGiven)
    walk.result.global.output = cli::outputOfArguments(arguments);
  return walk.result;
}

// Names are compared exactly because they come from the tables. A name without a branch is
// accepted with no effect, so a new global option needs its branch here as well as its table row.
// A repeated option with a value overwrites the earlier one.
std::optional<CliError> parseGlobalOptions(cli::GlobalOptions& global, const OptionSpec& option,
                                           std::u16string_view value) {
  const std::u16string_view name = option.longName;
  if (name == u"output") {
    const std::optional<cli::OutputFormat> named = cli::outputFormatNamed(value);
    if (!named) return CliError{format(u"unknown output format '{}' (text, json, jsonl, csv)", value), {}};
    global.output = *named;
    // Tells an explicit choice from the default, so that parseCommandLine does not replace it for
    // planned commands.
    global.outputGiven = true;
  } else if (name == u"timeout") {
    const auto ms = parseDurationUnits(value);
    // From 1 to 600,000 ms inclusive: 10m passes, a zero duration is refused.
    if (!ms || *ms < 1 || *ms > kMaxTimeoutMs) {
      return CliError{format(u"--timeout expects a duration up to 10m such as 500ms or 5s, got '{}'", value),
                      {}};
    }
    global.timeoutMs = *ms;
  } else if (name == u"output-root") {
    if (value.empty())
      return CliError{u"--output-root needs the folder where Evidence and reports may be written", {}};
    // Copied because `value` is a view of a string local to takeOption, which is gone after the
    // call.
    global.outputRoot = std::u16string(value);
  } else if (name == u"help") {
    global.help = true;
  } else if (name == u"quiet") {
    global.quiet = true;
  } else if (name == u"verbose") {
    global.verbose = true;
  } else if (name == u"portable") {
    global.portable = true;
  } else if (name == u"forensic") {
    global.forensic = true;
  } else if (name == u"new-instance") {
    global.newInstance = true;
  } else if (name == u"new-window") {
    global.newWindow = true;
  } else if (name == u"tray") {
    global.tray = true;
  } else if (name == u"minimized") {
    global.minimized = true;
  } else if (name == u"autostart") {
    global.autostart = true;
  } else if (name == u"safe-mode") {
    global.safeMode = true;
  } else if (name == u"yes") {
    global.yes = true;
  } else if (name == u"dry-run") {
    global.dryRun = true;
  } else if (name == u"internal-perf-log") {
    global.internalPerfLog = std::u16string(value);
  } else if (name == u"internal-linked") {
    global.internalLinked = std::u16string(value);
  } else if (name == u"internal-instance-scope") {
    global.internalInstanceScope = std::u16string(value);
  } else if (name == u"internal-synthetic-events") {
    global.internalSyntheticEvents = true;
  } else if (name == u"internal-slow-io") {
    global.internalSlowIo = std::u16string(value);
  } else if (name == u"internal-shell-sandbox") {
    global.internalShellSandbox = std::u16string(value);
  } else if (name == u"internal-no-pseudo-console") {
    global.internalNoPseudoConsole = true;
  }
  return std::nullopt;
}

}  // namespace qv

namespace qv::cli {

// The first table that knows the option wins, from the command's own to the internal one. That
// order lets a command give a common name its own meaning, as export does with --output, and the
// returned scope tells takeOption where to store the value.
std::optional<FoundOption> findOption(const CommandSpec& command, std::u16string_view longName,
                                      char16_t shortLetter) {
  if (const OptionSpec* own = findIn(command.options, longName, shortLetter))
    return FoundOption{own, OptionScope::Own};
  for (const unsigned bit : kGroupBits) {
    if ((command.groups & bit) == 0) continue;
    if (const OptionSpec* grouped = findIn(optionGroup(bit), longName, shortLetter)) {
      return FoundOption{grouped, OptionScope::Group};
    }
  }
  if (const OptionSpec* common = findIn(commonOptions(), longName, shortLetter)) {
    return FoundOption{common, OptionScope::Common};
  }
  if (const OptionSpec* internal = findIn(internalOptions(), longName, shortLetter)) {
    return FoundOption{internal, OptionScope::Internal};
  }
  return std::nullopt;
}

// Answers without a command, for parseSubcommand and firstUnknownLongOption. If several tables
// hold the name, the first in this order decides; a name in no table gives found = false and
// takesValue = false.
ValueNeed optionTakesValue(std::u16string_view longName) {
  auto decide = [&](std::span<const OptionSpec> table) -> std::optional<ValueNeed> {
    if (const OptionSpec* option = findIn(table, longName, 0)) return ValueNeed{true, option->takesValue()};
    return std::nullopt;
  };
  if (auto need = decide(commonOptions())) return *need;
  if (auto need = decide(internalOptions())) return *need;
  for (const unsigned bit : kGroupBits) {
    if (auto need = decide(optionGroup(bit))) return *need;
  }
  for (const CommandSpec& row : commandTable()) {
    if (auto need = decide(row.options)) return *need;
  }
  return ValueNeed{};
}

// A lone "-" is a positional. "-5" looks like an option, so as a positional it has to follow "--".
bool looksLikeOption(std::u16string_view argument) {
  return argument.size() >= 2 && argument.front() == u'-' && argument != u"--";
}

// Without a "--" this is the number of arguments, so the result can serve as an end index either
// way.
std::size_t findEndOfOptions(const std::vector<std::u16string>& arguments) {
  const auto it = std::find(arguments.begin(), arguments.end(), u"--");
  return static_cast<std::size_t>(it - arguments.begin());
}

// "-h" must match exactly, "--help" in any ASCII case. `end` may exceed the number of arguments.
bool asksForHelp(const std::vector<std::u16string>& arguments, std::size_t begin, std::size_t end) {
  for (std::size_t i = begin; i < end && i < arguments.size(); ++i) {
    if (arguments[i] == u"-h" || sameName(arguments[i], u"--help")) return true;
  }
  return false;
}

Checked<void> checkForensicCombinations(const GlobalOptions& global) {
  // The one refusal that concerns a start without --forensic; it has to come before the early
  // success below.
  if (global.outputRoot && !global.forensic) {
    return qv::Refusal(format(u"--{} applies only to a Forensic Mode start: add --forensic", u"output-root"));
  }
  if (!global.forensic) return {};
  if (global.internalPerfLog || global.internalSlowIo) {
    return qv::Refusal(
        u"--forensic writes no diagnostics file: it does not combine with the internal measurement options");
  }
  if (global.newWindow || global.newInstance || global.safeMode || global.autostart) {
    return qv::Refusal(
        u"--forensic runs its own session: it does not combine with --new-window, --new-instance, "
        u"--safe-mode or "
        u"--autostart");
  }
  return {};
}

}  // namespace qv::cli
