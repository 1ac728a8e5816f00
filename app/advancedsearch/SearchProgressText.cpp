/*
 * Words a session summary for the view, in one of two ways. While the search runs, the line is put
 * together from the live counters, with files and folders or with sources as the unit. Afterwards
 * it is the state word with the session's own summary, followed by a status text or a hint on
 * further lines. The error flag is set only on the second way.
 */
#include "app/advancedsearch/SearchProgressText.h"

#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"
#include "search/matchers/TextAsCondition.h"

namespace qv::app {
namespace {

std::u16string countedThings(std::uint64_t count, std::u16string_view one, std::u16string_view many) {
  return formatThousands(count) + u" " + std::u16string(count == 1 ? one : many);
}

// A definition, when the request carries one, decides alone; the scope is not looked at then. One
// folder source among several is enough.
bool scopeCountsFiles(const SearchRequest& request) {
  if (request.definition) {
    for (const SearchSource& source : request.definition->sources)
      if (source.kind == SourceKind::folder) return true;
    return false;
  }
  return request.scope == SearchRequest::Scope::folderFiles ||
         request.scope == SearchRequest::Scope::folderNames;
}

}  // namespace

std::u16string_view stateWord(SessionState state) {
  switch (state) {
    case SessionState::notRun:
      return u"not run";
    case SessionState::running:
      return u"searching";
    case SessionState::completed:
      return u"completed";
    case SessionState::cancelled:
      return u"cancelled";
    case SessionState::failed:
      return u"failed";
    case SessionState::incomplete:
      return u"incomplete";
  }
  // Covers a value that no case names.
  return u"not run";
}

ProgressLine progressLineOf(const SessionSummary& session) {
  using scan::Counter;
  const scan::ScanCounters& counters = session.totals.counters;
  ProgressLine line;
  if (session.state == SessionState::running) {
    const std::uint64_t folders = counters[Counter::folders];
    // Counted folders or listed files also switch to the file wording, even when the request names
    // no folder.
    const bool fileScope =
        scopeCountsFiles(session.request) || folders > 0 || counters[Counter::filesListed] > 0;
    if (fileScope) {
      line.text = qv::format(u"Searching #{} — {} of {} found so far in {}", session.id,
                             formatThousands(counters[Counter::files]),
                             countedThings(counters[Counter::filesListed], u"file", u"files"),
                             countedThings(folders, u"folder", u"folders"));
    } else {
      line.text =
          qv::format(u"Searching #{} — {} of {} sources", session.id,
                     formatThousands(session.totals.sourcesDone), formatThousands(session.totals.sources));
    }
    // Shown only with a known total, and not once folders were counted.
    if (session.totals.scopeBytes > 0 && folders == 0)
      line.text += qv::format(u" · {} of {}", formatByteSize(counters[Counter::bytesSearched]),
                              formatByteSize(session.totals.scopeBytes));
    // Records take precedence, so lines appear only while no record was counted.
    if (counters[Counter::recordsSearched] > 0) {
      line.text += qv::format(u" · {} records", formatThousands(counters[Counter::recordsSearched]));
    } else if (counters[Counter::linesSearched] > 0) {
      line.text += qv::format(u" · {} lines", formatThousands(counters[Counter::linesSearched]));
    }
    line.text += qv::format(u" · {} matches", formatThousands(counters[Counter::matches]));
    return line;
  }
  line.text = qv::format(u"#{} {} — {}", session.id, stateWord(session.state), session.summary);
  if (!session.statusText.empty()) line.text += u"\n" + session.statusText;
  const SearchRequest& request = session.request;
  // The hint needs a finished search without a match: a cancelled one may have missed matches. For
  // the text level = ERROR it points to the other mode.
  if (session.state == SessionState::completed && session.totals.counters[scan::Counter::matches] == 0 &&
      !request.definition && request.scope != SearchRequest::Scope::folderNames &&
      textReadsAsFieldCondition(request.query))
    line.text += qv::format(
        u"\n\"{}\" was searched as text - choose Field condition beside it to test it as a field "
        u"(level = ERROR).",
        request.query.text);
  line.error = session.state == SessionState::failed || session.state == SessionState::incomplete;
  return line;
}

}  // namespace qv::app
