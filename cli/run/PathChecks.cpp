/*
 * Each call asks the system about the path anew, and an empty path or a failed lookup counts as
 * no.
 */
#include "cli/run/PathChecks.h"

#include "core/system/FileFacts.h"

namespace qv {

bool pathExists(std::u16string_view path) {
  return !path.empty() && sys::factsOfPath(path, true, "pathExists").hasValue();
}

bool isExistingFolder(std::u16string_view path) {
  if (path.empty()) return false;
  const auto facts = sys::factsOfPath(path, true, "isExistingFolder");
  return facts && facts->isDirectory();
}

}  // namespace qv
