#include "app/alertsview/AlertFileLocation.h"

#include "alerts/history/AlertHistory.h"
#include "documents/session/DocumentSession.h"
#include "sources/file/FileIdentity.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

bool pathHasIdentity(const std::u16string& path, const FileIdentity& identity) {
  if (identity == FileIdentity{} || path.empty()) return false;
  const PathObservation seen = fileIdentityOf(path);
  return seen.exists && compareIdentity(seen.identity, identity);
}

}  // namespace

AlertFileLocation locateAlertFile(const FileIdentity& identity, const std::u16string& path,
                                  const Workspace* workspace, const AlertHistory* history) {
  const bool known = identity != FileIdentity{};
  if (known && workspace != nullptr) {
    if (const std::optional<std::uint32_t> id = workspace->findDocumentByIdentity(identity)) {
      const DocumentSession* session = workspace->findEntryById(*id);
      return {AlertFileKind::open, *id, session != nullptr ? session->path() : path};
    }
  }
  if (known && history != nullptr) {
    if (const std::optional<RotationRecord> rotation = history->lastRotationOf(identity);
        rotation && pathHasIdentity(rotation->to, identity))
      return {AlertFileKind::moved, 0, rotation->to};
  }
  if (pathHasIdentity(path, identity)) return {AlertFileKind::samePath, 0, path};
  if (history != nullptr) {
    for (const RotationRecord& rotation : history->rotationsFrom(path))
      if (pathHasIdentity(rotation.to, identity)) return {AlertFileKind::renamed, 0, rotation.to};
  }
  // Without a recorded identity a file at the path is the best there is.
  if (!known && !path.empty() && fileIdentityOf(path).exists) return {AlertFileKind::samePath, 0, path};
  return {};
}

}  // namespace qv::app
