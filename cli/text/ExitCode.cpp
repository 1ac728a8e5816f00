/*
 * Maps error kinds to process exit codes and exit codes to their names and help descriptions.
 * Names and help text read one table indexed by the numeric code, so its rows must stay in the
 * order of the enum in ExitCode.h.
 */
#include "cli/text/ExitCode.h"

#include <array>

#include "core/base/Format.h"

namespace qv::cli {
namespace {

struct ExitCodeText {
  std::u16string_view name;
  std::u16string_view description;
};

constexpr std::array<ExitCodeText, 12> kExitCodes = {{
    {u"Success", u"success"},
    {u"NoMatch", u"a query ran and found nothing"},
    {u"InvalidArguments", u"invalid command line"},
    {u"FileNotFound", u"file or folder not found"},
    {u"AccessDenied", u"access denied"},
    {u"OperationFailed", u"the operation failed"},
    {u"Cancelled", u"cancelled"},
    {u"Timeout", u"timed out (e.g. the running instance did not answer)"},
    {u"IntegrationFailed", u"desktop integration failed"},
    {u"NotImplemented", u"command or option not available in this version"},
    {u"NotRunning", u"the command needs a running Varnek"},
    {u"ConfirmationRequired", u"destructive command needs --yes"},
}};

}  // namespace

// A file locked by another process counts as access denied, and a path of the wrong type as an
// invalid argument. Kinds without a case end as OperationFailed.
ExitCode statusForErrorKind(ErrorKind kind) {
  switch (kind) {
    case ErrorKind::NotFound:
      return FileNotFound;
    case ErrorKind::AccessDenied:
    case ErrorKind::SharingViolation:
      return AccessDenied;
    case ErrorKind::InvalidArgument:
    case ErrorKind::NotRegularFile:
    case ErrorKind::IsFolder:
      return InvalidArguments;
    case ErrorKind::Cancelled:
      return Cancelled;
    case ErrorKind::TimedOut:
      return Timeout;
    default:
      return OperationFailed;
  }
}

std::u16string_view exitCodeName(int code) {
  // The sign is tested before the cast, since -1 would become a huge index.
  if (code < 0 || code >= static_cast<int>(kExitCodes.size())) return kExitCodes[OperationFailed].name;
  return kExitCodes[static_cast<std::size_t>(code)].name;
}

std::u16string exitCodesHelpText() {
  std::u16string text = u"Exit codes (stable between releases):\n";
  for (std::size_t code = 0; code < kExitCodes.size(); ++code) {
    // The longest name, ConfirmationRequired, has 20 characters, so a width of 22 leaves two
    // blanks before the description.
    text += format(u"  {:>2}  {:<22}{}\n", code, kExitCodes[code].name, kExitCodes[code].description);
  }
  return text;
}

}  // namespace qv::cli
