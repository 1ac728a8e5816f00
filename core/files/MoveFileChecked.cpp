#include "core/files/MoveFileChecked.h"

#include <cerrno>
#include <cstdio>

#include "core/forensic/ForensicSession.h"
#include "core/text/PathText.h"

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
  if (::rename(nativePath(source).c_str(), nativePath(target).c_str()) != 0)
    return lastError("moveFileChecked");
  return ok();
}

}  // namespace qv
