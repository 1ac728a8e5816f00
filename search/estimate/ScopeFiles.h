#pragma once
// Path arguments of the command line and of the window's start-up, expanded into file paths: a
// wildcard in the file name lists its folder, and an archive entry reference ("logs.zip::api/app.log")
// stands for itself.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Error.h"

namespace qv {

// Why an argument gave no paths. The command line ends with `qv::cli::statusForErrorKind(kind)`:
// NotFound for no match, InvalidArgument for a misplaced wildcard or too many matches, and the listing
// error's own kind when the folder could not be listed.
struct ScopeFilesFailure {
  std::u16string message;
  ErrorKind kind = ErrorKind::InvalidArgument;
};

inline constexpr std::size_t kMaxScopeFileMatches = 4'096;

// Appends the paths of one argument to `paths`.
std::optional<ScopeFilesFailure> listScopeFiles(std::u16string_view argument, bool wildcardsAllowed,
                                                std::vector<std::u16string>& paths);
// Expands every argument in order into one list that replaces `arguments`; the first failure leaves
// them as they were.
std::optional<ScopeFilesFailure> listScopeFileArgs(std::vector<std::u16string>& arguments,
                                                   bool wildcardsAllowed);

}  // namespace qv
