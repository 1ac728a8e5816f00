/*
 * Builds the help and version output as strings and prints nothing itself. usageText joins the
 * topic words into one lower-case key and tries, in order, the general page, the fixed topics, an
 * exact command row and a top-level word; the first match decides the page. The pages are
 * assembled from the command and option tables, with usageLine, optionRow and statusSuffix shared
 * between them so that a command or option reads the same wherever it is listed. No state is kept
 * between calls.
 */
#include "cli/text/HelpText.h"

#include "cli/table/CommandTable.h"
#include "cli/text/ExitCode.h"
#include "core/base/Format.h"
#include "core/text/find/CaseText.h"

namespace qv::cli {
namespace {

// Column widths leave out the two blanks that start each row, so option help begins after 2 + 30 =
// 32 characters.
constexpr std::size_t kWordColumn = 16;
constexpr std::size_t kUsageColumn = 44;
constexpr std::size_t kOptionColumn = 30;

// Binary multiples mean that 64KB is 65536, and joined units add up: 1h30m is 90 minutes. This is
// only the description, so it has to be kept in step with the parsers.
constexpr std::u16string_view kValueSyntax =
    u"Value syntax:\n"
    u"  sizes       1024, 64KB, 10MB, 8GB, 1TB (binary multiples; integers only)\n"
    u"  durations   500ms, 5s, 2m, 1h, 24h, 7d, 1h30m (a unit is required)\n"
    u"  times       a duration meaning \"ago\" (24h), a date (2026-10-03, local midnight)\n"
    u"              or an ISO time with zone (2026-10-03T10:00:00Z, 2026-10-03T12:00+02:00)\n"
    u"  wildcards   * and ? in the last path component (/var/log/*.log), expanded by Varnek\n"
    u"  @file       read more arguments from a file, one per line (# comments)\n"
    u"  --          end of options: everything after it is a file name\n"
    u"  -           standard input (planned)\n";

// `text` padded with blanks to `column` characters; at least one blank when it is that long already.
std::u16string padded(std::u16string text, std::size_t column) {
  // "search" in a column of 16 gets 10 blanks. A text of exactly the column width takes the other
  // branch and gets one, so it never runs into the summary.
  text.append(text.size() < column ? column - text.size() : 1, u' ');
  return text;
}

std::u16string_view runsText(RunsIn runs) {
  switch (runs) {
    case RunsIn::Gui:
      return u"GUI";
    case RunsIn::RunningInstance:
      return u"Running instance";
    case RunsIn::InstanceOrHeadless:
      return u"Instance or headless";
    case RunsIn::Internal:
      return u"Internal";
    case RunsIn::Headless:
      // Leaves the switch for the return below, which also answers for a value outside the enum.
      // Without a default label, compilers can warn about a new enumerator that has no case.
      break;
  }
  return u"Headless";
}

std::u16string generalUsage(bool all, std::u16string_view version) {
  std::u16string text = format(u"Varnek {} - native viewer and live monitor for huge log files\n\n", version);
  text +=
      u"Usage:\n  varnek [options] <file...>               open files (same as \"varnek open\")\n"
      u"  varnek <command> [arguments] [options]\n";
  // A heading is printed when the group differs from that of the last printed word, so words of
  // one group must be adjacent in the table or their heading repeats.
  std::u16string_view previousGroup;
  for (const TopCommand& top : topCommands()) {
    const Availability status = topCommandStatus(top);
    // Skipping happens before the heading is written, so a group whose words are all hidden leaves
    // no empty heading.
    if (!all && status != Availability::Available) continue;
    if (top.group != previousGroup) {
      text += u"\n" + std::u16string(top.group) + u":\n";
      previousGroup = top.group;
    }
    text += u"  " + padded(std::u16string(top.name), kWordColumn) + std::u16string(top.summary) +
            std::u16string(statusSuffix(status)) + u"\n";
  }
  text += u"\nCommon options:\n";
  for (const OptionSpec& option : commonOptions()) text += optionRow(option);
  text +=
      u"\nRun \"varnek help <command>\" for details and examples.\n"
      u"More: \"varnek help --all\" (planned commands), \"varnek help exit-codes\", \"varnek help "
      u"syntax\".\n";
  return text;
}

std::size_t rowsWithFirstWord(std::u16string_view word) {
  std::size_t count = 0;
  for (const CommandSpec& row : commandTable()) {
    // The comparison is case-sensitive, which works because the caller passes the name from the
    // table and not what the user typed.
    if (firstWord(row.name) == word) ++count;
  }
  return count;
}

}  // namespace

std::u16string_view statusSuffix(Availability availability) {
  switch (availability) {
    case Availability::Planned:
      return u"  [planned]";
    case Availability::Reserved:
      return u"  [reserved]";
    case Availability::Available:
      break;
  }
  return {};
}

std::u16string valueSyntaxText() {
  return std::u16string(kValueSyntax);
}

std::u16string optionRow(const OptionSpec& option) {
  // The four blanks take the place of "-h, ", so long names line up with or without a short
  // letter.
  std::u16string left = option.shortLetter != 0
                            ? format(u"-{}, --{}", std::u16string(1, option.shortLetter), option.longName)
                            : format(u"    --{}", option.longName);
  // "    --timeout <duration>" has 24 characters, so padding adds 6 blanks to reach the option
  // column.
  if (option.takesValue()) left += format(u" <{}>", option.valueName);
  return u"  " + padded(std::move(left), kOptionColumn) + std::u16string(option.help) +
         std::u16string(statusSuffix(option.availability)) + u"\n";
}

std::u16string usageLine(const CommandSpec& command) {
  std::u16string line = u"varnek " + std::u16string(command.name);
  if (!command.arguments.empty()) line += u" " + std::u16string(command.arguments);
  // Only the row's own options and its groups count. A command that takes nothing but the common
  // options shows no [options].
  if (!command.options.empty() || command.groups != kNoGroups) line += u" [options]";
  return line;
}

std::u16string commandHelp(const CommandSpec& command) {
  std::u16string text = u"Usage: " + usageLine(command) + u"\n";
  // The seven blanks are the width of "Usage: " and align this second form, in which the word
  // "open" is left out.
  if (command.name == u"open") text += u"       varnek <file...> [options]\n";
  text += u"\n" + std::u16string(command.summary) + u".\n";
  if (command.availability != Availability::Available) {
    // int{NotImplemented} passes a plain number to format, so the text shows 9.
    text +=
        format(u"\nStatus: {} - not available in this version (exit code {}).\n",
               command.availability == Availability::Planned ? u"Planned" : u"Reserved", int{NotImplemented});
  }
  // Rows are collected first so that the "Options:" heading can be left out when there are none.
  std::u16string rows;
  for (const OptionSpec& option : command.options) rows += optionRow(option);
  for (const unsigned bit : kGroupBits) {
    // Start options are skipped here because they follow under their own heading; otherwise they
    // would appear twice.
    if (bit == kStartOptions || (command.groups & bit) == 0) continue;
    for (const OptionSpec& option : optionGroup(bit)) rows += optionRow(option);
  }
  if (!rows.empty()) text += u"\nOptions:\n" + rows;
  if (command.groups & kStartOptions) {
    text += u"\nStart options (used when Varnek is not running yet):\n";
    for (const OptionSpec& option : startOptions()) text += optionRow(option);
  }
  text += u"\nCommon options: -h/--help, -q/--quiet, -v/--verbose, --portable\n";
  if (!command.helpText.empty()) text += u"\n" + std::u16string(command.helpText);
  text += u"\nRuns: " + std::u16string(runsText(command.runs)) + u".\n";
  return text;
}

std::u16string commandGroupHelp(const TopCommand& top, bool all) {
  std::u16string text = format(u"varnek {} - {}\n\nCommands:\n", top.name, top.summary);
  for (const CommandSpec& row : commandTable()) {
    if (firstWord(row.name) != top.name) continue;
    // Planned rows stay in the list with their suffix even without `all`, unlike in the general
    // usage, which then shows available words only.
    if (!all && row.availability == Availability::Reserved) continue;
    text += u"  " + padded(usageLine(row), kUsageColumn) + std::u16string(row.summary) +
            std::u16string(statusSuffix(row.availability)) + u"\n";
  }
  text += format(u"\nRun \"varnek help {} <command>\" for options and examples.\n", top.name);
  return text;
}

}  // namespace qv::cli

namespace qv {

std::optional<std::u16string> usageText(const std::vector<std::u16string>& topic, bool all,
                                        std::u16string_view version) {
  if (topic.empty()) return cli::generalUsage(all, version);
  std::u16string joined;
  for (const auto& word : topic) {
    if (!joined.empty()) joined += u' ';
    // Row names are words separated by single blanks, so {"Alerts", "ADD"} becomes "alerts add".
    // Lower case is also what the exact comparisons with the fixed topics below rely on.
    joined += toLowerAscii(word);
  }
  // Fixed topics are tested before the tables, so a command row with one of these names could not
  // be reached through help.
  if (joined == u"exit-codes") return cli::exitCodesHelpText();
  if (joined == u"syntax") return cli::valueSyntaxText();
  if (const cli::CommandSpec* command = cli::findCommand(joined)) {
    std::u16string text = cli::commandHelp(*command);
    // A single word can be a command and also the start of longer ones; then the list of its group
    // follows its own help. With just one row the list would only repeat that command, so it is
    // left out.
    const cli::TopCommand* top = topic.size() == 1 ? cli::findTopCommand(joined) : nullptr;
    if (top && cli::rowsWithFirstWord(top->name) > 1) text += u"\n" + cli::commandGroupHelp(*top, all);
    return text;
  }
  // Reached by words that have no row of their own and only introduce subcommands. An unknown
  // topic falls through to nullopt, which lets the caller tell it from a page.
  if (const cli::TopCommand* top = cli::findTopCommand(joined)) return cli::commandGroupHelp(*top, all);
  return std::nullopt;
}

std::u16string versionText(const BuildIdentity& identity, bool verbose) {
  if (!verbose) return u"Varnek " + identity.version + u"\n";
  std::u16string text = format(u"Varnek {}\nbuild: {}\ncommit: {}\narchitecture: {}\n", identity.version,
                               identity.build, identity.commit, identity.architecture);
  // The toolchain line is dropped when empty, while build, commit and architecture are printed
  // even without a value.
  if (!identity.toolchain.empty()) text += format(u"toolchain: {}\n", identity.toolchain);
  return text;
}

}  // namespace qv
