#include "workspace/file/WorkspaceFileStore.h"

#include "core/files/AtomicFile.h"
#include "core/files/FileHelpers.h"
#include "core/text/paths/PathText.h"

namespace qv {
namespace {

constexpr std::u16string_view kBadSuffix = u".bad";

}  // namespace

WorkspaceLoad loadWorkspaceFile(std::u16string_view dataFolder) {
  WorkspaceLoad load;
  load.path = joinPath(dataFolder, kWorkspaceFileName);
  // One byte over the limit, so that the reader names a file too large rather than the read failing.
  auto bytes = readFileBytes(load.path, kMaxWorkspaceFileBytes + 1);
  if (!bytes) {
    load.outcome = bytes.error().kind == ErrorKind::NotFound ? WorkspaceLoadOutcome::Missing
                                                             : WorkspaceLoadOutcome::Unreadable;
    if (load.outcome == WorkspaceLoadOutcome::Unreadable) load.error = bytes.error();
    return load;
  }
  WorkspaceFileDetails details;
  auto snapshot = readWorkspaceFile(*bytes, &details);
  if (snapshot) {
    load.outcome = WorkspaceLoadOutcome::Read;
    load.snapshot = std::move(*snapshot);
    return load;
  }
  load.message = std::move(details.message);
  if (details.newerVersion) {
    load.outcome = WorkspaceLoadOutcome::Newer;
    return load;
  }
  const std::u16string aside = load.path + std::u16string(kBadSuffix);
  if (auto moved = replaceFileRetrying(load.path, aside, kMoveReplaceExisting); !moved) {
    // Not set aside: keep it untouched rather than overwrite what could not be read.
    load.outcome = WorkspaceLoadOutcome::Unreadable;
    load.error = moved.error();
    return load;
  }
  load.outcome = WorkspaceLoadOutcome::SetAside;
  load.path = aside;
  return load;
}

Status saveWorkspaceFile(std::u16string_view dataFolder, const LayoutSnapshotNode& root) {
  if (auto made = ensureDirectory(dataFolder); !made) return made;
  return writeFileAtomic(joinPath(dataFolder, kWorkspaceFileName), writeWorkspaceFile(root));
}

}  // namespace qv
