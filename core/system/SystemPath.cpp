#include "core/system/SystemPath.h"

#include <cerrno>

#include "core/text/Utf.h"

namespace qv::sys {

Result<std::string> systemPath(std::u16string_view path, const char* context) {
  if (path.find(u'\0') != std::u16string_view::npos) {
    return makeError(ErrorKind::InvalidArgument, context, EINVAL);
  }
  return utf16ToUtf8(path);
}

}  // namespace qv::sys
