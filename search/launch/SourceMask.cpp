#include "search/launch/SourceMask.h"

#include <algorithm>

#include "core/text/CaseText.h"

namespace qv {
namespace {

bool sourceTakesPath(const SearchSource& source, std::u16string_view path) {
  switch (source.kind) {
    case SourceKind::open:
      return true;
    case SourceKind::source:
      // Paths compare exactly: two files whose names differ only in case are two files here.
      return source.path == path;
    default:
      // Folder, history and archive sources take open documents through the folder scan's roots;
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
  std::uint32_t mask = 0;
  for (std::size_t i = 0; i < definition.sources.size(); ++i) {
    const SearchSource& source = definition.sources[i];
    if (sourceTakesPath(source, path) && sourceTakesFormat(source, formatId)) mask |= 1u << (i % 32);
  }
  return mask;
}

}  // namespace qv
