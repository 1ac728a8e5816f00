/*
 * Cuts and normalizes paths purely as text for the access decisions.
 */
#include "ai/access/AiAccessPaths.h"

#include "sources/file/PathHelpers.h"

namespace qv {

std::u16string normalizeAccessPath(std::u16string_view path) {
  if (path.empty() || path.front() != u'/' || path.find(u'\0') != std::u16string_view::npos) return {};
  return comparablePath(path);
}

// The returned view points into the argument; a text without "/" gives an empty view.
std::u16string_view accessParentFolder(std::u16string_view path) {
  const std::size_t slash = path.rfind(u'/');
  if (slash == std::u16string_view::npos) return {};
  if (slash == 0) return path.substr(0, 1);
  return path.substr(0, slash);
}

// A path ending in "/" has an empty file name, so normalize it first.
std::u16string_view accessFileName(std::u16string_view path) {
  const std::size_t slash = path.rfind(u'/');
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace qv
