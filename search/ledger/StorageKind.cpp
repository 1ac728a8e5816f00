/*
 * Maps an archive kind to the way a source's bytes are stored, and that storage kind to its
 * written name; both fall back to a plain file.
 */
#include "search/ledger/StorageKind.h"

namespace qv {

std::u16string_view storageKindName(StorageKind kind) {
  switch (kind) {
    case StorageKind::plainFile:
      return u"plainFile";
    case StorageKind::gzipStream:
      return u"gzipStream";
    case StorageKind::zstdStream:
      return u"zstdStream";
    case StorageKind::zipEntry:
      return u"zipEntry";
    case StorageKind::tarEntry:
      return u"tarEntry";
    case StorageKind::rarEntry:
      return u"rarEntry";
    case StorageKind::sevenZipEntry:
      return u"sevenZipEntry";
    case StorageKind::xzStream:
      return u"xzStream";
    case StorageKind::bzip2Stream:
      return u"bzip2Stream";
    case StorageKind::lz4Stream:
      return u"lz4Stream";
  }
  // Only a value outside the enumeration gets here; it is named as a plain file rather than left
  // empty.
  return u"plainFile";
}

StorageKind storageKindOfArchive(ArchiveKind kind) {
  switch (kind) {
    case ArchiveKind::Gzip:
      return StorageKind::gzipStream;
    case ArchiveKind::Zstd:
      return StorageKind::zstdStream;
    case ArchiveKind::Zip:
      return StorageKind::zipEntry;
    // A compressed tar counts by its members, not by its outer compression: TarGz gives tarEntry,
    // while Gzip alone gives gzipStream.
    case ArchiveKind::TarGz:
    case ArchiveKind::TarZst:
    case ArchiveKind::Tar:
    case ArchiveKind::TarXz:
    case ArchiveKind::TarBz2:
    case ArchiveKind::TarLz4:
      return StorageKind::tarEntry;
    case ArchiveKind::Rar:
      return StorageKind::rarEntry;
    case ArchiveKind::SevenZip:
      return StorageKind::sevenZipEntry;
    case ArchiveKind::Xz:
      return StorageKind::xzStream;
    case ArchiveKind::Bzip2:
      return StorageKind::bzip2Stream;
    case ArchiveKind::Lz4:
      return StorageKind::lz4Stream;
    // Listed instead of a default case, so that a compiler can warn about an archive kind added
    // without a storage kind.
    case ArchiveKind::None:
      break;
  }
  return StorageKind::plainFile;
}

}  // namespace qv
