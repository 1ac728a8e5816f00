#pragma once
// The pending event-log finds of the workspace, one per tab, stepped together on the window thread
// whenever the main frame's find-step message arrives.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "workspace/jobs/EventFind.h"

namespace qv {

class EventFinds {
 public:
  struct Stepped {
    std::uint32_t viewId = 0;
    EventFindStep step;
  };
  // The result of one pass (EventFindStepResult): step again now, a find waits for messages, and the
  // tabs whose find state changed, with what changed.
  struct StepResult {
    bool stepAgain = false;
    bool waiting = false;
    std::vector<Stepped> changed;
  };
  // The tab of a view and its document; a tab without rows drops its find.
  using TabLookup = std::function<EventFindTab(std::uint32_t viewId, std::uint32_t documentId)>;

  // A new find of a tab replaces its earlier one.
  void replace(std::uint32_t viewId, std::unique_ptr<EventFind> find);
  void drop(std::uint32_t viewId) { finds_.erase(viewId); }
  void clear() { finds_.clear(); }
  bool empty() const { return finds_.empty(); }
  bool contains(std::uint32_t viewId) const { return finds_.count(viewId) != 0; }

  // Steps every pending find once, in view order; a find that ended leaves the map.
  StepResult stepAll(std::chrono::steady_clock::time_point now, const TabLookup& tabOf);

 private:
  std::map<std::uint32_t, std::unique_ptr<EventFind>> finds_;
};

}  // namespace qv
