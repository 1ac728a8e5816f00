/*
 * Points the data, settings, recent, alert history and lock paths of a command environment into
 * one temporary folder, so commands do not share these between tests. A test calls run() with the
 * arguments after the program's name; they pass through parsing, path preparation and then
 * execution. The exit code is returned, while the text and the parsed command stay in members for
 * the test to inspect.
 */
#pragma once
// A data folder of its own for each command test, with its own configuration lock folder.

#include <sys/stat.h>

#include "cli/parse/CommandLineParser.h"
#include "cli/run/CommandEnvironment.h"
#include "cli/run/CommandRunner.h"
#include "cli/support/CliTestSupport.h"
#include "support/files/TempFolder.h"

namespace qv::test {

class CommandFixture : public ::testing::Test {
 protected:
  CommandFixture() {
    ::mkdir(folder.path("data").c_str(), 0700);
    ::mkdir(folder.path("lock").c_str(), 0700);
    environment.dataFolder.dataFolder = folder.wide("data");
    environment.dataFolder.settingsFile = folder.wide("data/settings.ini");
    environment.dataFolder.recentFile = folder.wide("data/recent.txt");
    environment.dataFolder.alertHistoryFile = folder.wide("data/alerts.jsonl");
    environment.dataFolder.executableFolder = folder.wide();
    environment.executablePath = folder.wide("varnek");
    environment.lockFolder = folder.wide("lock");
    environment.build.version = u"1.2.3";
  }

  // Parses, prepares and runs as the entry does for a headless or instance-or-headless command.
  int run(const std::vector<std::string>& arguments) {
    // Replaced first, so that text left by an earlier run in the same test cannot satisfy an
    // expectation about this one.
    output = CapturedOutput();
    auto result = parse(arguments);
    // The "parse: " and "prepare: " prefixes tell a test which step stopped the command, as both
    // return early with an exit code of their own.
    if (auto* error = std::get_if<cli::CliError>(&result)) {
      output.err = "parse: " + utf16ToUtf8(error->message);
      return error->exitCode;
    }
    parsed = std::get<cli::ParsedCommandLine>(result);
    if (auto refused = cli::prepareCommandPaths(parsed)) {
      output.err = "prepare: " + utf16ToUtf8(refused->message);
      return refused->exitCode;
    }
    if (cli::chooseRole(parsed) == cli::Role::Headless) return cli::runHeadless(parsed, environment, output);
    return sendToRunningInstance(parsed, environment, output);
  }

  TempFolder folder;
  cli::CommandEnvironment environment;
  cli::ParsedCommandLine parsed;
  CapturedOutput output;
};

}  // namespace qv::test
