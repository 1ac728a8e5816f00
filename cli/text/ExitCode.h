#pragma once
// The process exit codes of the command line, stable between releases.

#include <string>
#include <string_view>

#include "core/base/Error.h"

namespace qv::cli {

enum ExitCode : int {
  Success = 0,
  NoMatch = 1,
  InvalidArguments = 2,
  FileNotFound = 3,
  AccessDenied = 4,
  OperationFailed = 5,
  Cancelled = 6,
  Timeout = 7,
  IntegrationFailed = 8,
  NotImplemented = 9,
  NotRunning = 10,
  ConfirmationRequired = 11,
};

// The exit code a command ends with when an operation failed with an error of this kind.
ExitCode statusForErrorKind(ErrorKind kind);
// "InvalidArguments" and so on; "OperationFailed" for a value outside 0 to 11.
std::u16string_view exitCodeName(int code);
// The text of "varnek help exit-codes".
std::u16string exitCodesHelpText();

}  // namespace qv::cli
