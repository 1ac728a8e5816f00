/*
 * Turns the form's plain values into a search request, or into a problem that names the control to
 * fix. requestOfForm settles the scope, then the time, and for folder contents derives the
 * definition last; a file-name search leaves before the time is read. The check while typing
 * builds its query with the same helper as the request, so both see the same mode and case. The
 * clock is not read here: the current time and midnight come in from the caller.
 */
#include "app/advancedsearch/SearchForm.h"

#include "core/base/Format.h"
#include "core/time/TimeValue.h"
#include "search/drafts/DraftTime.h"
#include "search/launch/RequestDefinition.h"
#include "search/matchers/TextMatcher.h"

namespace qv::app {
namespace {

// A tick is 100 ns, so 15 minutes are 900 s times 10'000'000.
constexpr std::int64_t kFormTicks15Minutes = 9'000'000'000;
constexpr std::int64_t kFormTicksPerHour = 36'000'000'000;

std::u16string_view trimFormBlanks(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  return text;
}

SearchQuery formQueryOf(const SearchForm& form) {
  SearchQuery query;
  query.text = form.query;
  query.regex = form.mode == QueryMode::regex;
  query.fieldCondition = form.mode == QueryMode::fieldCondition;
  query.matchCase = form.matchCase;
  return query;
}

}  // namespace

std::variant<SearchRequest, FormProblem> requestOfForm(const SearchForm& form, const FormContext& context) {
  SearchRequest request;
  request.query = formQueryOf(form);
  switch (form.scope) {
    case FormScope::currentSource:
      if (context.currentSource.empty())
        return FormProblem{u"No source is focused - open a file or an event log, or search all open sources.",
                           FormControl::scope};
      request.scope = SearchRequest::Scope::oneSource;
      request.source = context.currentSource;
      break;
    case FormScope::openSources:
      request.scope = SearchRequest::Scope::openSources;
      break;
    case FormScope::withinResults:
      if (context.withinSession == 0)
        return FormProblem{u"Search Results shows no search to search within.", FormControl::scope};
      request.scope = SearchRequest::Scope::withinSession;
      request.session = context.withinSession;
      break;
    case FormScope::folderContents:
    case FormScope::folderNames:
      request.scope = form.scope == FormScope::folderNames ? SearchRequest::Scope::folderNames
                                                           : SearchRequest::Scope::folderFiles;
      request.folder = std::u16string(trimFormBlanks(form.folder));
      request.recursive = form.subfolders;
      if (form.scope == FormScope::folderNames) {
        // A file-name search is plain text in any case, and has no time range.
        request.query.regex = false;
        request.query.matchCase = false;
        request.query.fieldCondition = false;
        // Leaving here skips the time switch, so an unreadable From left in the form cannot block
        // a file-name search.
        return request;
      }
      break;
  }
  switch (form.time) {
    case FormTime::any:
      break;
    case FormTime::last15Minutes:
      request.last = kFormTicks15Minutes;
      break;
    case FormTime::lastHour:
      request.last = kFormTicksPerHour;
      break;
    case FormTime::last24Hours:
      request.last = kTicksPerDay;
      break;
    case FormTime::today:
      // The remainder is the time since midnight: at 10:15 it is 369'000'000'000 ticks, and taking
      // it off gives 00:00 of the same day. No end is set.
      request.from = context.localNow - context.localNow % kTicksPerDay;
      break;
    case FormTime::between: {
      const DraftTimeReading from = parseDraftTime(form.from, context.today);
      // An empty box is an open end; only a filled one without ticks is refused.
      if (!from.empty && !from.ticks) return FormProblem{u"From: " + from.message, FormControl::from};
      const DraftTimeReading to = parseDraftTime(form.to, context.today);
      if (!to.empty && !to.ticks) return FormProblem{u"To: " + to.message, FormControl::to};
      if (!from.ticks && !to.ticks) return FormProblem{u"Between: give From, To or both.", FormControl::from};
      request.from = from.ticks;
      request.to = to.ticks;
      break;
    }
  }
  // Done last because the definition is made from the request: built earlier, it would lack the
  // folder or the time range.
  if (form.scope == FormScope::folderContents) {
    // The folder's archives are searched where they lie, as its compressed logs are.
    SearchDefinition definition = definitionOfRequest(request);
    for (SearchSource& source : definition.sources) source.archives = true;
    request.definition = std::move(definition);
  }
  return request;
}

Checked<void> checkFormQuery(const SearchForm& form) {
  if (form.query.empty() || form.mode == QueryMode::text || form.scope == FormScope::folderNames) return {};
  auto made = makeTextMatcher(formQueryOf(form));
  if (made) return {};
  // The fallback keeps a refusal from reaching the user without a text.
  return Refusal{made.problem().empty() ? std::u16string(u"Invalid search") : made.problem()};
}

std::u16string formatDraftTime(std::int64_t localTicks) {
  const TimeParts parts = splitTicks(localTicks);
  std::u16string text = qv::format(u"{:04}-{:02}-{:02} {:02}:{:02}", parts.date.year, parts.date.month,
                                   parts.date.day, parts.hour, parts.minute);
  // Milliseconds bring the seconds with them, even when those are zero: the text is then
  // 10:00:00.250, not 10:00.250.
  if (parts.second != 0 || parts.millisecond != 0) text += qv::format(u":{:02}", parts.second);
  if (parts.millisecond != 0) text += qv::format(u".{:03}", parts.millisecond);
  return text;
}

std::u16string defaultBetweenFrom(std::int64_t localNow) {
  // Cut first, then moved back: 10:25:40 becomes 10:25 and then 09:25. At 00:20 the result is
  // 23:20 of the day before.
  return formatDraftTime(localNow - localNow % kTicksPerMinute - 60 * kTicksPerMinute);
}

}  // namespace qv::app
