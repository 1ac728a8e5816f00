#include "app/alertsview/AlertFileLocation.h"

#include <string_view>
#include <vector>

#include "alerts/history/AlertHistory.h"
#include "app/alertsview/AlertEventText.h"
#include "documents/session/DocumentSession.h"
#include "sources/archive/ArchiveEntrySource.h"
#include "sources/archive/ArchiveKind.h"
#include "sources/file/FileIdentity.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

enum class CopyCheck : std::uint8_t { holds, differs, tooDeep };

// Whether the decoded copy holds, at the event's offset, the bytes the history's fingerprint was made of.
CopyCheck checkCompressedCopy(const std::u16string& copy, const AlertFileBytes& bytes) {
  const FileFingerprint& around = bytes.around;
  if (around.fingerprint == 0 || bytes.offset < around.fpBefore) return CopyCheck::differs;
  std::vector<std::uint8_t> read(std::size_t{around.fpBefore} + around.fpMatch + around.fpAfter);
  const Result<std::size_t> got = readCompressedLogAt(copy, bytes.offset - around.fpBefore, read);
  if (!got) return got.error().kind == ErrorKind::ShareBusy ? CopyCheck::tooDeep : CopyCheck::differs;
  return *got == read.size() && fnv1a64(read) == around.fingerprint ? CopyCheck::holds : CopyCheck::differs;
}

// The compressed copy of a file a rotation renamed, known by the bytes around the match; else a copy
// whose record lies too deep to check, as compressedTooDeep.
std::optional<AlertFileLocation> findCompressedCopy(const FileIdentity& identity, const std::u16string& path,
                                                    const AlertHistory& history,
                                                    const AlertFileBytes& bytes) {
  std::vector<std::u16string> renamedTo;
  std::optional<std::u16string> unchecked;
  if (const std::optional<RotationRecord> rotation = history.lastRotationOf(identity))
    renamedTo.push_back(rotation->to);
  for (const RotationRecord& rotation : history.rotationsFrom(path)) renamedTo.push_back(rotation.to);
  for (const std::u16string& to : renamedTo)
    // What a rotation's compression step makes of the renamed file.
    for (const std::u16string_view suffix : compressionSuffixes()) {
      std::u16string copy = to + std::u16string(suffix);
      const CopyCheck check = checkCompressedCopy(copy, bytes);
      if (check == CopyCheck::holds) return AlertFileLocation{AlertFileKind::compressed, 0, std::move(copy)};
      if (check == CopyCheck::tooDeep && !unchecked) unchecked = std::move(copy);
    }
  if (unchecked) return AlertFileLocation{AlertFileKind::compressedTooDeep, 0, std::move(*unchecked)};
  return std::nullopt;
}

bool pathHasIdentity(const std::u16string& path, const FileIdentity& identity) {
  if (identity == FileIdentity{} || path.empty()) return false;
  const PathObservation seen = fileIdentityOf(path);
  return seen.exists && compareIdentity(seen.identity, identity);
}

}  // namespace

AlertFileLocation locateAlertFile(const FileIdentity& identity, const std::u16string& path,
                                  const Workspace* workspace, const AlertHistory* history,
                                  const AlertFileBytes* bytes) {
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
  if (known && history != nullptr && bytes != nullptr)
    if (std::optional<AlertFileLocation> copy = findCompressedCopy(identity, path, *history, *bytes))
      return std::move(*copy);
  // Without a recorded identity a file at the path is the best there is.
  if (!known && !path.empty() && fileIdentityOf(path).exists) return {AlertFileKind::samePath, 0, path};
  return {};
}

}  // namespace qv::app
