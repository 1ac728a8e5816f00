#pragma once
// One source a search session read: an open tab, an event log, a file of a folder scan or a file
// of a file-name search. Hits and the scope ledger's targets name it by its index in the storage.

#include <cstdint>
#include <string>

#include "core/files/FileIdentity.h"
#include "sources/archive/ArchiveKind.h"

namespace qv {

struct SourceRecord {
  std::uint64_t documentId = 0;  // 0 when the source was not an open tab
  bool event = false;            // an event-log tab or file
  std::u16string displayName;
  std::u16string path;  // a file path, an event-log address, or the archive path of an entry
  FileIdentity identity;
  std::uint64_t contentGeneration = 0;  // of the open tab when it was searched
  std::u16string formatId;
  std::uint32_t sourcesMask = 0;
  std::uint64_t size = 0;  // bytes searched
  // An archive entry or a compressed log read where it lies.
  std::u16string archivePath;
  std::u16string entryName;
  ArchiveKind archiveKind = ArchiveKind::None;
  FileIdentity containerIdentity;  // all zero when unknown

  bool isArchiveMember() const { return archiveKind != ArchiveKind::None && !archivePath.empty(); }
  // The member reference of an archive entry or compressed log; the container's identity when
  // known, else the record's own.
  CompressedMemberRef memberRef() const;
};

}  // namespace qv
