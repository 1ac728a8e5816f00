#pragma once
// The rules that decide whether a path may be written below a Forensic Mode output root, and the
// check of the --output-root argument.

#include <optional>
#include <string>
#include <string_view>

#include "core/base/Checked.h"
#include "core/forensic/ForensicSession.h"

namespace qv {

// Whether a file or folder at `path` may be written in restricted output; a refusal says why, for
// people. The file system is asked as it is now: nothing is cached.
Checked<void> checkBelowOutputRoot(const OutputRootPair& root, std::u16string_view path);

struct OutputRootValidation {
  std::optional<OutputRootPair> root;  // set when the argument names a usable folder
  std::u16string message;              // otherwise why not, for people
};

OutputRootValidation validateOutputRoot(std::u16string_view argument);

}  // namespace qv
