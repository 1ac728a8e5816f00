#include "ipc/instance/ObjectNames.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "core/settings/ConfigLock.h"
#include "core/system/FileFacts.h"
#include "core/text/paths/PathText.h"

namespace qv {
namespace {

std::u16string objectBaseName(std::u16string_view appName) {
  return sanitizeObjectName(appName) + u"-" + sanitizeObjectName(objectNameUserPart());
}

}  // namespace

std::u16string sanitizeObjectName(std::u16string_view name) {
  std::u16string out;
  out.reserve(name.size());
  std::size_t i = 0;
  while (i < name.size()) {
    const std::size_t start = i;
    UChar32 c = 0;
    U16_NEXT(name.data(), i, name.size(), c);
    if (u_isalnum(c) || c == u'-' || c == u'_') {
      out.append(name.substr(start, i - start));
    } else {
      out.append(i - start, u'_');
    }
  }
  return out;
}

std::u16string windowInstanceScope(std::u16string_view scope, std::u16string_view instanceId) {
  return std::u16string(scope) + u".w." + std::u16string(instanceId);
}

std::u16string instanceLockPath(std::u16string_view folder, std::u16string_view appName) {
  return joinPath(folder, objectBaseName(appName) + u".lock");
}

std::u16string instanceSocketPath(std::u16string_view folder, std::u16string_view appName) {
  return joinPath(folder, objectBaseName(appName) + u".sock");
}

bool lockFileInPlace(int fd, std::u16string_view path) {
  const auto open = sys::factsOfHandle(fd, "lockFileInPlace");
  const auto named = sys::factsOfPath(path, false, "lockFileInPlace");
  return open && named && open->device == named->device && open->inode == named->inode;
}

}  // namespace qv
