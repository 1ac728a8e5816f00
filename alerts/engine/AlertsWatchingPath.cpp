// The alerts that watch one file: those whose condition names the file itself as a source.

#include <algorithm>

#include "alerts/engine/AlertEngine.h"

namespace qv {

std::vector<AlertDefinition> AlertEngine::alertsWatchingPath(std::u16string_view path) const {
  std::vector<AlertDefinition> watching;
  for (const AlertDefinition& definition : definitions_) {
    const std::vector<SearchSource>& sources = definition.condition.sources;
    if (std::any_of(sources.begin(), sources.end(), [path](const SearchSource& source) {
          return source.kind == SourceKind::source && source.path == path;
        }))
      watching.push_back(definition);
  }
  return watching;
}

}  // namespace qv
