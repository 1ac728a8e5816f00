#pragma once
// The fields of a search request and of a listed search session that descriptions and drafts read. The
// search service's own request and session summary carry more; it fills these from them.

#include <cstdint>
#include <optional>
#include <string>

#include "search/definition/SearchDefinition.h"
#include "search/matchers/SearchQuery.h"

namespace qv {

struct RequestOutline {
  // What a request without a definition searches.
  enum class Scope : std::uint8_t {
    openSources = 0,
    folderFiles = 1,
    folderNames = 2,
    oneSource = 3,
    withinSession = 4,
  };
  enum class Requester : std::uint8_t { user = 0, ai = 1 };

  Scope scope = Scope::openSources;
  std::u16string folder;
  SearchQuery query;
  bool recursive = true;
  std::optional<std::int64_t> from;  // local time in ticks
  std::optional<std::int64_t> to;
  std::optional<std::int64_t> last;  // a span in ticks before now
  std::u16string source;
  std::uint64_t session = 0;
  std::optional<SearchDefinition> definition;  // when present, it alone says what is searched
  Requester requester = Requester::user;

  bool hasTimeRange() const { return from || to || last; }
};

struct SessionOutline {
  enum class State : std::uint8_t {
    notRun = 0,
    running = 1,
    completed = 2,
    cancelled = 3,
    failed = 4,
    incomplete = 5,
  };

  std::uint64_t id = 0;
  std::uint64_t parent = 0;  // the session this one refines; 0 none
  RequestOutline request;
  State state = State::notRun;
  std::uint64_t matches = 0;
  bool sequenceSearch = false;
};

}  // namespace qv
