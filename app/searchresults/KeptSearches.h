#pragma once
// The searches the settings keep across restarts ("search.session." keys): which sessions' requests are
// kept, and a request's settings form both ways. A search of earlier results and results opened from a
// file are never kept (their sources exist in one run only); pinned searches are kept by the service's
// own files.

#include <optional>
#include <vector>

#include "core/settings/records/KeptSearchRequest.h"
#include "search/launch/SearchRequest.h"
#include "search/service/SessionSummary.h"

namespace qv::app {

// The requests to keep, in session order; `servicePinsItself`: pinned sessions are kept by the service.
std::vector<SearchRequest> keptSessionRequests(const std::vector<SessionSummary>& sessions,
                                               bool servicePinsItself);

KeptSearchRequest keptFormOf(const SearchRequest& request);
// Nothing for a request that cannot come back (a search of earlier results, an unreadable definition).
std::optional<SearchRequest> requestOfKept(const KeptSearchRequest& kept);

}  // namespace qv::app
