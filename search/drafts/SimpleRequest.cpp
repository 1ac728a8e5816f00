/*
 * Tries to fold a whole definition into one flat request and gives up at the first part that has
 * no place in it. The source sets the scope, and the children of the root group then fill the
 * query and the time range. The helpers write into the request as they go, so it is half filled
 * after a refusal and simpleRequestOf drops it.
 */
#include "search/drafts/SimpleRequest.h"

#include <utility>

#include "search/describe/DescriptionTexts.h"

namespace qv {

namespace {

using SimpleScope = SearchRequest::Scope;

bool takeScope(const SearchSource& source, SearchRequest& request) {
  switch (source.kind) {
    case SourceKind::open:
      request.scope = SimpleScope::openSources;
      return true;
    case SourceKind::source:
      request.scope = SimpleScope::oneSource;
      request.source = source.path;
      return true;
    case SourceKind::folder:
      request.scope = SimpleScope::folderFiles;
      request.folder = source.path;
      request.recursive = source.recursive;
      return true;
    case SourceKind::session:
      request.scope = SimpleScope::withinSession;
      request.session = source.session;
      return true;
    default:
      return false;
  }
}

void takeQuery(const PredicateNode& node, SearchQuery& query) {
  // A field condition has no text of its own to copy, so it is written out as one line and marked
  // by `fieldCondition`.
  query.text = node.kind == PredicateKind::field ? operatorText(node.field) : node.text;
  query.regex = node.kind == PredicateKind::regex;
  query.fieldCondition = node.kind == PredicateKind::field;
  query.matchCase = node.matchCase;
}

// At most one text, regex or field condition and at most one time condition; nothing else.
bool takeConditions(const PredicateNode& root, SearchRequest& request) {
  bool hasQuery = false;
  bool hasTime = false;
  for (const auto& child : root.children) {
    switch (child.kind) {
      case PredicateKind::text:
      case PredicateKind::regex:
      case PredicateKind::field:
        // exchange sets the flag and returns its former value, so the first query passes and a
        // second is refused: text with time fits, text with regex does not. Nested groups end in
        // the default case.
        if (std::exchange(hasQuery, true)) return false;
        takeQuery(child, request.query);
        break;
      case PredicateKind::time:
        if (std::exchange(hasTime, true)) return false;
        request.from = child.from;
        request.to = child.to;
        if (child.last) request.last = static_cast<std::uint64_t>(*child.last);
        break;
      default:
        return false;
    }
  }
  return true;
}

}  // namespace

std::optional<SearchRequest> simpleRequestOf(const SearchDefinition& definition) {
  if (definition.sequence || definition.sources.size() != 1) return std::nullopt;
  const SearchSource& source = definition.sources.front();
  // The request is given none of these filters, so accepting them would silently widen the search.
  if (!source.formats.empty() || !source.include.empty() || !source.exclude.empty()) return std::nullopt;
  // takeConditions never looks at the root's kind, so an `any` root has to be refused here, or its
  // alternatives would be joined as if all were required.
  if (definition.predicate.kind != PredicateKind::all) return std::nullopt;
  SearchRequest request;
  if (!takeScope(source, request) || !takeConditions(definition.predicate, request)) return std::nullopt;
  return request;
}

}  // namespace qv
