/*
 * Sorts reference text into archive and member by name alone. Every function here relies on
 * splitMemberPath for the cut, and its empty result means the whole text is one path.
 */
#include "sources/archive/ArchiveMemberRef.h"

#include "sources/file/PathHelpers.h"

namespace qv {

std::optional<std::pair<std::u16string, std::u16string>> splitMemberPath(std::u16string_view path) {
  const std::size_t at = path.find(kMemberSeparator);
  if (at == std::u16string_view::npos || at == 0) return std::nullopt;
  const std::u16string_view archive = path.substr(0, at);
  // A later separator is not tried: "notes::b.zip::c" is cut after "notes", which is no container,
  // so it stays whole.
  if (!isContainerKind(archiveKindOfName(fileNamePart(archive)))) return std::nullopt;
  return std::pair{std::u16string(archive), std::u16string(path.substr(at + kMemberSeparator.size()))};
}

std::u16string fullReferencePath(std::u16string_view path) {
  if (auto member = splitMemberPath(path))
    return fullPathName(member->first) + std::u16string(kMemberSeparator) + member->second;
  return fullPathName(path);
}

std::optional<CompressedMemberRef> parseArchiveMemberRef(std::u16string_view reference) {
  CompressedMemberRef result;
  if (auto split = splitMemberPath(reference)) {
    if (split->second.empty()) return std::nullopt;
    result.archivePath = std::move(split->first);
    result.entry = std::move(split->second);
  } else {
    // "app.log.gz::x" also arrives here uncut, because gzip is no container; the kind is then
    // judged from the whole text.
    result.archivePath = std::u16string(reference);
  }
  result.kind = archiveKindOfName(fileNamePart(result.archivePath));
  if (result.kind == ArchiveKind::None) return std::nullopt;
  const bool named = !result.entry.empty();
  // An entry is set only after a container split, so what this turns away is a bare container such
  // as "logs.zip".
  if (isContainerKind(result.kind) != named) return std::nullopt;
  if (!named && !isCompressedStreamKind(result.kind)) return std::nullopt;
  return result;
}

std::u16string documentFilePath(std::u16string_view documentPath) {
  const std::optional<CompressedMemberRef> member = parseArchiveMemberRef(documentPath);
  // Text that does not parse comes back unchanged, so "logs.zip::" keeps its separator.
  return member ? member->archivePath : std::u16string(documentPath);
}

}  // namespace qv
