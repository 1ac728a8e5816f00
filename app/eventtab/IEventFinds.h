#pragma once
// The find of an event-log tab, as the find bar hands it a query for such a tab.

#include <cstdint>

#include "search/matchers/SearchQuery.h"

namespace qv {
struct FindSettings;
}  // namespace qv

namespace qv::app {

class IEventFinds {
 public:
  virtual ~IEventFinds() = default;

  // Starts the find for the view; its steps run on the window's messages, and a find that found its
  // event moves the tab's event view to it.
  virtual void runEventFind(std::uint32_t viewId, const FindSettings& query, SearchDirection direction) = 0;
};

}  // namespace qv::app
