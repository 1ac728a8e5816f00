/*
 * Builds the one-line texts for a search request and for a listed session. A request's own line
 * goes through describeQuery, which spells out the query kind, place and time range, or hands over
 * to the definition's description if there is one. A session's line goes through describeSearch,
 * which joins number, requester, place and a shortened label, then appends the state from
 * describeSearchState. Both paths share describeScopeKind for requests without a definition.
 * Optional parts bring their own separator or leading blanks, so an absent part leaves no trace.
 */
#include "search/describe/RequestDescription.h"

#include <algorithm>

#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "core/text/numbers/NumberText.h"
#include "search/definition/DefinitionTexts.h"
#include "search/describe/DefinitionDescription.h"
#include "search/describe/DescriptionTexts.h"

namespace qv {

namespace {

using DescribedScope = SearchRequest::Scope;
using DescribedState = SessionOutline::State;

// Counted in UTF-16 units, with the ellipsis included.
constexpr std::size_t kMaxSessionLabel = 40;

std::u16string_view subfoldersText(const SearchRequest& request) {
  return request.recursive ? u" and its subfolders" : u"";
}

// Falls back to the whole source text when no file name can be taken from it, so a source that is
// set never shows as blank.
std::u16string oneSourceText(std::u16string_view source) {
  if (source.empty()) return u"one source";
  const std::u16string_view name = fileNameOfPath(source);
  return std::u16string(name.empty() ? source : name);
}

// " · text · any case", " · regex (dialect) · match case", " · field condition · any case".
std::u16string queryKindText(const SearchQuery& query, std::u16string_view regexDialect) {
  std::u16string text;
  if (query.fieldCondition) {
    text = u" · field condition";
  } else if (query.regex) {
    text = u" · regex";
    if (!regexDialect.empty()) text += format(u" ({})", regexDialect);
  } else {
    text = u" · text";
  }
  text += query.matchCase ? u" · match case" : u" · any case";
  return text;
}

// A relative span wins over fixed bounds. With one bound only, the text is "from ..." or "before
// ...", and without a range it is empty, so the caller can append the result unconditionally.
std::u16string requestRangeText(const SearchRequest& request) {
  if (request.last) return u" · last " + relativeSpanText(static_cast<std::int64_t>(*request.last));
  if (request.from && request.to) {
    return format(u" · from {} to {}", shortLocalTime(*request.from), shortLocalTime(*request.to));
  }
  if (request.from) return u" · from " + shortLocalTime(*request.from);
  if (request.to) return u" · before " + shortLocalTime(*request.to);
  return {};
}

std::u16string simpleQueryText(const SearchRequest& request, std::u16string_view regexDialect) {
  const SearchQuery& query = request.query;
  std::u16string text =
      query.text.empty() ? std::u16string(u"any text") : format(u"\u201c{}\u201d", query.text);
  // A search over file names shows no query kind, and neither does "any text", where there is
  // nothing to match.
  if (request.scope != DescribedScope::folderNames && !query.text.empty())
    text += queryKindText(query, regexDialect);
  text += u" · " + describeScopeKind(request);
  return text + requestRangeText(request);
}

// Says what was searched for, in a form short enough for a list. The definition is preferred to
// the query text, and the time range stands in only when both leave the label empty.
std::u16string sessionLabel(const SearchRequest& request) {
  std::u16string label;
  if (request.definition) {
    label = describeDefinition(*request.definition);
    if (request.definition->sequence) label = u"Sequence: " + label;
  } else {
    label = request.query.text;
  }
  if (label.empty()) {
    if (request.last) {
      label = u"last " + relativeSpanText(static_cast<std::int64_t>(*request.last));
    } else if (request.from) {
      // The label names just one bound: with both set, the start is shown and the end is left to
      // describeQuery.
      label = u"from " + shortLocalTime(*request.from);
    } else if (request.to) {
      label = u"before " + shortLocalTime(*request.to);
    }
  }
  // One unit is reserved for the ellipsis: a label of 41 units is cut to at most 39 before it is
  // added. The cut comes last so that the "Sequence: " prefix counts too.
  if (label.size() > kMaxSessionLabel) {
    label = std::u16string(cutToLength(label, kMaxSessionLabel - 1)) + kEllipsis;
  }
  return label;
}

// With a definition, one session source among its sources is enough to choose the "within" form in
// describeSearch.
bool searchesWithinSession(const SearchRequest& request) {
  if (request.scope == DescribedScope::withinSession) return true;
  if (!request.definition) return false;
  return std::any_of(request.definition->sources.begin(), request.definition->sources.end(),
                     [](const SearchSource& source) { return source.kind == SourceKind::session; });
}

// The search a refinement searched within: its live parent, else the one its criteria name (reopened
// saved results keep their criteria, not the session they refined).
std::uint64_t withinNumber(const SessionOutline& session) {
  // The parent comes first because it is the number the list shows now: parent 7 with criteria
  // that name session 3 gives "within #7".
  if (session.parent != 0) return session.parent;
  const SearchRequest& request = session.request;
  if (request.definition) {
    for (const SearchSource& source : request.definition->sources)
      if (source.kind == SourceKind::session) return source.session;
  }
  return request.session;
}

// The count arrives as finished text because it may be a bare number or include a noun. A search
// that has not run shows no count at all, rather than a zero that would look like a result.
std::u16string stateText(DescribedState state, const std::u16string& count) {
  switch (state) {
    case DescribedState::notRun:
      return u"  (not run)";
    case DescribedState::running:
      return format(u"  (searching, {})", count);
    case DescribedState::completed:
      return format(u"  ({})", count);
    case DescribedState::cancelled:
      return format(u"  ({}, cancelled)", count);
    case DescribedState::failed:
      return format(u"  ({}, failed)", count);
    case DescribedState::incomplete:
      return format(u"  ({}, incomplete)", count);
  }
  return {};
}

}  // namespace

std::u16string describeScopeKind(const SearchRequest& request) {
  switch (request.scope) {
    case DescribedScope::openSources:
      return u"all open sources";
    case DescribedScope::folderFiles:
      return format(u"the files in {}{}", request.folder, subfoldersText(request));
    case DescribedScope::folderNames:
      return format(u"file names in {}{}", request.folder, subfoldersText(request));
    case DescribedScope::oneSource:
      return oneSourceText(request.source);
    case DescribedScope::withinSession:
      return format(u"within #{}", request.session);
  }
  return {};
}

std::u16string describeQuery(const SearchRequest& request, std::u16string_view regexDialect) {
  // A definition replaces the request's own query, scope and time range, so none of those are read
  // past this point.
  if (!request.definition) return simpleQueryText(request, regexDialect);
  std::u16string text =
      describeDefinition(*request.definition) + u" · " + describeSources(*request.definition);
  // Named once at the end, since the dialect applies to the line as a whole and not to one
  // condition in it.
  if (!regexDialect.empty()) text += format(u" · regex: {}", regexDialect);
  return text;
}

std::u16string describeSearch(const SessionOutline& session) {
  const SearchRequest& request = session.request;
  const std::u16string label = sessionLabel(request);
  const std::u16string_view prefix = request.requester == SearchRequest::Requester::aiClient ? u"AI · " : u"";
  std::u16string text;
  // The within form takes its number from withinNumber rather than from describeSources, which
  // knows the definition but not the live parent. Session 5 refining session 4 reads "#5  within
  // #4 · timeout  (12)".
  if (searchesWithinSession(request)) {
    text = format(u"#{}  {}within #{} · {}", session.id, prefix, withinNumber(session), label);
  } else {
    const std::u16string where =
        request.definition ? describeSources(*request.definition) : describeScopeKind(request);
    text = format(u"#{}  {}{} \u2014 {}", session.id, prefix, where, label);
  }
  return text + describeSearchState(session);
}

// Only sequence searches name what they count: "1 sequence" or "1,200 sequences", against a plain
// "1,200".
std::u16string describeSearchState(const SessionOutline& session) {
  const std::u16string count = session.sequenceSearch ? countText(session.matches, u"sequence", u"sequences")
                                                      : formatThousands(session.matches);
  return stateText(session.state, count);
}

}  // namespace qv
