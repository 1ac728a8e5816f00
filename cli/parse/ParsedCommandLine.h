#pragma once
// The result of parsing a command line, handed to the entry point.

#include "cli/parse/GlobalOptions.h"
#include "cli/parse/Request.h"

namespace qv::cli {

struct CommandSpec;

struct ParsedCommandLine {
  GlobalOptions global;
  Request request;
  const CommandSpec* command = nullptr;
  bool implicitOpen = false;
};

}  // namespace qv::cli
