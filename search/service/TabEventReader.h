#pragma once
// An analysis's reading of event hits again: the event-log tabs that were searched and are still open
// with the generation searched, bound when the analysis starts (window thread) and read on the task
// executor under each tab's shared lock.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "search/analysis/AnalysisEventReader.h"
#include "search/scan/SourceRecord.h"
#include "search/service/ISearchWorkspace.h"

namespace qv {

class TabEventReader final : public IAnalysisEventReader {
 public:
  // One entry per source record; the records of event tabs that are open now get their rows.
  TabEventReader(const std::vector<SourceRecord>& sources, const std::vector<SearchEventTab>& openTabs);

  bool readEvent(std::int32_t source, std::uint64_t recordId, std::u16string& message,
                 ParsedRecord* record) override;

 private:
  struct Bound {
    std::shared_ptr<EventRowsShared> rows;
    std::uint64_t generation = 0;
  };
  std::vector<Bound> bound_;  // by source index
};

}  // namespace qv
