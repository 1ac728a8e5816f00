#pragma once
// Running a parsed command: where it runs, preparing its paths, the headless dispatcher and the hand
// over to the running window.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/output/CliOutput.h"
#include "cli/parse/CliError.h"
#include "cli/run/CommandEnvironment.h"
#include "cli/run/InstanceLink.h"
#include "cli/table/CommandSpec.h"

namespace qv::cli {

enum class Role : std::uint8_t {
  Window = 0,
  RunningInstance = 1,
  InstanceOrHeadless = 2,
  Headless = 3,
  Helper = 4
};

Role chooseRole(const ParsedCommandLine& parsed);

// Makes the request's paths absolute against the current folder and expands the file lists of
// open and monitor; a refusal is printed like a parse error.
std::optional<CliError> prepareCommandPaths(ParsedCommandLine& parsed);
// A single bare word that names no file but resembles a command is refused. A FIFO, socket or device
// among the files is left out with a warning in `parsed`; refused when nothing else is left to open.
std::optional<CliError> checkImplicitOpen(ParsedCommandLine& parsed, std::vector<std::u16string>& files);

int runHeadless(const ParsedCommandLine& parsed, const CommandEnvironment& environment, CliOutput& out);

// The commands a request gives the running window (empty: none).
std::vector<WindowCommand> ipcCommandsForRequest(const Request& request);

}  // namespace qv::cli

namespace qv {

void makePathAbsolute(std::u16string& path);
// Each argument as absolute paths in order; "*" and "?" in the last component expand to the matching
// files of that folder, sorted, when `wildcards` is set.
std::variant<std::vector<std::u16string>, cli::CliError> expandFileArguments(
    const std::vector<std::u16string>& arguments, bool wildcards);

int sendToRunningInstance(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                          CliOutput& out);

}  // namespace qv
