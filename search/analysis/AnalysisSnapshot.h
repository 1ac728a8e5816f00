#pragma once
// What the window and AI clients read of an analysis: its result with the first hit of every top
// group, and how far it has come.

#include <cstdint>
#include <string>
#include <vector>

#include "search/analysis/AnalysisResult.h"
#include "search/scan/ResultEntry.h"
#include "search/scan/SourceRecord.h"

namespace qv {

struct AnalysisSnapshot {
  std::uint64_t id = 0;
  bool finished = false;
  bool cancelled = false;
  std::u16string title;
  AnalysisResult result;
  std::vector<std::u16string> keyNames;
  bool hasNumber = false;
  std::int64_t bucket = 0;
  std::vector<ResultEntry> entries;  // the first hit of every top group, in the order of the groups
  std::vector<SourceRecord> sources;
  std::uint64_t hitsDone = 0;
  std::uint64_t storedHits = 0;
  bool complete = false;  // the session had completed without truncation
  std::uint64_t unreadable = 0;
  std::uint64_t repeats = 0;
  std::u16string failure;  // why the analysis stopped before its end; empty when it did not fail
};

}  // namespace qv
