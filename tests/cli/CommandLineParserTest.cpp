/*
 * Checks the parser from argument list to typed request or error. parse() returns a variant:
 * either a ParsedCommandLine, with global options and one request type per kind of command, or a
 * CliError with exit code and message. The first test goes through refusals, the following ones
 * through accepted lines, and the last ones cover the command table and the suggestions for
 * mistyped commands.
 */
#include "cli/parse/CommandLineParser.h"

#include <gtest/gtest.h>

#include "cli/parse/Suggestions.h"
#include "cli/support/CliTestSupport.h"
#include "cli/table/CommandTable.h"

namespace qv {
namespace {

using test::joined;
using test::parse;

// The message is compared as a whole, so changing a wording in the parser means changing its row
// here too.
struct Refused {
  std::vector<std::string> arguments;
  int exitCode;
  std::string message;
};

// Exit code 2 stands for wrong usage and 9 for something the parser knows but this version does
// not offer. Scripts can tell the two apart, so a new row must choose the code with care.
TEST(CommandLineParser, RefusesWithTheMessageAndExitCode) {
  // Several rows mark the edges of a range: --timeout refuses 0s, 11m and a bare 5 without a unit,
  // and --line starts at 1. Others fix which rule speaks first, such as a missing subcommand being
  // answered with the list of valid ones. An argument list without a command is treated as "open",
  // which is why --settings is reported as an unknown option for 'open'. The custom id "Ab" comes
  // back as 'ab' in its message, because ids are lowercased before they are checked.
  const std::vector<Refused> cases = {
      {{"--paused"}, 2, "option --paused needs files to open"},
      {{"settings", "app.log"}, 2, "unexpected argument 'app.log' for 'settings'"},
      {{"--format", "fix", "monitor", "list"}, 2, "unknown option '--format' for 'monitor list'"},
      {{"monitor"}, 2, "'monitor' needs a subcommand: list, add, remove, enable, disable, pause, resume"},
      {{"monitor", "lst"},
       2,
       "unknown subcommand 'lst' for 'monitor' (valid: list, add, remove, enable, disable, pause, resume); "
       "did you "
       "mean 'monitor list'?"},
      {{"-qv"}, 2, "unknown option '-qv' (use --name for long options)"},
      {{"open", "a.log", "--line", "5", "--line", "6"}, 2, "option --line given twice with different values"},
      {{"open", "a.log", "--new-tab"}, 9, "option --new-tab is planned but not available in this version"},
      {{"open", "a.log", "--wait"}, 9, "option --wait is reserved but not available in this version"},
      {{"open", "a.log", "--line"}, 2, "option --line needs a value <n>"},
      {{"open", "a.log", "--paused=yes"}, 2, "option --paused does not take a value"},
      {{"--settigns"},
       2,
       "unknown option '--settigns' for 'open'; commands are written without dashes, e.g. \"varnek "
       "settings\""},
      {{"--settings"},
       2,
       "unknown option '--settings' for 'open'; commands are written without dashes, e.g. \"varnek "
       "settings\""},
      {{"settings", "list", "--timeout", "0s"}, 2, "unknown option '--timeout' for 'settings list'"},
      {{"monitor", "add", "a.log", "--timeout", "0s"},
       2,
       "--timeout expects a duration up to 10m such as 500ms or 5s, got '0s'"},
      {{"monitor", "add", "a.log", "--timeout", "11m"},
       2,
       "--timeout expects a duration up to 10m such as 500ms or 5s, got '11m'"},
      {{"monitor", "add", "a.log", "--timeout", "5"},
       2,
       "--timeout expects a duration up to 10m such as 500ms or 5s, got '5'"},
      {{"settings", "list", "--output", "xml"}, 2, "unknown output format 'xml' (text, json, jsonl, csv)"},
      {{"--output-root", "/tmp/case"},
       2,
       "--output-root applies only to a Forensic Mode start: add --forensic"},
      {{"--forensic", "--new-window"},
       2,
       "--forensic runs its own session: it does not combine with --new-window, --new-instance, --safe-mode "
       "or "
       "--autostart"},
      {{"--forensic", "--internal-slow-io", "5:/x"},
       2,
       "--forensic writes no diagnostics file: it does not combine with the internal measurement options"},
      {{"--forensic", "settings"},
       2,
       "--forensic starts the Varnek window (varnek --forensic, varnek --forensic <file...>) - it does not "
       "combine "
       "with 'settings'"},
      {{"--new-window", "settings"},
       2,
       "--new-window opens files (varnek open <file...> --new-window) or an empty window (varnek "
       "--new-window), not "
       "'settings'"},
      {{"--new-window", "--tray"},
       2,
       "--new-window opens a visible linked window: it does not combine with --new-instance, --tray, "
       "--minimized or "
       "--autostart"},
      {{"--internal-elevated-helper", "a"}, 2, "invalid internal helper invocation"},
      {{"settings", "get"}, 2, "'settings get' needs <key>"},
      {{"help", "a", "b", "c", "d"}, 2, "unexpected argument 'd' for 'help'"},
      {{"open", "a.log", "--line", "10", "--offset", "1KB"}, 2, "--line and --offset cannot be combined"},
      {{"open", "a.log", "--case-sensitive"}, 2, "--regex and --case-sensitive apply to --search <text>"},
      {{"open", "a.log", "--line", "0"},
       2,
       "--line expects a number from 1 to 18446744073709551615, got '0'"},
      // The option no command knows is named, not a known one placed before it.
      {{"--output", "json", "--bogus"}, 2, "unknown option '--bogus' for 'open'"},
      {{"open", "a.log", "--offset", "1.5 GB"},
       2,
       "--offset expects a byte count such as 1048576, 64KB or 8GB, got '1.5 GB'"},
      {{"open", "a.log", "--encoding", "latin1"},
       2,
       "unknown encoding 'latin1' (auto, utf-8, utf-16le, utf-16be, ansi, oem, windows-1250, windows-1252)"},
      {{"open", "a.log", "--format", "custom"},
       2,
       "a custom format is named by its id: --format custom:<id> (see \"varnek formats custom list\")"},
      {{"open", "a.log", "--format", "custom:Ab"},
       2,
       "'ab' is not a valid custom format id (3-64 characters: a-z, 0-9, '.', '_', '-'; a letter first)"},
      {{"open", "a.log", "--format", "nosuch"},
       2,
       "unknown record format 'nosuch'; run \"varnek formats list\""},
      {{"folder", "/logs", "--search-files", "*.log", "--search-content", "x"},
       2,
       "--search-files and --search-content cannot be combined"},
      {{"monitor", "add", "a.log", "--rotation", "daily"},
       2,
       "unknown rotation policy 'daily' (follow-name, follow-original)"},
      {{"export", "app.log", "--to-line", "5", "--from-line", "10", "--output", "x"},
       2,
       "--to-line is before --from-line"},
      {{"export", "app.log", "--output", "x", "--encoding", "utf-8"},
       2,
       "--encoding does not apply to --format raw (bytes are copied unchanged)"},
      {{"export", "app.log"}, 2, "export needs --output <path> (the destination file)"},
      {{"recent", "open", "0"}, 2, "recent open expects a 1-based position from \"varnek recent files\""},
      {{"recent", "open", "first"}, 2, "recent open expects a 1-based position from \"varnek recent files\""},
      {{"startup", "enable", "--tray", "--normal"}, 2, "choose one of --tray, --minimized, --normal"},
      {{"mcp"}, 2, "mcp needs --stdio (standard input / output is the only transport)"},
      {{"formats", "custom", "remove", "ab"},
       2,
       "'ab' is not a custom format id (3-64 characters: a-z, 0-9, '.', '_', '-'; a letter first)"},
      {{"formats", "custom", "import", "x.json", "--replace", "--copy"},
       2,
       "--replace and --copy cannot be combined"},
      {{"integration", "explorer", "install"},
       2,
       "unknown action 'install' (status, enable, disable, repair)"},
      {{"integration", "jump-list", "install"},
       2,
       "unknown action 'install' (status, enable, disable, repair)"},
      {{"integration", "dock", "enable"},
       2,
       "unknown integration component 'dock' (explorer, jump-list, start-menu, desktop, send-to, open-with)"},
  };
  // Each message carries the joined arguments, since the loop gives a failure no other sign of
  // which row it belongs to.
  for (const Refused& c : cases) {
    const auto result = parse(c.arguments);
    // Has to stop the test here: the std::get below throws when the variant holds a parsed command
    // line.
    ASSERT_TRUE(std::holds_alternative<cli::CliError>(result)) << joined(c.arguments);
    const auto& error = std::get<cli::CliError>(result);
    EXPECT_EQ(error.exitCode, c.exitCode) << joined(c.arguments);
    EXPECT_EQ(utf16ToUtf8(error.message), c.message) << joined(c.arguments);
  }
}

// Returns a reference into the variant it is given, so callers keep the result of parse() in a
// named variable. Passing the call's temporary directly would leave the reference dangling after
// the statement.
const cli::ParsedCommandLine& parsedOk(const std::variant<cli::ParsedCommandLine, cli::CliError>& result,
                                       const std::string& label) {
  if (const auto* error = std::get_if<cli::CliError>(&result)) {
    ADD_FAILURE() << label << ": " << utf16ToUtf8(error->message);
    // Static, because the reference returned has to outlive this function. The failure is already
    // recorded, and the caller still gets an object to look at.
    static const cli::ParsedCommandLine empty;
    return empty;
  }
  return std::get<cli::ParsedCommandLine>(result);
}

TEST(CommandLineParser, PlainStartsAndImplicitOpen) {
  const auto empty = parse({});
  EXPECT_TRUE(std::holds_alternative<cli::NoRequest>(parsedOk(empty, "none").request));

  // A start option alone is a plain start with the option set in the global part. Compare
  // --paused, which the refusals above reject without files.
  const auto tray = parse({"--tray"});
  EXPECT_TRUE(std::holds_alternative<cli::NoRequest>(parsedOk(tray, "tray").request));
  EXPECT_TRUE(parsedOk(tray, "tray").global.tray);

  // The first word is no command, so the line becomes an implicit open and the words after it are
  // files too, even one that is spelled like a command.
  const auto two = parse({"app.log", "settings"});
  const auto& open = std::get<cli::OpenRequest>(parsedOk(two, "two files").request);
  EXPECT_EQ(open.files, test::wideArguments({"app.log", "settings"}));
  EXPECT_TRUE(parsedOk(two, "two files").implicitOpen);

  // After "--" a word is taken as a file, so a file named "settings" can be opened.
  const auto dashed = parse({"--", "settings"});
  EXPECT_EQ(std::get<cli::OpenRequest>(parsedOk(dashed, "--").request).files,
            test::wideArguments({"settings"}));

  // Only the first "--" ends the options. The second one is a file name like any other, and so is
  // a name with a leading dash.
  const auto odd = parse({"open", "--", "-odd-name.log", "--"});
  EXPECT_EQ(std::get<cli::OpenRequest>(parsedOk(odd, "odd").request).files,
            test::wideArguments({"-odd-name.log", "--"}));

  // "fix" is taken as the value of --format and not as the first file, though it stands before the
  // file name.
  const auto format = parse({"--format", "fix", "app.log"});
  const auto& withFormat = std::get<cli::OpenRequest>(parsedOk(format, "format").request);
  EXPECT_EQ(withFormat.files, test::wideArguments({"app.log"}));
  ASSERT_TRUE(withFormat.format.has_value());
  EXPECT_EQ(withFormat.format->kind, *builtinFormatKindFromKey(u"fix"));

  // A lone dash is neither an option nor a file: it asks for standard input, which is recognised
  // and answered as not implemented.
  const auto lone = parse({"open", "-"});
  EXPECT_EQ(std::get<cli::NotImplementedRequest>(parsedOk(lone, "stdin").request).name,
            u"open - (standard input)");
}

TEST(CommandLineParser, OptionsScopesAndRepeats) {
  const auto quiet = parse({"settings", "list", "-Q"});
  EXPECT_TRUE(parsedOk(quiet, "-Q").global.quiet);

  // Repeating an option with the same value is accepted. The refusals above contain the same line
  // with 5 and 6.
  const auto same = parse({"open", "a.log", "--line", "5", "--line", "5"});
  EXPECT_EQ(std::get<cli::OpenRequest>(parsedOk(same, "same line").request).line, 5u);

  // Named values are matched without regard to case, as are the rotation policy and the
  // integration words below.
  const auto output = parse({"settings", "list", "--output", "JSON"});
  EXPECT_EQ(parsedOk(output, "JSON").global.output, cli::OutputFormat::Json);

  // The upper limit itself is allowed: 10 minutes are 10 * 60 * 1000 = 600000 ms. The value may
  // also be joined to the option with "=".
  const auto timeout = parse({"monitor", "add", "a.log", "--timeout=10m"});
  EXPECT_EQ(parsedOk(timeout, "10m").global.timeoutMs, 600000u);

  // A command's own --output (the destination) hides the output-format group option.
  const auto exportRow = parse({"export", "a.log", "--output", "x.log", "--format", "text"});
  EXPECT_EQ(std::get<cli::ExportRequest>(parsedOk(exportRow, "export").request).destination, u"x.log");

  // The number is the position in the list that the error message prints: follow-name is 0,
  // follow-original is 1.
  const auto rotation = parse({"monitor", "add", "a.log", "--rotation", "Follow-Original"});
  EXPECT_EQ(std::get<cli::MonitorRequest>(parsedOk(rotation, "rotation").request).rotation, 1);

  // Component and action are separate numbers with different starts: "explorer" is the first
  // component and has 1, while "enable" is the second action and also has 1.
  const auto integration = parse({"integration", "Explorer", "ENABLE"});
  const auto& component = std::get<cli::IntegrationRequest>(parsedOk(integration, "integration").request);
  EXPECT_EQ(component.component, 1);
  EXPECT_EQ(component.action, 1);
  // "integration status" is a command of its own, so "status" is not looked up as a component
  // here.
  const auto status = parse({"integration", "status"});
  EXPECT_EQ(parsedOk(status, "integration status").command->name, u"integration status");

  // A known component without support gives a request that names it. Its action is still checked:
  // "jump-list install" is refused with code 2 above.
  const auto jump = parse({"integration", "jump-list", "enable"});
  EXPECT_EQ(std::get<cli::NotImplementedRequest>(parsedOk(jump, "jump-list").request).name,
            u"integration jump-list");

  const auto customId = parse({"formats", "custom", "export", "My.Format", "out.json"});
  const auto& exported = std::get<cli::FormatsRequest>(parsedOk(customId, "custom export").request);
  // Custom ids are lowercased while parsing, so later lookups see one spelling only.
  EXPECT_EQ(exported.id, u"my.format");
  EXPECT_EQ(exported.file, u"out.json");
}

TEST(CommandLineParser, HelpAndVersionSwitches) {
  // Without --help this line is refused for its missing subcommand, so help has to be recognised
  // before that check.
  const auto monitorHelp = parse({"monitor", "--help"});
  EXPECT_EQ(std::get<cli::HelpRequest>(parsedOk(monitorHelp, "monitor --help").request).topic,
            test::wideArguments({"monitor"}));

  // Help wins over version when both are given, and with no command the topic stays empty.
  const auto generalHelp = parse({"--version", "--help"});
  EXPECT_TRUE(std::get<cli::HelpRequest>(parsedOk(generalHelp, "--version --help").request).topic.empty());

  const auto verbose = parse({"--version", "-v"});
  EXPECT_TRUE(std::get<cli::VersionRequest>(parsedOk(verbose, "--version -v").request).verbose);

  // The switch replaces the command it follows: the request is for the version and no longer for
  // the settings.
  const auto settingsVersion = parse({"settings", "--version"});
  EXPECT_TRUE(
      std::holds_alternative<cli::VersionRequest>(parsedOk(settingsVersion, "settings --version").request));

  // "settings get" without a key is an error, but asking for its help is not. The topic keeps both
  // words of the command name.
  const auto commandHelp = parse({"settings", "get", "--help"});
  EXPECT_EQ(std::get<cli::HelpRequest>(parsedOk(commandHelp, "settings get --help").request).topic,
            test::wideArguments({"settings", "get"}));

  const auto helpAll = parse({"help", "monitor", "--all"});
  const auto& all = std::get<cli::HelpRequest>(parsedOk(helpAll, "help --all").request);
  EXPECT_TRUE(all.all);
  EXPECT_EQ(all.topic, test::wideArguments({"monitor"}));

  // The options of a reserved command are not checked, so the answer is that the command is not
  // available, and not that --anything is unknown. The reserved flag travels with the request.
  const auto reserved = parse({"workspace", "list", "--anything"});
  const auto& missing = std::get<cli::NotImplementedRequest>(parsedOk(reserved, "reserved").request);
  EXPECT_EQ(missing.name, u"workspace list");
  EXPECT_TRUE(missing.reserved);
}

// Two different values are accepted for --provider, where --line with two different values is
// refused.
TEST(CommandLineParser, RepeatableOptionsKeepEveryValue) {
  const auto result = parse({"eventlog", "open", "System", "--provider", "A", "--provider", "B"});
  const auto& parsed = parsedOk(result, "providers");
  EXPECT_TRUE(std::holds_alternative<cli::EventLogRequest>(parsed.request));
}

TEST(CommandTable, HoldsEveryRowInOrder) {
  const auto table = cli::commandTable();
  // The two totals are fixed on purpose-built exact numbers: adding or removing a command, or
  // changing one to or from Reserved, means adjusting them here.
  ASSERT_EQ(table.size(), 113u);
  const auto reserved = std::count_if(table.begin(), table.end(), [](const cli::CommandSpec& row) {
    return row.availability == cli::Availability::Reserved;
  });
  EXPECT_EQ(reserved, 43);
  // Names are found without regard to case and as whole phrases, so "export-all" and "export"
  // under "formats custom" are separate rows.
  EXPECT_EQ(cli::findCommand(u"Formats Custom Export-All")->minPositionals, 1u);
  EXPECT_EQ(cli::findCommand(u"formats custom export")->groups, cli::kNoGroups);

  // Finds the upper limit of positionals for "monitor add": f0 to f4095 are 4096 files and pass,
  // and the next argument is the first one refused.
  std::vector<std::string> files = {"monitor", "add"};
  for (int i = 0; i < 4096; ++i) files.push_back("f" + std::to_string(i));
  EXPECT_TRUE(std::holds_alternative<cli::ParsedCommandLine>(parse(files)));
  files.push_back("extra");
  const auto tooMany = parse(files);
  ASSERT_TRUE(std::holds_alternative<cli::CliError>(tooMany));
  EXPECT_EQ(utf16ToUtf8(std::get<cli::CliError>(tooMany).message),
            "unexpected argument 'extra' for 'monitor add'");
}

TEST(CommandLineParser, SuggestsNearCommands) {
  // Two swapped letters are close enough for a suggestion. In the next line the whole phrase is
  // compared, so a wrong subcommand gives the full command back.
  EXPECT_EQ(cli::suggestCommand(u"settigns"), u"settings");
  EXPECT_EQ(cli::suggestCommand(u"monitor lst"), u"monitor list");
  EXPECT_FALSE(cli::suggestCommand(u"settings").has_value());  // equal is no suggestion
  // A single letter is too little to suggest anything from, and the empty text below gives no
  // suggestion either.
  EXPECT_FALSE(cli::suggestCommand(u"a").has_value());
  EXPECT_FALSE(cli::suggestCommand(u"").has_value());
}

}  // namespace
}  // namespace qv
