/*
 * Pins the help, version and exit code texts down to their spacing, because the column layout is
 * part of what is checked. help() asks for a topic and turns the UTF-16 answer into UTF-8 for
 * comparison, and lines() splits a text where single rows matter. Long texts are checked by their
 * start, their end and chosen rows, so unrelated commands can be added without touching these
 * tests. The last test covers how error kinds become exit codes.
 */
#include "cli/text/HelpText.h"

#include <gtest/gtest.h>

#include "cli/table/CommandTable.h"
#include "cli/text/ExitCode.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

std::string help(const std::vector<std::u16string>& topic, bool all = false) {
  const auto text = usageText(topic, all, u"1.2.3");
  return text ? utf16ToUtf8(*text) : std::string("<none>");
}

// Expects text whose last line ends in \n, as the help texts do; start then reaches text.size()
// and the loop ends. Empty lines are kept: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    result.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

TEST(HelpText, GeneralUsageListsAvailableWordsUnderTheirGroups) {
  const std::string text = help({});
  EXPECT_TRUE(
      text.starts_with("Varnek 1.2.3 - native viewer and live monitor for huge log files\n\nUsage:\n"
                       "  varnek [options] <file...>               open files (same as \"varnek open\")\n"
                       "  varnek <command> [arguments] [options]\n\nViewing:\n"
                       "  open            Open files in tabs (live tail by default)\n"));
  // The Viewing heading occurs twice, once above open and once above eventlog, so this search
  // includes the heading to find the second list.
  EXPECT_NE(text.find("\nViewing:\n  eventlog        Event logs (the systemd journal"), std::string::npos);
  EXPECT_NE(text.find("\nConfiguration:\n  portable        Portable mode"), std::string::npos);
  // The word may not occur anywhere in the general help, not even in a description, because search
  // is only planned.
  EXPECT_EQ(text.find("search"), std::string::npos);
  EXPECT_NE(text.find("  -h, --help                    Show help for the command\n"), std::string::npos);
  EXPECT_TRUE(
      text.ends_with("More: \"varnek help --all\" (planned commands), \"varnek help exit-codes\", "
                     "\"varnek help syntax\".\n"));

  // With all set, the commands hidden above appear under their headings, each marked as planned or
  // reserved.
  const std::string all = help({}, true);
  EXPECT_NE(all.find("\nSearch and export:\n  search          Search files and folders (stdout or in Varnek) "
                     " [planned]\n"),
            std::string::npos);
  EXPECT_NE(all.find("  workspace       Saved workspaces  [reserved]\n"), std::string::npos);
  EXPECT_NE(all.find("\nFuture:\n  service "), std::string::npos);
}

TEST(HelpText, CommandAndGroupHelp) {
  const std::string monitor = help({u"monitor"});
  EXPECT_TRUE(
      monitor.starts_with("varnek monitor - Files Varnek keeps monitoring\n\nCommands:\n"
                          "  varnek monitor list [options]               List monitored files\n"));
  // Help for a single group shows its planned commands without all being set, unlike the general
  // usage.
  EXPECT_NE(monitor.find("  varnek monitor pause [options]              Pause all monitoring in the running "
                         "instance  [planned]\n"),
            std::string::npos);
  EXPECT_TRUE(monitor.ends_with("\nRun \"varnek help monitor <command>\" for options and examples.\n"));

  // Topic words are matched without regard to case.
  EXPECT_EQ(help({u"Monitor", u"LIST"}), help({u"monitor", u"list"}));
  EXPECT_EQ(help({u"monitor", u"list"}),
            "Usage: varnek monitor list [options]\n\nList monitored files.\n\nOptions:\n"
            "      --output <format>         Output format: text (default), json, jsonl or csv\n"
            "\nCommon options: -h/--help, -q/--quiet, -v/--verbose, --portable\n\nRuns: Headless.\n");

  // settings is a command and also a group of commands, so its own usage comes first and the
  // group's list follows in the same text.
  const std::string settings = help({u"settings"});
  EXPECT_TRUE(settings.starts_with("Usage: varnek settings [options]\n"));
  EXPECT_NE(settings.find("Runs: GUI.\n\nvarnek settings - Open Settings or read settings in scripts\n"),
            std::string::npos);

  // A planned command still has a full help page, which states the exit code that running it
  // gives.
  const std::string search = help({u"search"});
  EXPECT_NE(search.find("\nStatus: Planned - not available in this version (exit code 9).\n"),
            std::string::npos);
  EXPECT_NE(
      search.find("      --timeout <duration>      How long to wait for the running instance (default 3s)\n"),
      std::string::npos);

  // open has a second usage line because its command word may be left out.
  const std::string open = help({u"open"});
  EXPECT_TRUE(
      open.starts_with("Usage: varnek open <file...> [options]\n       varnek <file...> [options]\n"));
  EXPECT_NE(
      open.find(
          "      --new-tab                 Open another tab even if the file is already open  [planned]\n"),
      std::string::npos);
  EXPECT_NE(open.find("\nStart options (used when Varnek is not running yet):\n      --forensic "),
            std::string::npos);

  EXPECT_EQ(help({u"nothing-here"}), "<none>");
}

TEST(HelpText, ExitCodesAndSyntax) {
  const auto exitLines = lines(help({u"exit-codes"}));
  // One heading and the codes 0 to 11 make 13 lines, so code n stands at index n + 1.
  ASSERT_EQ(exitLines.size(), 13u);
  EXPECT_EQ(exitLines[1], "   0  Success               success");
  // The description starts after 4 columns for the number, 2 spaces, 20 for the longest name,
  // ConfirmationRequired, and 2 more spaces: 28. The lower-case search skips the name Success
  // before it.
  EXPECT_EQ(exitLines[1].find("success"), 28u);
  EXPECT_TRUE(exitLines[11].starts_with("  10  NotRunning"));
  EXPECT_EQ(exitLines[12], "  11  ConfirmationRequired  destructive command needs --yes");
  EXPECT_TRUE(help({u"syntax"}).starts_with("Value syntax:\n  sizes       1024, 64KB"));
}

TEST(HelpText, Version) {
  const BuildIdentity build{u"1.2.3", u"abc", u"Release", u"x86_64", u"2026-01-01", u""};
  EXPECT_EQ(utf16ToUtf8(versionText(build, false)), "Varnek 1.2.3\n");
  // The long form adds the build type, commit and architecture, each on its own line. The fifth
  // value given above appears in neither form.
  EXPECT_EQ(utf16ToUtf8(versionText(build, true)),
            "Varnek 1.2.3\nbuild: Release\ncommit: abc\narchitecture: x86_64\n");
}

// Several error kinds share a code: a sharing violation counts as denied access, and invalid data
// falls under the general failure.
TEST(ExitCodes, FromErrorKinds) {
  EXPECT_EQ(cli::statusForErrorKind(ErrorKind::NotFound), cli::FileNotFound);
  EXPECT_EQ(cli::statusForErrorKind(ErrorKind::SharingViolation), cli::AccessDenied);
  EXPECT_EQ(cli::statusForErrorKind(ErrorKind::InvalidData), cli::OperationFailed);
  EXPECT_EQ(cli::statusForErrorKind(ErrorKind::InvalidArgument), cli::InvalidArguments);
  EXPECT_EQ(cli::statusForErrorKind(ErrorKind::TimedOut), cli::Timeout);
  // A number that is no known exit code gets the name of the general failure instead of an empty
  // one.
  EXPECT_EQ(cli::exitCodeName(42), u"OperationFailed");
}

}  // namespace
}  // namespace qv
