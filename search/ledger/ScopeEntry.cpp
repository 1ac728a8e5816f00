/*
 * Builds inventory entries from a path and gives the kinds and outcomes their written names. An
 * entry is classified by the path's text: first as an archive member, then by its file name as a
 * container, a compressed stream or a plain file. Folder and event log kinds are not derived here,
 * so a caller that needs one sets it on the entry. Match counts, sizes, format and series also
 * keep their defaults.
 */
#include "search/ledger/ScopeEntry.h"

#include "core/text/display/DisplayText.h"
#include "search/ledger/StorageKind.h"
#include "sources/archive/ArchiveKind.h"
#include "sources/archive/ArchiveMemberRef.h"

namespace qv {

std::u16string_view scopeEntryKindName(ScopeEntryKind kind) {
  switch (kind) {
    case ScopeEntryKind::file:
      return u"file";
    case ScopeEntryKind::compressed:
      return u"compressed";
    case ScopeEntryKind::archiveEntry:
      return u"archiveEntry";
    case ScopeEntryKind::archive:
      return u"archive";
    case ScopeEntryKind::folder:
      return u"folder";
    case ScopeEntryKind::eventLog:
      return u"eventLog";
  }
  // Reached only by a value outside the enumeration; without a default case, a compiler can warn
  // when a new kind has no name.
  return u"file";
}

std::u16string_view scopeOutcomeName(ScopeOutcome outcome) {
  switch (outcome) {
    case ScopeOutcome::searched:
      return u"searched";
    case ScopeOutcome::incomplete:
      return u"incomplete";
    case ScopeOutcome::failed:
      return u"failed";
    case ScopeOutcome::skipped:
      return u"skipped";
    case ScopeOutcome::excluded:
      return u"excluded";
    case ScopeOutcome::notRead:
      return u"notRead";
  }
  return u"searched";
}

ScopeEntry makeScopeEntry(std::u16string_view path, ScopeOutcome outcome, std::u16string_view reason,
                          std::uint32_t sourcesMask) {
  ScopeEntry e;
  e.outcome = outcome;
  e.reason = std::u16string(reason);
  e.scopes = sourcesMask;
  // For "logs.zip::api/api.log" the path is "logs.zip", the entry "api/api.log", the name
  // "logs.zip :: api/api.log" and the storage "zipEntry".
  if (auto member = splitMemberPath(path)) {
    // The outer file's name decides the format and storage, so a .gz member of a zip is still
    // stored as a zip entry.
    const ArchiveKind archive = archiveKindOfName(fileNameOfPath(member->first));
    e.kind = ScopeEntryKind::archiveEntry;
    e.path = member->first;
    e.entry = member->second;
    e.name = std::u16string(fileNameOfPath(member->first)) + u" :: " + member->second;
    e.archiveFormat = std::u16string(archiveFormatName(archive));
    e.storage = std::u16string(storageKindName(storageKindOfArchive(archive)));
    return e;
  }
  e.path = std::u16string(path);
  e.name = std::u16string(fileNameOfPath(path));
  const ArchiveKind archive = archiveKindOfName(e.name);
  // Storage stays empty for a container: storageKindOfArchive would describe one of its members,
  // such as zipEntry for a zip.
  if (isContainerKind(archive)) {
    e.kind = ScopeEntryKind::archive;
    e.archiveFormat = std::u16string(archiveFormatName(archive));
  } else if (isCompressedStreamKind(archive)) {
    e.kind = ScopeEntryKind::compressed;
    e.archiveFormat = std::u16string(archiveFormatName(archive));
    e.storage = std::u16string(storageKindName(storageKindOfArchive(archive)));
  } else {
    e.kind = ScopeEntryKind::file;
    e.storage = std::u16string(storageKindName(StorageKind::plainFile));
  }
  return e;
}

}  // namespace qv
