// The workspace's event-log documents: opening or reusing them, their lookups and their closing.

#include <chrono>
#include <mutex>
#include <shared_mutex>
#include <system_error>

#include "workspace/model/Workspace.h"

namespace qv {

// The map owns the session, so the pointer is borrowed and ends with the map entry. Null means the
// id is no event log, which describeView and startEventFind use as their test of the document's
// kind.
EventLogSession* Workspace::findEntry(std::uint32_t documentId) const {
  const auto it = eventDocuments_.find(documentId);
  return it == eventDocuments_.end() ? nullptr : it->second.get();
}

// File is the answer for an id found in neither map, so it does not prove that such a document
// exists.
DocumentKind Workspace::documentKind(std::uint32_t documentId) const {
  if (eventDocuments_.count(documentId) != 0) return DocumentKind::EventLog;
  return metricsDocuments_.count(documentId) != 0 ? DocumentKind::Metrics : DocumentKind::File;
}

std::vector<std::uint32_t> Workspace::eventDocumentIds() const {
  std::vector<std::uint32_t> ids;
  for (const auto& [id, document] : eventDocuments_) ids.push_back(id);
  return ids;
}

// Only metrics documents are listed here; event logs have eventDocumentIds.
std::vector<std::uint32_t> Workspace::listDocuments() const {
  std::vector<std::uint32_t> ids;
  for (const auto& [id, document] : metricsDocuments_) ids.push_back(id);
  return ids;
}

// A document without views can be found too, so attachEventLog checks for views before it shows
// the result.
std::optional<std::uint32_t> Workspace::findEventSource(const EventLogSource& source) const {
  for (const auto& [id, document] : eventDocuments_)
    if (sameEventLogSource(document->source(), source)) return id;
  return std::nullopt;
}

// The result is the largest count among the document's paused views, not their sum. It takes the
// rows' lock itself, so a caller must not already hold it.
std::uint64_t Workspace::rowsLeftByPausedViews(std::uint32_t documentId) const {
  const EventLogSession* document = findEntry(documentId);
  if (!document) return 0;
  const EventRowsShared& rows = *document->rows();
  std::shared_lock lock(rows.lock);
  // The rows that left the document are those below its first held row.
  const std::uint64_t dropped = rows.firstSequence();
  std::uint64_t most = 0;
  for (const std::uint32_t viewId : viewsOfDocument(documentId)) {
    const ViewState& view = *findView(viewId);
    // A view paused under another generation is skipped, because its sequences cannot be compared
    // with the present rows.
    if (view.paused != FollowState::Paused || view.eventPauseFirst == ~std::uint64_t{0} ||
        view.eventGeneration != document->generation())
      continue;
    // The pause point caps the count, since later rows were never held by the view. For a view
    // holding 100 to 299, a first held row of 150 gives 50, and one of 400 gives 200 and not 300.
    const std::uint64_t left = std::min(view.pausePoint, dropped);
    if (left > view.eventPauseFirst) most = std::max(most, left - view.eventPauseFirst);
  }
  return most;
}

// The source is checked first, then an existing document is tried, and only a new document reaches
// the tab limit and the creation below.
Result<WorkspaceOpenResult> Workspace::attachEventLog(const SourceDescriptor& source,
                                                      const OpenOptions& options) {
  const EventLogSource& eventSource = source.eventSource;
  if (eventLogReach(eventSource) == EventLogReach::RemoteChannel)
    return makeError(ErrorKind::Unsupported, "remote event logs");
  const bool named = eventSource.kind == EventLogSourceKind::LogFile
                         ? !eventSource.path.empty()
                         : isValidChannelName(eventSource.channel);
  if (!named) return makeError(ErrorKind::InvalidArgument, "event source");
  if (!options.alwaysNew) {
    if (const auto found = findEventSource(eventSource)) {
      EventLogSession& document = *findEntry(*found);
      // Each change starts a new generation: a query that is already the document's reads nothing again.
      if (options.reapplyEventQuery) {
        if (!(document.options().filter == source.filter)) document.setFilter(source.filter);
        if (!(document.options().history == source.history)) document.setHistory(source.history);
      }
      // A document without views is not shown again: a new one is made.
      if (!viewsOfDocument(*found).empty()) return showDocument(*found, options);
    }
  }
  if (!checkNewTab()) return makeError(ErrorKind::LimitExceeded, "workspace: at most 256 tabs");
  const std::uint32_t documentId = nextDocumentId_++;
  EventLogOptions query;
  query.history = source.history;
  query.filter = source.filter;
  std::unique_ptr<EventLogSession> document;
  // The session is created before anything is stored, so a failed thread start leaves no document
  // or view to undo. Only the id is used up, and the next attempt takes a higher one.
  try {
    document = EventLogSession::create(documentId, eventSource, std::move(query), eventChannelFactory_,
                                       onEventDocumentChanged_);
  } catch (const std::system_error& failure) {
    return errorFromCode(failure.code().value(), "event reader thread");
  }
  // The document enters the map before its view is made, so findEntry already knows the id when
  // the view refers to it.
  eventDocuments_.emplace(documentId, std::move(document));
  const std::uint32_t viewId = createViewState(documentId, targetPane(options), options.startPaused);
  return WorkspaceOpenResult{documentId, viewId, layout_.findLeafOf(viewId).paneId, false};
}

// Clearing the map destroys the sessions it owns, and the result is how long that took in whole
// milliseconds, rounded down: 1.9 ms gives 1. Pointers from findEntry are dead afterwards.
std::uint64_t Workspace::closeEventDocuments() {
  const auto started = std::chrono::steady_clock::now();
  eventDocuments_.clear();
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
          .count());
}

}  // namespace qv
