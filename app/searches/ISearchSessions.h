#pragma once
// Search Results as the window's other parts hand it a search they started.

#include <cstdint>

namespace qv::app {

class ISearchSessions {
 public:
  virtual ~ISearchSessions() = default;

  // Shows the Search Results view with that session.
  virtual void showSearchSession(std::uint64_t session) = 0;
};

}  // namespace qv::app
