#pragma once
// What the tests look at inside a search service: the results tasks and what they left, which the
// window never reads, and the state a test sets up by hand.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "search/service/SearchService.h"

namespace qv {

struct SearchServiceTestAccess {
  static std::vector<std::shared_ptr<SearchService::ResultsTask>>& resultsTasks(SearchService& service) {
    return service.resultsTasks_;
  }
  static std::vector<SearchService::ResultsOutcome>& finishedResults(SearchService& service) {
    return service.finishedResults_;
  }
  static std::vector<std::shared_ptr<AnalysisTask>>& analyses(SearchService& service) {
    return service.analyses_;
  }
  static const std::map<std::uint64_t, std::uint64_t>& pinnedSaves(const SearchService& service) {
    return service.pinnedSaves_;
  }
  static const std::set<std::uint64_t>& pinnedRestores(const SearchService& service) {
    return service.pinnedRestores_;
  }
  static bool& restoringPinned(SearchService& service) { return service.restoringPinned_; }
  static std::vector<std::shared_ptr<SearchSession>>& sessions(SearchService& service) {
    return service.sessions_;
  }
  static std::vector<ClosureRecord>& closures(SearchService& service) { return service.closures_; }
  static JobList* jobs(const SearchService& service) { return service.jobs_; }
  // For a window test whose search must find more than it keeps.
  static void setMaxStored(SearchService& service, std::uint64_t hits) { service.maxStored_ = hits; }
  static bool interactiveSpeed(const SearchService& service) { return service.interactiveSpeed_; }
};

}  // namespace qv
