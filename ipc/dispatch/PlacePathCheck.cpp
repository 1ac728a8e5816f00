#include "ipc/dispatch/PlacePathCheck.h"

#include "core/base/Format.h"
#include "core/system/FileFacts.h"

namespace qv {
namespace {

bool isFolder(const std::u16string& path) {
  if (path.empty()) return false;
  const auto facts = sys::factsOfPath(path, true, "checkPlacePaths");
  return facts && facts->isDirectory();
}

}  // namespace

std::optional<PlacePathRefusal> checkPlacePaths(IpcKind kind, const std::vector<std::u16string>& paths) {
  for (const std::u16string& path : paths) {
    if (kind == IpcKind::AddFavorites && !isFolder(path))
      return PlacePathRefusal{PlacePathProblem::MissingFolder, path, format(u"folder not found: {}", path)};
    if (kind == IpcKind::MonitorFiles && isFolder(path))
      return PlacePathRefusal{PlacePathProblem::Folder, path,
                              format(u"'{}' is a folder; monitor files", path)};
  }
  return std::nullopt;
}

}  // namespace qv
