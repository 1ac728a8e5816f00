/*
 * Decides from a file's name alone which archive kind it is, and derives the names shown or
 * matched for it and its members. Two tables carry the facts: one indexed by the kind's value, for
 * names and filter codes, and one of suffixes searched in order. Kinds split into single
 * compressed streams, which have no entries, and containers, whose entries are named; the suffix
 * stripping and the logical names build on that split. No file is opened, so a wrong suffix gives
 * a wrong kind.
 */
#include "sources/archive/ArchiveKind.h"

#include <algorithm>
#include <array>

#include "core/text/find/CaseText.h"
#include "core/text/find/Wildcard.h"

namespace qv {

namespace {

struct KindNames {
  std::u16string_view name;
  std::u16string_view displayName;
  int filterCode;
};

// Indexed by the kind's value. Filter codes: 0 none, 1 gzip, 2 bzip2, 6 xz, 13 lz4, 14 zstd.
constexpr std::array<KindNames, 15> kKindNames{{
    {u"none", u"", 0},
    {u"gzip", u"GZIP", 1},
    {u"zstd", u"ZSTD", 14},
    {u"zip", u"ZIP", 0},
    {u"tar.gz", u"TAR.GZ", 1},
    {u"tar.zst", u"TAR.ZST", 14},
    {u"tar", u"TAR", 0},
    {u"rar", u"RAR", 0},
    {u"7z", u"7Z", 0},
    {u"xz", u"XZ", 6},
    {u"bzip2", u"BZIP2", 2},
    {u"lz4", u"LZ4", 13},
    {u"tar.xz", u"TAR.XZ", 6},
    {u"tar.bz2", u"TAR.BZ2", 2},
    {u"tar.lz4", u"TAR.LZ4", 13},
}};

struct SuffixKind {
  std::u16string_view suffix;
  ArchiveKind kind;
};

// The first suffix a name ends with decides, so the compressed-TAR forms come first.
constexpr std::array<SuffixKind, 21> kSuffixes{{
    {u".tar.gz", ArchiveKind::TarGz},   {u".tgz", ArchiveKind::TarGz},
    {u".tar.zst", ArchiveKind::TarZst}, {u".tar.zstd", ArchiveKind::TarZst},
    {u".tzst", ArchiveKind::TarZst},    {u".tar.xz", ArchiveKind::TarXz},
    {u".txz", ArchiveKind::TarXz},      {u".tar.bz2", ArchiveKind::TarBz2},
    {u".tbz2", ArchiveKind::TarBz2},    {u".tbz", ArchiveKind::TarBz2},
    {u".tar.lz4", ArchiveKind::TarLz4}, {u".gz", ArchiveKind::Gzip},
    {u".zst", ArchiveKind::Zstd},       {u".zstd", ArchiveKind::Zstd},
    {u".xz", ArchiveKind::Xz},          {u".bz2", ArchiveKind::Bzip2},
    {u".lz4", ArchiveKind::Lz4},        {u".zip", ArchiveKind::Zip},
    {u".tar", ArchiveKind::Tar},        {u".rar", ArchiveKind::Rar},
    {u".7z", ArchiveKind::SevenZip},
}};

constexpr std::array<std::u16string_view, 5> kWholeTarSuffixes{u".tgz", u".tzst", u".txz", u".tbz2", u".tbz"};
constexpr std::array<std::u16string_view, 6> kCompressionSuffixes{u".gz", u".zst", u".zstd",
                                                                  u".xz", u".bz2", u".lz4"};

// The size test comes first because the subtraction would wrap around for a name shorter than the
// suffix. A name equal to the suffix counts as ending with it.
bool endsWithIgnoreCase(std::u16string_view name, std::u16string_view suffix) {
  return name.size() >= suffix.size() && equalsIgnoreCase(name.substr(name.size() - suffix.size()), suffix);
}

// Both separators count on any path, since entry names such as "api/api.log" use "/" while Windows
// paths use "\".
std::size_t lastSeparator(std::u16string_view text) {
  return text.find_last_of(u"/\\");
}

}  // namespace

std::u16string_view archiveFormatName(ArchiveKind kind) {
  auto index = static_cast<std::size_t>(kind);
  return index < kKindNames.size() ? kKindNames[index].name : kKindNames[0].name;
}

std::u16string_view archiveFormatDisplayName(ArchiveKind kind) {
  auto index = static_cast<std::size_t>(kind);
  return index < kKindNames.size() ? kKindNames[index].displayName : std::u16string_view();
}

bool isCompressedStreamKind(ArchiveKind kind) {
  switch (kind) {
    case ArchiveKind::Gzip:
    case ArchiveKind::Zstd:
    case ArchiveKind::Xz:
    case ArchiveKind::Bzip2:
    case ArchiveKind::Lz4:
      return true;
    default:
      return false;
  }
}

bool isContainerKind(ArchiveKind kind) {
  auto index = static_cast<std::size_t>(kind);
  // The range test keeps a value above the table from passing as a container merely because it is
  // not a stream.
  return index != 0 && index < kKindNames.size() && !isCompressedStreamKind(kind);
}

int expectedFilterCode(ArchiveKind kind) {
  auto index = static_cast<std::size_t>(kind);
  // A compressed TAR has the code of its outer compression, so TarGz gives 1 just as Gzip does,
  // while Zip, Rar and SevenZip give 0.
  return index < kKindNames.size() ? kKindNames[index].filterCode : 0;
}

ArchiveKind archiveKindOfName(std::u16string_view name) {
  // "app.tar.gz" stops at ".tar.gz" and gives TarGz; were ".gz" tested earlier, it would be taken
  // for a single stream.
  for (const auto& entry : kSuffixes) {
    if (endsWithIgnoreCase(name, entry.suffix)) return entry.kind;
  }
  return ArchiveKind::None;
}

std::u16string_view stripCompressionSuffix(std::u16string_view name) {
  for (auto suffix : kWholeTarSuffixes) {
    if (endsWithIgnoreCase(name, suffix)) return name;
  }
  for (auto suffix : kCompressionSuffixes) {
    // Only one suffix is removed, so "app.tar.gz" becomes "app.tar". The view returned points into
    // the caller's text, which must outlive it.
    if (endsWithIgnoreCase(name, suffix)) return name.substr(0, name.size() - suffix.size());
  }
  return name;
}

std::span<const std::u16string_view> compressionSuffixes() {
  return kCompressionSuffixes;
}

// Unlike stripCompressionSuffix, this shortens only names of stream kinds: "app.log.gz" gives
// "app.log" and Gzip, while "app.tar.gz" comes back whole with None.
std::u16string_view uncompressedName(std::u16string_view name, ArchiveKind* kind) {
  ArchiveKind found = archiveKindOfName(name);
  bool stream = isCompressedStreamKind(found);
  if (kind != nullptr) *kind = stream ? found : ArchiveKind::None;
  return stream ? stripCompressionSuffix(name) : name;
}

std::u16string_view fileNamePart(std::u16string_view path) {
  std::size_t cut = lastSeparator(path);
  // A path that ends in a separator gives an empty name.
  return cut == std::u16string_view::npos ? path : path.substr(cut + 1);
}

std::u16string logicalNameOf(std::u16string_view path, std::u16string_view entry) {
  std::size_t cut = lastSeparator(path);
  // The separator is kept with the folder. "C:\logs\a.zip" with entry "api/api.log" gives
  // "C:\logs\api.log", and "C:\logs\app.log.gz" without an entry gives "C:\logs\app.log".
  std::u16string result(cut == std::u16string_view::npos ? std::u16string_view() : path.substr(0, cut + 1));
  if (!entry.empty()) {
    result += fileNamePart(entry);
  } else {
    result += stripCompressionSuffix(fileNamePart(path));
  }
  return result;
}

bool memberMatchesPatterns(std::u16string_view memberPath, std::u16string_view patternList) {
  if (patternList.empty()) return true;
  auto patterns = splitPatternList(patternList);
  if (patterns.empty()) return true;  // a list of blanks and separators chooses nothing in particular
  std::u16string_view last = fileNamePart(memberPath);
  for (const auto& pattern : patterns) {
    // Trying the last component as well lets the pattern "api.log" choose "logs/api.log" without
    // naming its folder.
    if (wildcardMatch(pattern, memberPath) || wildcardMatch(pattern, last)) return true;
  }
  return false;
}

bool isIdentityKnown(const FileIdentity& identity) {
  // A single nonzero byte is enough; the other fields of the identity are not looked at.
  return std::any_of(identity.fileId.begin(), identity.fileId.end(), [](std::uint8_t b) { return b != 0; });
}

std::u16string CompressedMemberRef::displayPath() const {
  if (entry.empty()) return archivePath;
  std::u16string text = archivePath;
  text += kMemberSeparator;
  text += entry;
  return text;
}

}  // namespace qv
