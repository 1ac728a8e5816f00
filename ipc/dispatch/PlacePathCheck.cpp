/*
 * Walks the paths in order and stops at the first one that the change cannot take. notAFile
 * reduces a path to an error kind, which means opposite things to the two changes: a favourite
 * needs IsFolder, a monitored file needs no error.
 */
#include "ipc/dispatch/PlacePathCheck.h"

#include "core/base/Format.h"
#include "core/system/FileFacts.h"
#include "core/system/RegularFile.h"

namespace qv {
namespace {

std::optional<ErrorKind> notAFile(const std::u16string& path) {
  if (path.empty()) return std::nullopt;
  const auto facts = sys::factsOfPath(path, true, "checkPlacePaths");
  if (!facts) return std::nullopt;
  const Status regular = sys::regularFileMode(facts->mode, "checkPlacePaths");
  if (regular) return std::nullopt;
  return regular.error().kind;
}

}  // namespace

std::optional<PlacePathRefusal> checkPlacePaths(IpcKind kind, const std::vector<std::u16string>& paths) {
  for (const std::u16string& path : paths) {
    const std::optional<ErrorKind> refused = notAFile(path);
    // An empty optional never equals IsFolder, so an empty path, a missing one and a regular file
    // are all refused here.
    if (kind == IpcKind::AddFavorites && refused != ErrorKind::IsFolder)
      return PlacePathRefusal{PlacePathProblem::MissingFolder, path, format(u"folder not found: {}", path)};
    // A path whose facts cannot be had gives no error kind, so a file that does not exist yet can
    // be monitored.
    if (kind != IpcKind::MonitorFiles || !refused) continue;
    if (*refused == ErrorKind::IsFolder)
      return PlacePathRefusal{PlacePathProblem::Folder, path,
                              format(u"'{}' is a folder; monitor files", path)};
    // Reading a FIFO or a device in the background would wait for a writer or never end.
    return PlacePathRefusal{PlacePathProblem::NotRegularFile, path,
                            format(u"{}: {}", path, errorKindText(ErrorKind::NotRegularFile))};
  }
  return std::nullopt;
}

}  // namespace qv
