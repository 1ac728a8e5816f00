#pragma once
// What a caller asks the search service for: a simple query with a scope and a time range, or a whole
// definition. Kept unchanged in the session it starts.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "search/definition/SearchDefinition.h"
#include "search/matchers/SearchQuery.h"
#include "search/scan/FileAccessFilter.h"
#include "search/scan/SearchHitGuard.h"

namespace qv {

struct SearchRequest {
  enum class Scope : std::uint8_t {
    openSources = 0,
    folderFiles = 1,
    folderNames = 2,
    oneSource = 3,
    withinSession = 4,
  };
  // Only the user and AI clients are told apart.
  enum class Requester : std::uint8_t { user = 0, aiClient = 1 };

  Scope scope = Scope::openSources;
  std::u16string folder;
  SearchQuery query;  // `wrap` is ignored by a search
  bool recursive = true;
  std::optional<std::int64_t> from;  // local ticks, inclusive
  std::optional<std::int64_t> to;    // local ticks, exclusive
  std::optional<std::uint64_t> last;
  std::u16string source;
  std::uint64_t session = 0;
  // When present it alone says what to search; the fields above are then ignored.
  std::optional<SearchDefinition> definition;
  std::u16string savedSearchId;
  std::uint32_t savedSearchVersion = 0;
  Requester requester = Requester::user;
  std::u16string description;
  // Which files a folder scan may read; none lets every file through.
  std::shared_ptr<const FileAccessFilter> accessFilter;
  // For an AI client: the matches that stand in what the client sees masked, which are not counted.
  std::shared_ptr<const SearchHitGuard> hitGuard;

  bool hasTimeRange() const { return from || to || last; }
};

}  // namespace qv
