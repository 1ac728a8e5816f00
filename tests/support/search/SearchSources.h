#pragma once
// Sources of a search definition, as the tests of scans and estimates build them.

#include <string>

#include "search/definition/SearchSource.h"

namespace qv::test {

inline SearchSource searchSourceOf(SourceKind kind, std::u16string path) {
  SearchSource source;
  source.kind = kind;
  source.path = std::move(path);
  return source;
}

}  // namespace qv::test
