#pragma once
// The result of parsing a command line, handed to the entry point.

#include "cli/parse/GlobalOptions.h"
#include "cli/parse/Request.h"

#include <string>
#include <vector>

namespace qv::cli {

struct CommandSpec;

struct ParsedCommandLine {
  GlobalOptions global;
  Request request;
  const CommandSpec* command = nullptr;
  bool implicitOpen = false;
  // Said on standard error before the command runs: what of the command line it leaves out.
  std::vector<std::u16string> warnings;
};

}  // namespace qv::cli
