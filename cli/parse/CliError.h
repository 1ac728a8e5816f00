#pragma once
// The failure of a command-line step: the message, the command it concerns and the exit code.

#include <string>

#include "cli/text/ExitCode.h"

namespace qv::cli {

struct CliError {
  std::u16string message;
  std::u16string command;  // for the usage hint; may be empty
  int exitCode = InvalidArguments;
};

}  // namespace qv::cli
