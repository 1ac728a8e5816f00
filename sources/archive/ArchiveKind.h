#pragma once
// Archive kinds chosen by a file's name alone, the names derived from them, and the reference that
// names one member of one archive (or one compressed log).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/files/FileIdentity.h"

namespace qv {

enum class ArchiveKind : std::uint8_t {
  None = 0,
  Gzip = 1,
  Zstd = 2,
  Zip = 3,
  TarGz = 4,
  TarZst = 5,
  Tar = 6,
  Rar = 7,
  SevenZip = 8,
  Xz = 9,
  Bzip2 = 10,
  Lz4 = 11,
  TarXz = 12,
  TarBz2 = 13,
  TarLz4 = 14,
};

// "gzip", "tar.zst" …; "none" for 0 and any value above 14.
std::u16string_view archiveFormatName(ArchiveKind kind);
// "GZIP", "TAR.ZST" …; empty for 0 and any value above 14.
std::u16string_view archiveFormatDisplayName(ArchiveKind kind);
// One log, no entries: gzip, zstd, xz, bzip2, lz4.
bool isCompressedStreamKind(ArchiveKind kind);
// Every other non-zero kind: entries read by name.
bool isContainerKind(ArchiveKind kind);
// The filter code the archive library reports for the first filter when the file really has the
// compression its name says (0 for none).
int expectedFilterCode(ArchiveKind kind);

// By suffix, ignoring case; compressed-TAR suffixes are tested before the plain compression ones.
ArchiveKind archiveKindOfName(std::u16string_view name);
// ".gz", ".zst", ".zstd", ".xz", ".bz2" and ".lz4": the suffixes of compressed logs.
std::span<const std::u16string_view> compressionSuffixes();
// The name without ".gz", ".zst", ".zstd", ".xz", ".bz2" or ".lz4"; ".tgz" and its kin stay whole.
std::u16string_view stripCompressionSuffix(std::u16string_view name);
// The name a compressed log stands for; `kind` receives its stream kind, None when it is not one.
std::u16string_view uncompressedName(std::u16string_view name, ArchiveKind* kind = nullptr);
// The folder of `path` followed by the entry's last component, or by the file name without its
// compression suffix when `entry` is empty.
std::u16string logicalNameOf(std::u16string_view path, std::u16string_view entry);

// The file-name part of a path (after its last "/" or "\").
std::u16string_view fileNamePart(std::u16string_view path);

// An empty list selects every member; otherwise a pattern matches the whole member path or its last
// component.
bool memberMatchesPatterns(std::u16string_view memberPath, std::u16string_view patternList);

struct CompressedMemberRef {
  std::u16string archivePath;
  FileIdentity identity;  // all zero when unknown
  ArchiveKind kind = ArchiveKind::None;
  std::u16string entry;  // exactly as the archive stores it; empty for a compressed log
  // Filled and read by other subsystems; carried unchanged here.
  std::uint64_t extra = 0;
  std::optional<std::uint64_t> extraOptional;

  // "logs.zip::api/api.log", or the archive path alone for a compressed log.
  std::u16string displayPath() const;
};

inline constexpr std::u16string_view kMemberSeparator = u"::";

// An identity is known when any byte of its file id is not zero.
bool isIdentityKnown(const FileIdentity& identity);

}  // namespace qv
