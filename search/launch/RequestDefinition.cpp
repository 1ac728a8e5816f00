/*
 * Turns a search request into the definition that describes the search. A request carrying its own
 * definition gets a copy of it back; otherwise the scope becomes the single source, and the query
 * text and time range become the predicate's children. Nothing is checked or rejected here, so a
 * query that cannot be parsed still yields a definition.
 */
#include "search/launch/RequestDefinition.h"

#include <algorithm>
#include <utility>

#include "formats/extraction/FieldCondition.h"

namespace qv {
namespace {

SearchSource sourceOfScope(const SearchRequest& request) {
  SearchSource source;
  switch (request.scope) {
    // Both folder scopes give the same source, so the definition alone does not tell a search of
    // names from one of contents.
    case SearchRequest::Scope::folderFiles:
    case SearchRequest::Scope::folderNames:
      source.kind = SourceKind::folder;
      source.path = request.folder;
      source.recursive = request.recursive;
      break;
    case SearchRequest::Scope::oneSource:
      source.kind = SourceKind::source;
      source.path = request.source;
      break;
    case SearchRequest::Scope::withinSession:
      source.kind = SourceKind::session;
      source.session = request.session;
      break;
    default:
      source.kind = SourceKind::open;
      break;
  }
  return source;
}

// The field condition flag is tested first: a query that also has the regex flag set is still
// parsed as a field condition.
PredicateNode conditionOfQuery(const SearchQuery& query) {
  if (query.fieldCondition) {
    // A text that does not parse stays an empty condition: the definition checks say what is wrong.
    std::optional<FieldCondition> parsed = parseFieldCondition(query.text);
    return PredicateNode::fromCondition(parsed ? std::move(*parsed) : FieldCondition{}, query.matchCase);
  }
  return query.regex ? PredicateNode::regexNode(query.text, query.matchCase)
                     : PredicateNode::textNode(query.text, query.matchCase);
}

}  // namespace

SearchDefinition definitionOfRequest(const SearchRequest& request) {
  if (request.definition) return *request.definition;
  SearchDefinition definition;
  definition.sources.push_back(sourceOfScope(request));
  std::vector<PredicateNode> children;
  // Empty text adds no child, so a request with only a time range gets a group of that one node,
  // and one with neither gets an empty group.
  if (!request.query.text.empty()) children.push_back(conditionOfQuery(request.query));
  // A relative time wins over fixed bounds: when `last` is set, `from` and `to` are left out. One
  // fixed bound is enough for a range node.
  if (request.last) {
    children.push_back(PredicateNode::relativeTimeNode(static_cast<std::int64_t>(*request.last)));
  } else if (request.from || request.to) {
    children.push_back(PredicateNode::timeRangeNode(request.from, request.to));
  }
  definition.predicate = PredicateNode::group(std::move(children));
  return definition;
}

bool usesMetricSource(const SearchDefinition& definition) {
  return std::any_of(definition.sources.begin(), definition.sources.end(),
                     [](const SearchSource& source) { return source.kind == SourceKind::metric; });
}

}  // namespace qv
