/*
 * Builds the "not found" error for a search number, with a message for people and JSON details for
 * the client. The number is looked up in the service's closure records; a match supplies the
 * state, reason and time, and without one the state is "unknown". Either way the details end with
 * the limits on kept searches and the tool that pins one, so a client can avoid losing the next
 * search.
 */
#include "mcp/tools/blocks/SearchNumbers.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/time/TimeText.h"
#include "mcp/json/JsonOut.h"
#include "search/service/SearchService.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

// The two codes the details carry: the precise reason and the broader state it falls under.
struct ClosureWords {
  std::string_view reason;
  std::string_view state;
};

// Both limits share the state "evicted", so a client can react to the state alone and read the
// reason only when it needs to know which limit applied.
ClosureWords wordsOf(ClosureReason reason) {
  switch (reason) {
    case ClosureReason::keptSessionsLimit:
      return {"keptSessionsLimit", "evicted"};
    case ClosureReason::aiClientUnpinnedLimit:
      return {"aiClientUnpinnedLimit", "evicted"};
    case ClosureReason::replacedNotRun:
      return {"replacedByItsRun", "replaced"};
    case ClosureReason::closed:
      break;
  }
  return {"closedByUser", "closed"};
}

// `kept` is the service's limit for all searches and appears only in the eviction text, beside the
// fixed limit for an AI client's unpinned ones.
std::u16string closureMessage(ClosureReason reason, std::uint64_t number, std::uint64_t kept) {
  switch (reason) {
    case ClosureReason::keptSessionsLimit:
    case ClosureReason::aiClientUnpinnedLimit:
      return format(
          u"Search #{} was closed to make room for a newer search (an AI client keeps its newest {} "
          u"unpinned searches; Varnek keeps {} in all). Search again - and pin (varnek_pin_search) "
          u"the searches an investigation still needs.",
          number, kAiClientUnpinnedSearches, kept);
    case ClosureReason::replacedNotRun:
      return format(
          u"Search #{} was a restored search replaced by its run - varnek_get_search lists the "
          u"current ones.",
          number);
    case ClosureReason::closed:
      break;
  }
  return format(u"Search #{} was closed by the user in Varnek - search again.", number);
}

}  // namespace

ToolError searchByNumber(const SearchService& service, std::uint64_t number) {
  ToolError failure;
  failure.category = toolErrorCategoryName(ToolErrorCategory::NotFound);
  JsonOut details;
  details.beginObject().numberMember("searchId", number);
  const auto& closures = service.closures();
  const auto closure =
      std::find_if(closures.rbegin(), closures.rend(),
                   [number](const ClosureRecord& record) { return record.session == number; });
  if (closure != closures.rend()) {
    const ClosureWords words = wordsOf(closure->reason);
    details.textMember("state", words.state).textMember("reason", words.reason);
    details.textMember("closedAt", formatIsoUtc(closure->time));
    // A value of 0 means that no other search caused the closure, and the member is left out.
    if (closure->forSession != 0) details.numberMember("closedForSearchId", closure->forSession);
    failure.message = closureMessage(closure->reason, number, service.keepLimit());
  } else {
    details.textMember("state", "unknown");
    failure.message = format(
        u"There is no search #{} in this Varnek run (never started here, or closed before "
        u"Varnek remembers - an unpinned search does not survive a restart) - search again.",
        number);
  }
  details.numberMember("aiClientUnpinnedLimit", kAiClientUnpinnedSearches);
  details.numberMember("keptSessionsLimit", service.keepLimit());
  details.textMember("toKeepASearch", "varnek_pin_search").endObject();
  // The JSON is moved out only after endObject has closed it; `details` must not be written to
  // after this.
  failure.details = std::move(details.text);
  return failure;
}

ToolError searchByNumber(Workspace& workspace, std::uint64_t number) {
  return searchByNumber(workspace.searchService(), number);
}

}  // namespace qv::mcp::detail
