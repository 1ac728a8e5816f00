#pragma once
// The event-log tabs as the window's other parts use them: the find bar's query run in such a tab, and
// the Inspector's content for the active one.

#include <cstdint>
#include <optional>

#include "documents/inspector/InspectorModel.h"
#include "search/matchers/SearchQuery.h"

namespace qv {
struct FindSettings;
}  // namespace qv

namespace qv::app {

class IEventTabs {
 public:
  virtual ~IEventTabs() = default;

  // Starts the find for the view; its steps run on the window's messages, and a find that found its
  // event moves the tab's event view to it.
  virtual void runEventFind(std::uint32_t viewId, const FindSettings& query, SearchDirection direction) = 0;
  // The Inspector's content for the active event tab; nothing when the active tab is no event tab.
  virtual std::optional<InspectorModel> eventTabInspectorModel() = 0;
};

}  // namespace qv::app
