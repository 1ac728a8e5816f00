#pragma once
// workspace.json in the data folder: saved whole through an atomic replacement, read back once at start.
// A file that cannot be understood is never half applied: a broken one is set aside as
// workspace.json.bad (so the next save starts afresh), and one written by a newer version is left
// exactly as it is.

#include <optional>
#include <string>
#include <string_view>

#include "core/base/Result.h"
#include "workspace/file/WorkspaceFile.h"

namespace qv {

enum class WorkspaceLoadOutcome : std::uint8_t {
  Read = 0,        // the snapshot is there
  Missing = 1,     // no file: the session starts empty, silently
  Unreadable = 2,  // the file could not be read; it is left as it is and must not be overwritten
  Newer = 3,       // written by a newer version; left as it is and must not be overwritten
  SetAside = 4,    // broken; moved to workspace.json.bad
};

struct WorkspaceLoad {
  WorkspaceLoadOutcome outcome = WorkspaceLoadOutcome::Missing;
  std::optional<LayoutSnapshotNode> snapshot;
  std::u16string message;      // the reader's message for Newer and SetAside
  std::optional<Error> error;  // the read or move failure for Unreadable (and a failed move aside)
  std::u16string path;         // the file, or the .bad file once set aside

  // Whether a later save may replace the file.
  bool writable() const {
    return outcome != WorkspaceLoadOutcome::Unreadable && outcome != WorkspaceLoadOutcome::Newer;
  }
};

WorkspaceLoad loadWorkspaceFile(std::u16string_view dataFolder);
Status saveWorkspaceFile(std::u16string_view dataFolder, const LayoutSnapshotNode& root);

}  // namespace qv
