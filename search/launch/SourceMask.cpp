#include "search/launch/SourceMask.h"

#include <algorithm>

#include "core/text/find/CaseText.h"
#include "series/patterns/NamePattern.h"
#include "sources/archive/ArchiveKind.h"
#include "sources/file/PathHelpers.h"

namespace qv {
namespace {

// A source naming a dated series pattern takes every file of its folder whose name the pattern matches.
bool takesSeriesMember(const SearchSource& source, std::u16string_view path) {
  if (source.series.empty() || parentPath(path) != parentPath(source.path)) return false;
  const auto pattern = parseNamePattern(source.series);
  return pattern && pattern->match(fileNamePart(path)).status == NameMatch::Status::Match;
}

bool sourceTakesPath(const SearchSource& source, std::u16string_view path) {
  switch (source.kind) {
    case SourceKind::open:
      return true;
    case SourceKind::source:
      // Paths compare exactly: two files whose names differ only in case are two files here.
      return source.path == path || takesSeriesMember(source, path);
    default:
      // Folder sources take open documents through their folder roots (below); history, archive,
      // session and metric sources never take one.
      return false;
  }
}

bool sourceTakesFormat(const SearchSource& source, std::u16string_view formatId) {
  if (source.formats.empty()) return true;
  return std::any_of(source.formats.begin(), source.formats.end(),
                     [&](const std::u16string& id) { return equalsIgnoreCase(id, formatId); });
}

}  // namespace

std::uint32_t sourceMaskOf(const SearchDefinition& definition, std::u16string_view path,
                           std::u16string_view formatId) {
  return sourceMaskOf(definition, diskScopeRoots(definition), path, formatId);
}

std::uint32_t sourceMaskOf(const SearchDefinition& definition, const std::vector<FolderRoot>& roots,
                           std::u16string_view path, std::u16string_view formatId) {
  const auto folderTakes = [&](std::size_t index) {
    return std::any_of(roots.begin(), roots.end(), [&](const FolderRoot& root) {
      return root.sourceIndex == index && root.kind == FolderRootKind::folder && root.accepts(path);
    });
  };
  std::uint32_t mask = 0;
  for (std::size_t i = 0; i < definition.sources.size(); ++i) {
    const SearchSource& source = definition.sources[i];
    const bool takes = source.kind == SourceKind::folder ? folderTakes(i) : sourceTakesPath(source, path);
    if (takes && sourceTakesFormat(source, formatId)) mask |= 1u << (i % 32);
  }
  return mask;
}

}  // namespace qv
