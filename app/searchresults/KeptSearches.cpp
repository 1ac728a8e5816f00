/*
 * Turns search requests into the form the settings store and back, and picks which sessions'
 * requests are stored at all. The two conversions mirror each other field by field, so a field
 * added to one must be added to the other or it is lost at a restart. Going back can fail, and
 * then no request is returned rather than a partial one.
 */
#include "app/searchresults/KeptSearches.h"

#include "core/text/utf/Utf.h"
#include "search/definitionjson/SearchDefinitionJson.h"

namespace qv::app {

std::vector<SearchRequest> keptSessionRequests(const std::vector<SessionSummary>& sessions,
                                               bool servicePinsItself) {
  std::vector<SearchRequest> kept;
  for (const SessionSummary& session : sessions) {
    if (session.request.scope == SearchRequest::Scope::withinSession && !session.request.definition) continue;
    if (!session.resultsFile.empty()) continue;
    if (session.pinned && servicePinsItself) continue;
    kept.push_back(session.request);
  }
  return kept;
}

KeptSearchRequest keptFormOf(const SearchRequest& request) {
  KeptSearchRequest kept;
  // The cast relies on both scope enums giving the same number to the same scope; reordering one
  // of them would change the meaning of stored searches.
  kept.scope = static_cast<SearchScope>(request.scope);
  kept.folder = request.folder;
  kept.query = request.query.text;
  kept.regex = request.query.regex;
  kept.matchCase = request.query.matchCase;
  kept.structured = request.query.fieldCondition;
  kept.withSubfolders = request.recursive;
  kept.from = request.from;
  kept.to = request.to;
  if (request.last) kept.last = static_cast<std::int64_t>(*request.last);
  kept.source = request.source;
  // The definition travels as JSON text in UTF-8 and is parsed again in requestOfKept.
  if (request.definition) kept.definitionJson = utf16ToUtf8(writeSearchDefinitionJson(*request.definition));
  kept.savedSearch = request.savedSearchId;
  kept.savedSearchVersion = request.savedSearchVersion;
  kept.requester =
      request.requester == SearchRequest::Requester::aiClient ? SearchRequester::Ai : SearchRequester::User;
  kept.description = request.description;
  return kept;
}

std::optional<SearchRequest> requestOfKept(const KeptSearchRequest& kept) {
  // The stored number is checked before it is cast back, so a value above 4 never becomes a scope.
  if (kept.scope == SearchScope::EarlierResults || static_cast<std::uint8_t>(kept.scope) > 4)
    return std::nullopt;
  SearchRequest request;
  request.scope = static_cast<SearchRequest::Scope>(kept.scope);
  request.folder = kept.folder;
  request.query.text = kept.query;
  request.query.regex = kept.regex;
  request.query.matchCase = kept.matchCase;
  request.query.fieldCondition = kept.structured;
  request.recursive = kept.withSubfolders;
  request.from = kept.from;
  request.to = kept.to;
  // Zero or a negative value is dropped: cast to unsigned, -1 would become an enormous span.
  if (kept.last && *kept.last > 0) request.last = static_cast<std::uint64_t>(*kept.last);
  request.source = kept.source;
  if (kept.definitionJson) {
    Checked<SearchDefinition> definition = parseSearchDefinition(utf8ToUtf16(*kept.definitionJson));
    // A definition that does not parse rejects the whole request, as without it a different search
    // would run.
    if (!definition) return std::nullopt;
    request.definition = std::move(*definition);
  }
  request.savedSearchId = kept.savedSearch;
  request.savedSearchVersion = kept.savedSearchVersion;
  request.requester = kept.requester == SearchRequester::Ai ? SearchRequest::Requester::aiClient
                                                            : SearchRequest::Requester::user;
  request.description = kept.description;
  return request;
}

}  // namespace qv::app
