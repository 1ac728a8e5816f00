/*
 * Holds the fixed table of archive formats and derives the file dialogs' pattern list from it.
 * Three constexpr helpers fill the capability flags for containers, single streams and formats
 * that are not read, so a row states only its names, suffixes, tier, release and limits. The
 * pattern list is rebuilt from the rows on each call, which means a suffix added to a row that is
 * read reaches the dialogs without another edit. The table is constant, and nothing here keeps
 * state between calls.
 */
#include "sources/archive/ArchiveFormats.h"

namespace qv {

namespace {

using K = ArchiveKind;

// Containers have every capability but history; streams lack container and enumerate; formats that
// are not read have none.
constexpr ArchiveFormatInfo container(K kind, std::u16string_view key, std::u16string_view name,
                                      std::u16string_view suffixes, std::u16string_view tier,
                                      std::u16string_view since, std::u16string_view limits) {
  // The flags are positional, in the struct's order from container to explorer; the single false
  // is the tenth, history. Swapping two bool fields in ArchiveFormatInfo would still compile and
  // silently change what these values mean.
  return {kind, key,  name, suffixes, tier, true,  true, true,  true,
          true, true, true, true,     true, false, true, since, limits};
}

constexpr ArchiveFormatInfo stream(K kind, std::u16string_view key, std::u16string_view name,
                                   std::u16string_view suffixes, std::u16string_view tier,
                                   std::u16string_view since, std::u16string_view limits) {
  // The first and third flags, container and enumerate, are false, and the tenth, history, is
  // true.
  return {kind, key,  name, suffixes, tier, false, true, false, true,
          true, true, true, true,     true, true,  true, since, limits};
}

constexpr ArchiveFormatInfo unread(std::u16string_view key, std::u16string_view name,
                                   std::u16string_view suffixes) {
  // K::None marks the row as not read; archiveFileDialogPatterns skips it by that value, not by
  // the tier text or the flags.
  return {K::None,  key,         name,
          suffixes, u"not read", false,
          false,    false,       false,
          false,    false,       false,
          false,    false,       false,
          false,    u"",         u"not qualified in this release - an ordinary binary file"};
}

}  // namespace

// There is one row per format name, not per kind: zip and zip64 share K::Zip, tar.gz and tgz share
// K::TarGz, rar and rar5 share K::Rar. A lookup by kind can therefore meet two rows. The size 19
// is also in the header's declaration and must change with it; fewer rows than the size would
// compile and leave blank ones of kind None at the end.
const std::array<ArchiveFormatInfo, 19> kArchiveFormats{{
    container(
        K::Zip, u"zip", u"ZIP", u".zip", u"first-class", u"1.3.0-rc.1",
        u"entries listed from the central directory (no entry decompressed); encrypted entries refused"),
    container(K::Zip, u"zip64", u"ZIP64", u".zip", u"first-class", u"1.3.0-rc.1",
              u"64-bit sizes and offsets (entries and archives over 4 GB, more than 65,535 entries)"),
    stream(K::Gzip, u"gzip", u"GZIP", u".gz", u"first-class", u"1.3.0-rc.1",
           u"one stream, read forward (no random access); a log's history takes it by its logical name"),
    container(K::Tar, u"tar", u"TAR", u".tar", u"first-class", u"1.3.0-rc.2",
              u"headers walked, other entries' contents skipped"),
    container(K::TarGz, u"tar.gz", u"TAR.GZ", u".tar.gz", u"first-class", u"1.3.0-rc.1",
              u"walked from its start (listing a large one costs its decompression)"),
    container(K::TarGz, u"tgz", u"TGZ", u".tgz", u"first-class", u"1.3.0-rc.1",
              u"TAR.GZ by another name - the same reader"),
    stream(K::Zstd, u"zstd", u"ZSTD", u".zst, .zstd", u"first-class", u"1.3.0-rc.1",
           u"one stream, read forward; a frame asking for more than a 32 MiB window is refused"),
    container(K::TarZst, u"tar.zst", u"TAR.ZST", u".tar.zst, .tar.zstd, .tzst", u"first-class", u"1.3.0-rc.1",
              u"walked from its start"),
    container(
        K::SevenZip, u"7z", u"7Z", u".7z", u"additional", u"1.3.0-rc.2",
        u"entries listed from its header (no entry decompressed); LZMA, LZMA2, PPMd, BZIP2, Deflate, ZSTD, "
        u"BCJ / BCJ2 / ARM64 / delta filters; a solid block is read from its start; encrypted archives and "
        u"entries, multi-volume archives and a dictionary or PPMd model over 256 MiB are refused"),
    container(
        K::Rar, u"rar", u"RAR", u".rar", u"additional", u"1.3.0-rc.2",
        u"RAR 2.9-4 (RAR4) read sequentially (a solid archive from its start); encrypted and multi-volume "
        u"archives are not read"),
    container(
        K::Rar, u"rar5", u"RAR5", u".rar", u"additional", u"1.3.0-rc.2",
        u"read sequentially (a solid archive from its start); encrypted entries and multi-volume archives "
        u"are not read"),
    stream(K::Xz, u"xz", u"XZ", u".xz", u"additional", u"1.3.0-rc.2",
           u"one stream, read forward; an LZMA dictionary over 256 MiB is refused"),
    container(K::TarXz, u"tar.xz", u"TAR.XZ", u".tar.xz, .txz", u"additional", u"1.3.0-rc.2",
              u"walked from its start"),
    stream(K::Bzip2, u"bzip2", u"BZIP2", u".bz2", u"additional", u"1.3.0-rc.2", u"one stream, read forward"),
    container(K::TarBz2, u"tar.bz2", u"TAR.BZ2", u".tar.bz2, .tbz2, .tbz", u"additional", u"1.3.0-rc.2",
              u"walked from its start"),
    stream(
        K::Lz4, u"lz4", u"LZ4", u".lz4", u"additional", u"1.3.0-rc.2",
        u"the LZ4 frame format (lz4's default) and lz4's legacy format (lz4 -l); not raw LZ4 blocks or other "
        u"LZ4 framings"),
    container(K::TarLz4, u"tar.lz4", u"TAR.LZ4", u".tar.lz4", u"additional", u"1.3.0-rc.2",
              u"walked from its start"),
    unread(u"lzma", u"LZMA (lzma-alone)", u".lzma"),
    unread(u"lzip", u"LZIP", u".lz"),
}};

// The result begins "*.zip;*.gz;*.tar;*.tar.gz;*.tgz;*.zst;*.zstd": the zip64 row adds nothing,
// because its ".zip" is already listed.
std::u16string archiveFileDialogPatterns() {
  std::u16string list;
  auto appendOnce = [&list](std::u16string_view piece) {
    // Appended piece by piece: g++ 12 at -O3 sees an impossible length in "literal + string".
    std::u16string pattern(1, u'*');
    pattern.append(piece);
    // Compare whole items: "*.tar" must not be taken for present because "*.tar.gz" is.
    std::u16string haystack(1, u';');
    // Semicolons around both sides bound the first and last items too. With the list "*.zip;*.gz"
    // the haystack is ";*.zip;*.gz;", in which ";*.gz;" is found; an empty list gives ";;", in
    // which no pattern is found.
    haystack.append(list).push_back(u';');
    std::u16string needle(1, u';');
    needle.append(pattern).push_back(u';');
    if (haystack.find(needle) != std::u16string::npos) return;
    if (!list.empty()) list += u';';
    list += pattern;
  };
  for (const auto& row : kArchiveFormats) {
    if (row.kind == ArchiveKind::None) continue;
    std::u16string_view rest = row.suffixes;
    while (!rest.empty()) {
      std::size_t comma = rest.find(u',');
      // When no comma is left, comma is npos and substr takes all of the rest.
      std::u16string_view piece = rest.substr(0, comma);
      while (!piece.empty() && piece.front() == u' ') piece.remove_prefix(1);
      if (!piece.empty()) appendOnce(piece);
      // For ".zst, .zstd" the first round takes ".zst" and leaves " .zstd", whose leading blank
      // the next round removes. An empty rest ends the loop.
      rest = comma == std::u16string_view::npos ? std::u16string_view() : rest.substr(comma + 1);
    }
  }
  return list;
}

}  // namespace qv
