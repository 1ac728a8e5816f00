#pragma once
// Search requests and listed sessions as one line: the status of a session, the job list, saved
// results and the answers to AI clients.

#include <string>
#include <string_view>

#include "search/describe/SessionOutline.h"

namespace qv {

// Where a request without a definition searches: "all open sources", "the files in D:\Logs" ...
std::u16string describeScopeKind(const SearchRequest& request);

// The request's line. `regexDialect` is empty when the search uses no regular expression.
std::u16string describeQuery(const SearchRequest& request, std::u16string_view regexDialect);

// "#4  AI · all open sources — timeout  (1,200)": number, who asked, where, what, and how far it got.
std::u16string describeSearch(const SessionOutline& session);
// The end of describeSearch: its state and count ("  (608)").
std::u16string describeSearchState(const SessionOutline& session);

}  // namespace qv
