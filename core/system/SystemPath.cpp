/*
 * Converts paths for system calls and resolves them through realpath; both functions report
 * failure with the caller's context, and resolvePath passes its input through systemPath first.
 */
#include "core/system/SystemPath.h"

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "core/text/utf/Utf.h"

namespace qv::sys {

Result<std::string> systemPath(std::u16string_view path, const char* context) {
  if (path.find(u'\0') != std::u16string_view::npos) {
    return makeError(ErrorKind::InvalidArgument, context, EINVAL);
  }
  return utf16ToUtf8(path);
}

Result<std::u16string> resolvePath(std::u16string_view path, const char* context) {
  auto native = systemPath(path, context);
  if (!native) return native.error();
  // Given a null buffer, realpath allocates the result, which must go back through free.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(native->c_str(), nullptr), &std::free);
  if (!resolved) return lastError(context);
  return utf8ToUtf16(resolved.get());
}

}  // namespace qv::sys
