#pragma once
// The front executable, `varnek`: it answers "varnek eventlog query LOG.evtx" itself, with only what that
// query needs loaded, and becomes the full command-line program (varnek-commands) for every other
// command line, with the arguments, environment and standard streams as they are. The full program's
// libraries cost several times such a query to load.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/parse/GlobalOptions.h"

namespace qv::app {

inline constexpr std::string_view kCommandsProgram = "varnek-commands";
// How the front starts the full program: the name it was started by, this role, the front's own path (the
// program the user ran, which finds the window and the reader and is what the desktop entries name),
// then the arguments.
inline constexpr std::string_view kFrontStartRole = "--internal-front-start";

// The forms of "eventlog query LOG" the front answers: LOG names a saved log by its path, with at most
// one each of --all-history or --last N, --xml and --output FORMAT, each as the full program reads it;
// no VARNEK_ variable asks the full program for its diagnostics.
struct FrontSavedLogQuery {
  std::string path;
  bool allHistory = false;
  std::optional<std::uint32_t> last;
  bool xml = false;
  std::optional<cli::OutputFormat> output;
};
std::optional<FrontSavedLogQuery> plainSavedLogQuery(int argc, const char* const* argv,
                                                     const char* const* environment);

class CommandsHandOver;

// The query's answer and exit code, printed only once it is whole; nothing where the full program is to
// answer instead, which says any failure in its own words. A small log is read in this process, and a
// fault while it is read starts `handOver`.
std::optional<int> answerSavedLogQuery(const std::string& programPath, const FrontSavedLogQuery& query,
                                       const CommandsHandOver& handOver);

}  // namespace qv::app
