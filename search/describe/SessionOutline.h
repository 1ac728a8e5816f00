#pragma once
// The fields of a listed search session that descriptions read; the search service fills it from a
// session.

#include <cstdint>

#include "search/launch/SearchRequest.h"

namespace qv {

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
  SearchRequest request;
  State state = State::notRun;
  std::uint64_t matches = 0;
  bool sequenceSearch = false;
};

}  // namespace qv
