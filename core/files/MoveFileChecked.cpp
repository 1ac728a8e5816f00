/*
 * The gate's answer for the target decides whether the rename is tried, once, without the retries
 * of replaceFileRetrying or its optional folder flush.
 */
#include "core/files/MoveFileChecked.h"

#include <cerrno>

#include "core/forensic/ForensicSession.h"
#include "core/system/FileCalls.h"

namespace qv {

Status moveFileChecked(std::u16string_view source, std::u16string_view target) {
  switch (classifyOutputPlace(OutputKind::Rename, target)) {
    case OutputPlace::KeptInMemory:
      return ok();
    case OutputPlace::Refused:
      return errorFromCode(EACCES, "moveFileChecked: Forensic Mode");
    case OutputPlace::Allowed:
      break;
  }
  return sys::renameFile(source, target, "moveFileChecked");
}

}  // namespace qv
