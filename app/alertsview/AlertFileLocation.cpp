#include "app/alertsview/AlertFileLocation.h"

#include <fcntl.h>

#include <string_view>
#include <vector>

#include "alerts/history/AlertHistory.h"
#include "app/alertsview/AlertEventText.h"
#include "core/system/FileCalls.h"
#include "documents/session/DocumentSession.h"
#include "series/rotation/RotationHistory.h"
#include "sources/archive/ArchiveEntrySource.h"
#include "sources/archive/ArchiveKind.h"
#include "sources/file/FileIdentity.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

enum class CopyCheck : std::uint8_t { holds, differs, tooDeep, tooShort };

// The newest previous generations of a log searched for a copy that holds an event's bytes: a
// copy-and-truncate's copy is the newest, and a few later rotations may have pushed it back.
constexpr std::uint32_t kCopyGenerationsChecked = 5;

// Whether the plain file holds, at the event's offset, the bytes the history's fingerprint was made of;
// tooShort when it ends before them (truncated and not written that far again).
CopyCheck checkPlainFile(const std::u16string& path, const AlertFileBytes& bytes) {
  const FileFingerprint& around = bytes.around;
  if (around.fingerprint == 0 || bytes.offset < around.fpBefore) return CopyCheck::differs;
  const std::size_t span = std::size_t{around.fpBefore} + around.fpMatch + around.fpAfter;
  std::vector<std::uint8_t> read(span);
  // Only a regular file: a FIFO at the old path would wait.
  if (!fileIdentityOf(path).regular) return CopyCheck::differs;
  auto file = sys::openFile(path, O_RDONLY | O_NONBLOCK, 0, "locateAlertFile");
  if (!file) return CopyCheck::differs;
  const Result<std::uint64_t> got =
      sys::readFullyAt(file->get(), read.data(), span, bytes.offset - around.fpBefore, "locateAlertFile");
  if (!got) return CopyCheck::differs;
  if (*got < span) return CopyCheck::tooShort;
  return fnv1a64(read) == around.fingerprint ? CopyCheck::holds : CopyCheck::differs;
}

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

// A copy of the log's bytes among its newest previous generations (app.log.1, app.log.1.gz, ...), as a
// copy-and-truncate leaves it: a file of its own, known by the bytes around the match.
std::optional<AlertFileLocation> findCopiedGeneration(const std::u16string& path,
                                                      const AlertFileBytes& bytes) {
  if (path.empty()) return std::nullopt;
  const RotationHistory generations = readRotationHistory(path, std::nullopt, kCopyGenerationsChecked);
  std::optional<std::u16string> unchecked;
  for (const std::u16string& previous : generations.previousPaths) {
    ArchiveKind kind = ArchiveKind::None;
    uncompressedName(previous, &kind);
    if (kind == ArchiveKind::None) {
      if (checkPlainFile(previous, bytes) == CopyCheck::holds)
        return AlertFileLocation{AlertFileKind::copied, 0, previous};
      continue;
    }
    const CopyCheck check = checkCompressedCopy(previous, bytes);
    if (check == CopyCheck::holds) return AlertFileLocation{AlertFileKind::compressed, 0, previous};
    if (check == CopyCheck::tooDeep && !unchecked) unchecked = previous;
  }
  if (unchecked) return AlertFileLocation{AlertFileKind::compressedTooDeep, 0, std::move(*unchecked)};
  return std::nullopt;
}

// How the open document, as it reads its file (a compressed log decoded), holds the event's bytes.
CopyCheck checkOpenDocument(DocumentSession& session, const AlertFileBytes& bytes) {
  const FileFingerprint& around = bytes.around;
  if (bytes.offset < around.fpBefore) return CopyCheck::differs;
  if (bytes.offset + around.fpMatch + around.fpAfter > session.size()) return CopyCheck::tooShort;
  return holdsFingerprint(session, bytes.offset, around) ? CopyCheck::holds : CopyCheck::differs;
}

// How the file at `path` holds them; a compressed log's offsets count in its decoded text, which is not
// read here.
CopyCheck checkFileAtPath(const std::u16string& path, const AlertFileBytes& bytes) {
  ArchiveKind kind = ArchiveKind::None;
  uncompressedName(path, &kind);
  return kind == ArchiveKind::None ? checkPlainFile(path, bytes) : CopyCheck::holds;
}

// The file found by its identity, unless it no longer holds the event's bytes (truncated and written
// again): then the copy the rotation left, or rewritten. A file that now ends before the bytes stays as
// found, for the caller to say its position is past the end.
template <typename Check>
AlertFileLocation checkFoundFile(AlertFileLocation found, Check check, const std::u16string& logPath,
                                 const AlertFileBytes* bytes) {
  if (bytes == nullptr || bytes->around.fingerprint == 0) return found;
  const CopyCheck held = check(*bytes);
  if (held == CopyCheck::holds) return found;
  if (std::optional<AlertFileLocation> copy = findCopiedGeneration(logPath, *bytes)) return std::move(*copy);
  if (held == CopyCheck::tooShort) return found;
  return {AlertFileKind::rewritten, found.documentId, found.path};
}

// The check of the file at `path`.
auto atPath(const std::u16string& path) {
  return [&path](const AlertFileBytes& bytes) { return checkFileAtPath(path, bytes); };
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
      DocumentSession* session = workspace->findEntryById(*id);
      // The file the tab reads: a renamed original it follows, else its path.
      const AlertFileLocation open{AlertFileKind::open, *id,
                                   session != nullptr ? session->follow().watchPath() : path};
      if (session == nullptr) return open;
      return checkFoundFile(
          open, [session](const AlertFileBytes& held) { return checkOpenDocument(*session, held); }, path,
          bytes);
    }
  }
  if (known && history != nullptr) {
    if (const std::optional<RotationRecord> rotation = history->lastRotationOf(identity);
        rotation && pathHasIdentity(rotation->to, identity))
      return checkFoundFile({AlertFileKind::moved, 0, rotation->to}, atPath(rotation->to), path, bytes);
  }
  if (pathHasIdentity(path, identity))
    return checkFoundFile({AlertFileKind::samePath, 0, path}, atPath(path), path, bytes);
  if (history != nullptr) {
    for (const RotationRecord& rotation : history->rotationsFrom(path))
      if (pathHasIdentity(rotation.to, identity))
        return checkFoundFile({AlertFileKind::renamed, 0, rotation.to}, atPath(rotation.to), path, bytes);
  }
  if (known && history != nullptr && bytes != nullptr)
    if (std::optional<AlertFileLocation> copy = findCompressedCopy(identity, path, *history, *bytes))
      return std::move(*copy);
  // Renamed and compressed before the window looked again, no rotation tells where it went: the log's
  // own generations are searched by the bytes around the match.
  if (known && bytes != nullptr && bytes->around.fingerprint != 0)
    if (std::optional<AlertFileLocation> copy = findCopiedGeneration(path, *bytes)) return std::move(*copy);
  // Without a recorded identity a file at the path is the best there is.
  if (!known && !path.empty() && fileIdentityOf(path).exists) return {AlertFileKind::samePath, 0, path};
  return {};
}

}  // namespace qv::app
