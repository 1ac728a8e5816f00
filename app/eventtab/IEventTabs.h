#pragma once
// The event-log tabs as the window's other parts use them: an event log opened in a tab or with a new
// filter, the find bar's query run in such a tab, and the Inspector's content for the active one.

#include <cstdint>
#include <optional>

#include "core/base/Result.h"
#include "documents/inspector/InspectorModel.h"
#include "search/matchers/SearchQuery.h"

namespace qv {
struct EventLogSource;
struct FindSettings;
struct OpenOptions;
struct SourceDescriptor;
}  // namespace qv

namespace qv::app {

class IEventTabs {
 public:
  virtual ~IEventTabs() = default;

  // Opens an event-log source in a tab of the active pane (or the options' pane), or shows its open tab.
  // Gives the view id; a failure is also shown in the status text.
  virtual Result<std::uint32_t> openEventSourceInTab(const SourceDescriptor& source,
                                                     const OpenOptions& options) = 0;
  // The filter dialog for the source; its tab takes a changed filter, or a new tab opens with it.
  virtual void editEventFilter(const EventLogSource& source) = 0;

  // Starts the find for the view; its steps run on the window's messages, and a find that found its
  // event moves the tab's event view to it.
  virtual void runEventFind(std::uint32_t viewId, const FindSettings& query, SearchDirection direction) = 0;
  // The Inspector's content for the active event tab; nothing when the active tab is no event tab.
  virtual std::optional<InspectorModel> eventTabInspectorModel() = 0;
};

}  // namespace qv::app
