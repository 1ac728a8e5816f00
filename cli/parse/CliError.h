#pragma once
// The failure of a command-line step: the message, the command it concerns and the exit code.

#include <cstdint>
#include <string>

#include "cli/text/ExitCode.h"

namespace qv::cli {

// What a refusal is, where a later step answers some refusals otherwise.
enum class CliErrorKind : std::uint8_t { Other = 0, UnknownOption = 1 };

struct CliError {
  std::u16string message;
  std::u16string command;  // for the usage hint; may be empty
  int exitCode = InvalidArguments;
  CliErrorKind kind = CliErrorKind::Other;
};

}  // namespace qv::cli
