#pragma once
// The one check of the paths of a favourites or monitoring change, made by the command line before it
// saves or sends the change and by the window before it carries one out: a favourite must be a folder
// that exists, a monitored source must be a file (no folder, FIFO, socket or device).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ipc/message/IpcCommand.h"

namespace qv {

enum class PlacePathProblem : std::uint8_t { MissingFolder, Folder, NotRegularFile };

struct PlacePathRefusal {
  PlacePathProblem problem = PlacePathProblem::MissingFolder;
  std::u16string path;
  // "folder not found: {path}", "'{path}' is a folder; monitor files" or "{path}: not a regular file"
  std::u16string text;
};

// The first path that the change of this kind cannot take; nothing for a removal.
std::optional<PlacePathRefusal> checkPlacePaths(IpcKind kind, const std::vector<std::u16string>& paths);

}  // namespace qv
