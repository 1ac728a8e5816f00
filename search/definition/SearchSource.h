#pragma once
// One place a search looks: everything open, a file or event log, a folder, an earlier session's
// results, a metric, a log's earlier generations or an archive.

#include <cstdint>
#include <string>
#include <vector>

#include "metrics/definition/MetricDefinition.h"

namespace qv {

enum class SourceKind : std::uint8_t {
  open = 0,
  source = 1,
  folder = 2,
  session = 3,
  metric = 4,
  history = 5,
  archive = 6,
};

struct SearchSource {
  SourceKind kind = SourceKind::open;
  std::u16string path;  // event logs as "eventlog://" or "evtx://" URIs
  bool recursive = true;
  std::u16string include;  // masks separated by ";" or ","
  std::u16string exclude;
  std::vector<std::u16string> formats;  // format ids; empty = automatic
  std::uint64_t session = 0;            // 0 = none
  MetricDefinition metric;
  std::u16string series;  // a dated series pattern naming a rotating log's generations
  std::u16string entry;   // one entry of an archive
  bool compressed = true;
  bool archives = false;
  bool nestedArchives = false;  // always refused by the checks
  std::u16string entryInclude;

  friend bool operator==(const SearchSource&, const SearchSource&) = default;
};

}  // namespace qv
