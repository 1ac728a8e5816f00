/*
 * Decides which files on disk, and which entries inside archives, a search reads. diskScopeRoots
 * turns the folder, history and archive sources of a definition into roots, which then answer by
 * path, entry name or format. For a folder root, accepts and exclusionKind both rest on
 * judgeInFolder, so a file is never both taken and reported as switched off.
 */
#include "search/folderscan/FolderRoot.h"

#include "core/text/find/CaseText.h"
#include "core/text/find/Wildcard.h"
#include "core/text/paths/PathText.h"
#include "search/checks/FileMasks.h"
#include "search/definition/SearchDefinition.h"
#include "series/history/SeriesFolderScan.h"
#include "sources/archive/ArchiveMemberRef.h"
#include "sources/file/PathHelpers.h"

namespace qv {

namespace {

bool anyFileMaskMatches(const std::vector<std::u16string>& masks, std::u16string_view name,
                        std::u16string_view path) {
  for (const auto& mask : masks) {
    if (matchesFilePattern(mask, name, path)) return true;
  }
  return false;
}

bool anyMemberMaskMatches(const std::vector<std::u16string>& masks, std::u16string_view entryName) {
  for (const auto& mask : masks) {
    if (memberMatchesPatterns(entryName, mask)) return true;
  }
  return false;
}

// "*.log" takes app.log.2.gz: a compressed log's name is tried without its compression suffix, and
// then without the rotation number before it.
bool includesRotatedName(const FolderRoot& root, std::u16string_view path, std::u16string_view name) {
  // name must be the tail of path. The folder is put back before each shortened name because a
  // mask is matched against the path as well.
  const std::u16string_view folder = path.substr(0, path.size() - name.size());
  std::u16string_view bare = stripCompressionSuffix(name);
  if (anyFileMaskMatches(root.includeMasks, bare, std::u16string(folder) + std::u16string(bare))) return true;
  const auto numbered = numberedSuffix(bare);
  if (!numbered) return false;
  bare = bare.substr(0, numbered->baseLength);
  return anyFileMaskMatches(root.includeMasks, bare, std::u16string(folder) + std::u16string(bare));
}

// What a folder root makes of a file below it: taken, refused, or refused only because the switch
// for its kind is off.
enum class FolderVerdict { taken, refused, switchedOff };

FolderVerdict judgeInFolder(const FolderRoot& root, std::u16string_view path) {
  // A recursive root takes paths at any depth but not the folder itself; otherwise the parent must
  // be exactly the root's folder.
  const bool below = root.recursive ? (path != root.folder && isPathWithin(path, root.folder))
                                    : parentPath(path) == root.folder;
  if (!below) return FolderVerdict::refused;
  const std::u16string_view name = fileNamePart(path);
  // Exclusion comes first, so an excluded archive is plainly refused and never reported as
  // switched off.
  if (anyFileMaskMatches(root.excludeMasks, name, path)) return FolderVerdict::refused;
  const ArchiveKind kind = archiveKindOfName(name);
  // Include masks are not asked about a container's own name, as they may be meant for its
  // entries: with "*.log", a container not named that way is still taken, and takesEntry then
  // judges what is inside.
  if (isContainerKind(kind)) return root.archives ? FolderVerdict::taken : FolderVerdict::switchedOff;
  bool included = root.includeMasks.empty() || anyFileMaskMatches(root.includeMasks, name, path);
  if (isCompressedStreamKind(kind)) {
    if (!included) included = includesRotatedName(root, path, name);
    // The masks are settled before the switch is read, so switchedOff means that turning the
    // switch on would be enough to take the file.
    if (!included) return FolderVerdict::refused;
    return root.compressed ? FolderVerdict::taken : FolderVerdict::switchedOff;
  }
  return included ? FolderVerdict::taken : FolderVerdict::refused;
}

FolderRoot rootOfSource(const SearchSource& source, std::uint32_t index) {
  FolderRoot root;
  root.sourceIndex = index;
  root.formats = source.formats;
  root.includeMasks = splitMaskList(source.include);
  root.excludeMasks = splitMaskList(source.exclude);
  if (source.kind == SourceKind::folder) {
    root.folder = std::u16string(trimTrailingSeparators(source.path));
    root.recursive = source.recursive;
    root.compressed = source.compressed;
    root.archives = source.archives;
    root.entryMasks = splitMaskList(source.entryInclude);
    return root;
  }
  // Sources other than folders aim at one path, so both kind switches are on and cannot rule it
  // out. The generations of a history root are not filled in here.
  root.kind = source.kind == SourceKind::history ? FolderRootKind::history : FolderRootKind::archive;
  root.targetPath = source.path;
  root.folder = parentPath(source.path);
  root.recursive = false;
  root.compressed = true;
  root.archives = true;
  root.series = source.series;
  root.entry = source.entry;
  return root;
}

}  // namespace

bool FolderRoot::accepts(std::u16string_view path) const {
  switch (kind) {
    case FolderRootKind::history:
      // Masks play no part: a history root takes exactly the paths in its set.
      return generations.contains(std::u16string(path));
    case FolderRootKind::archive: {
      const auto member = splitMemberPath(path);
      // A path to a member counts by the archive that holds it, so the archive and its members are
      // all accepted here. Entry masks are left to takesEntry.
      return (member ? std::u16string_view(member->first) : path) == targetPath;
    }
    case FolderRootKind::folder:
      return judgeInFolder(*this, path) == FolderVerdict::taken;
  }
  return false;
}

ArchiveKind FolderRoot::exclusionKind(std::u16string_view path) const {
  // None covers files that are taken as well as those refused for another reason, so it does not
  // mean that the file is accepted.
  if (kind != FolderRootKind::folder || judgeInFolder(*this, path) != FolderVerdict::switchedOff) {
    return ArchiveKind::None;
  }
  return archiveKindOfName(fileNamePart(path));
}

bool FolderRoot::takesEntry(std::u16string_view entryName) const {
  // An archive root's masks are matched as member patterns on the whole entry name; for other
  // roots they are file masks, given the last part of the name and the whole.
  const bool memberMasks = kind == FolderRootKind::archive;
  const auto matches = [&](const std::vector<std::u16string>& masks) {
    return memberMasks ? anyMemberMaskMatches(masks, entryName)
                       : anyFileMaskMatches(masks, fileNamePart(entryName), entryName);
  };
  // An excluded entry is out even when an include or entry mask names it.
  if (matches(excludeMasks)) return false;
  // Entry masks replace the include masks instead of adding to them. With include "*.log" and
  // entry mask "*.txt", the include mask no longer helps app.log inside an archive.
  if (kind == FolderRootKind::folder && !entryMasks.empty())
    return anyMemberMaskMatches(entryMasks, entryName);
  return includeMasks.empty() || matches(includeMasks);
}

bool FolderRoot::wantsFormat(std::u16string_view formatId) const {
  if (formats.empty()) return true;
  for (const auto& id : formats) {
    if (equalsIgnoreCase(id, formatId)) return true;
  }
  return false;
}

std::vector<FolderRoot> diskScopeRoots(const SearchDefinition& definition) {
  std::vector<FolderRoot> roots;
  for (std::size_t i = 0; i < definition.sources.size(); ++i) {
    const SearchSource& source = definition.sources[i];
    if (source.kind == SourceKind::folder || source.kind == SourceKind::history ||
        source.kind == SourceKind::archive) {
      // The index is the position among all sources, not among roots: if source 0 is of another
      // kind and source 1 is a folder, the first root carries index 1.
      roots.push_back(rootOfSource(source, static_cast<std::uint32_t>(i)));
    }
  }
  return roots;
}

}  // namespace qv
