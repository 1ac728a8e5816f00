// The event filter dialog as the frame runs it: for the tab that shows the source, or for a new tab.

#include "app/dialogs/eventfilter/CEventFilterDlg.h"
#include "app/eventtab/EventTabsComponent.h"
#include "app/eventtab/IEventTabsHost.h"
#include "eventlog/filter/EventFilterText.h"
#include "eventlog/session/EventLogSession.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

void EventTabsComponent::editEventFilter(const EventLogSource& source) {
  if (!workspace()) return;
  const std::optional<std::uint32_t> documentId = workspace()->findEventSource(source);
  EventLogSession* session = documentId ? workspace()->findEntry(*documentId) : nullptr;
  std::vector<std::u16string> providers;
  EventFilter initial;
  if (session != nullptr) {
    const EventProviderTable& names = session->rows()->providers;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::u16string_view name = names.name(static_cast<std::uint32_t>(i));
      if (!name.empty()) providers.emplace_back(name);
    }
    initial = session->options().filter;
  }
  const std::optional<EventFilter> chosen =
      runEventFilterDialog(host_.dialogParent(), source, initial, providers);
  if (!chosen) return;
  // The dialog is modal: the tab may have closed meanwhile.
  session = documentId ? workspace()->findEntry(*documentId) : nullptr;
  if (session != nullptr && sameEventLogSource(session->source(), source)) {
    if (*chosen == session->options().filter) return;
    session->setFilter(*chosen);
    setStatus(u"Filter: " + describeEventFilter(*chosen), false);
    return;
  }
  EventOptions query;
  query.filter = *chosen;
  // A failure is shown in the status text.
  (void)openEventSourceInTab(eventLogOpenTarget(source, std::move(query)), OpenOptions{});
}

}  // namespace qv::app
