/*
 * Checks the one-line texts that describe a search, first for a bare request (describeQuery) and
 * then for a session with its state and count (describeSearch). Small builders fill in requests
 * and definitions, the tests change single fields, and a table pairs the outcomes with exact
 * texts. A request with a definition is described by that definition, not by its query text and
 * scope. Both tests share the fixed times below, so the expected dates do not depend on the clock.
 */
#include "search/describe/RequestDescription.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"

namespace qv {
namespace {

using OutlineScope = SearchRequest::Scope;
using OutlineState = SessionOutline::State;

// Ticks are 100 ns long, 10,000,000 to a second: 7,200 s make 72,000,000,000 ticks.
constexpr std::int64_t kDescribedTwoHours = 72'000'000'000;
constexpr std::int64_t kDescribedFifteenMinutes = 9'000'000'000;

// The start has zero seconds and the end has 15, because the texts show seconds only when there
// are some: 10:00 against 12:30:15.
const std::int64_t kRequestFrom = *ticksFromParts(2026, 10, 6, 10, 0, 0, 0);
const std::int64_t kRequestTo = *ticksFromParts(2026, 10, 6, 12, 30, 15, 0);

SearchRequest textRequest(std::u16string text, OutlineScope scope = OutlineScope::openSources) {
  SearchRequest request;
  request.query.text = std::move(text);
  request.scope = scope;
  return request;
}

// One source left at its defaults, which the texts call "open sources", and a root group with a
// single text condition.
SearchDefinition oneTextDefinition(std::u16string text) {
  SearchDefinition definition;
  definition.sources.resize(1);
  definition.predicate = PredicateNode::group({PredicateNode::textNode(std::move(text), false)});
  return definition;
}

TEST(RequestDescription, Queries) {
  SearchRequest lastTwoHours = textRequest(u"timeout");
  lastTwoHours.last = kDescribedTwoHours;
  SearchRequest fromOnly = textRequest(u"");
  fromOnly.from = kRequestFrom;
  // This request appears twice in the table, with and without a dialect name, to show that the
  // parentheses after "regex" vanish when the name is empty.
  SearchRequest regex = textRequest(u"ERR\\d+", OutlineScope::oneSource);
  regex.query.regex = true;
  regex.query.matchCase = true;
  regex.source = u"C:\\logs\\app.log";
  regex.from = kRequestFrom;
  regex.to = kRequestTo;
  SearchRequest field = textRequest(u"level = ERROR", OutlineScope::folderFiles);
  field.query.fieldCondition = true;
  field.query.regex = true;  // a field condition wins
  field.folder = u"D:\\Logs";
  SearchRequest names = textRequest(u"*.log", OutlineScope::folderNames);
  names.folder = u"/srv/logs";
  // Without recursion the text ends at the folder, while the field request above keeps the default
  // and gets "and its subfolders".
  names.recursive = false;
  names.to = kRequestTo;
  SearchRequest within = textRequest(u"x", OutlineScope::withinSession);
  within.session = 3;
  // No source path is set, so the text can only say "one source".
  SearchRequest anySource = textRequest(u"x", OutlineScope::oneSource);
  SearchRequest folderSource = textRequest(u"x", OutlineScope::oneSource);
  // The path ends in a separator and so has no file name to show. The whole path appears instead,
  // unlike app.log above.
  folderSource.source = u"C:\\logs\\";
  // A scope outside the enum must still give a text: the scope part stays empty after its
  // separator.
  SearchRequest unknownScope = textRequest(u"x", static_cast<OutlineScope>(9));
  // The query text and the scope are set on purpose to values that must not show up once a
  // definition is present. A dialect is then appended at the end, even though the definition holds
  // no regex.
  SearchRequest withDefinition = textRequest(u"ignored", OutlineScope::withinSession);
  withDefinition.definition = oneTextDefinition(u"x");

  const struct {
    SearchRequest request;
    std::u16string_view dialect;
    std::u16string_view text;
  } kCases[] = {
      {lastTwoHours, u"", u"\u201ctimeout\u201d · text · any case · all open sources · last 2 hours"},
      {fromOnly, u"", u"any text · all open sources · from 2026-10-06 10:00"},
      {regex, u"varnek-regex-1",
       u"\u201cERR\\d+\u201d · regex (varnek-regex-1) · match case · app.log · from 2026-10-06 10:00 to "
       u"2026-10-06 "
       u"12:30:15"},
      {regex, u"",
       u"\u201cERR\\d+\u201d · regex · match case · app.log · from 2026-10-06 10:00 to 2026-10-06 12:30:15"},
      {field, u"",
       u"\u201clevel = ERROR\u201d · field condition · any case · the files in D:\\Logs and its subfolders"},
      {names, u"", u"\u201c*.log\u201d · file names in /srv/logs · before 2026-10-06 12:30:15"},
      {within, u"", u"\u201cx\u201d · text · any case · within #3"},
      {anySource, u"", u"\u201cx\u201d · text · any case · one source"},
      {folderSource, u"", u"\u201cx\u201d · text · any case · C:\\logs\\"},
      {unknownScope, u"", u"\u201cx\u201d · text · any case · "},
      {withDefinition, u"", u"\"x\" · open sources"},
      {withDefinition, u"varnek-regex-1", u"\"x\" · open sources · regex: varnek-regex-1"},
  };
  for (const auto& c : kCases) EXPECT_EQ(describeQuery(c.request, c.dialect), c.text) << toUtf8(c.text);
}

TEST(RequestDescription, ListedSessions) {
  // Takes the request by value, so a request can be changed and used again after a session was
  // built from it.
  auto session = [](std::uint64_t id, SearchRequest request, OutlineState state, std::uint64_t matches) {
    SessionOutline outline;
    outline.id = id;
    outline.request = std::move(request);
    outline.state = state;
    outline.matches = matches;
    return outline;
  };
  SessionOutline byAi = session(5, textRequest(u"timeout"), OutlineState::running, 5);
  byAi.request.requester = SearchRequest::Requester::aiClient;
  SearchRequest withinRequest = textRequest(u"x", OutlineScope::withinSession);
  withinRequest.session = 3;
  // A session that was not run shows its state in place of a count, whereas a running or cancelled
  // one shows both.
  SessionOutline within = session(6, withinRequest, OutlineState::notRun, 0);
  within.parent = 3;
  SearchRequest sessionSource;
  sessionSource.definition = oneTextDefinition(u"x");
  // The definition searches the results of another session, which turns the place into "within #2"
  // instead of "open sources".
  sessionSource.definition->sources[0].kind = SourceKind::session;
  sessionSource.definition->sources[0].session = 2;
  SessionOutline refined = session(7, sessionSource, OutlineState::cancelled, 2);
  refined.parent = 2;
  // Reopened saved results of a refinement: no live parent, the criteria name the search it refined.
  sessionSource.definition->sources[0].session = 8;
  // The earlier session holds its own copy of the request and still names #2. This one has no
  // parent set, so #8 can only come from the definition's source.
  SessionOutline reopened = session(16, sessionSource, OutlineState::completed, 2);

  SearchRequest sequenceRequest;
  sequenceRequest.definition = oneTextDefinition(u"a");
  // The sequence is optional and must be created with emplace before its steps can be sized and
  // filled.
  sequenceRequest.definition->sequence.emplace().steps.resize(2);
  sequenceRequest.definition->sequence->steps[0].predicate =
      PredicateNode::group({PredicateNode::textNode(u"a", false)});
  sequenceRequest.definition->sequence->steps[1].predicate =
      PredicateNode::group({PredicateNode::textNode(u"b", false)});
  // 300,000,000 ticks are 30 s, shown as "then within 30 s" in front of the second step.
  sequenceRequest.definition->sequence->steps[1].latest = 300'000'000;
  // Empties the conditions outside the steps, so the expected text is made of the two steps alone.
  sequenceRequest.definition->predicate = PredicateNode::group({});
  SessionOutline oneSequence = session(8, sequenceRequest, OutlineState::failed, 1);
  // With this flag the count gets a noun, in the singular for 1 and in the plural for 1,200.
  oneSequence.sequenceSearch = true;
  SessionOutline manySequences = session(9, sequenceRequest, OutlineState::incomplete, 1'200);
  manySequences.sequenceSearch = true;

  // With an empty query text the time range takes its place after the dash.
  SearchRequest onlyRange = textRequest(u"");
  onlyRange.last = kDescribedFifteenMinutes;
  SearchRequest fromRange = textRequest(u"");
  fromRange.from = kRequestFrom;
  SearchRequest toRange = textRequest(u"");
  toRange.to = kRequestTo;
  // Texts are cut to 40 UTF-16 units including the ellipsis: 45 units become 39 and the ellipsis,
  // while exactly 40 stay whole. With 38 units before an emoji, a cut at 39 would split its pair,
  // so only 38 remain.
  const std::u16string longText(45, u'a');

  const struct {
    SessionOutline session;
    std::u16string text;
  } kCases[] = {
      {session(4, textRequest(u"timeout"), OutlineState::completed, 1'200),
       u"#4  all open sources \u2014 timeout  (1,200)"},
      {byAi, u"#5  AI · all open sources \u2014 timeout  (searching, 5)"},
      {within, u"#6  within #3 · x  (not run)"},
      {refined, u"#7  within #2 · \"x\"  (2, cancelled)"},
      {reopened, u"#16  within #8 · \"x\"  (2)"},
      {oneSequence, u"#8  open sources \u2014 Sequence: \"a\", then within 30 s \"b\"  (1 sequence, failed)"},
      {manySequences,
       u"#9  open sources \u2014 Sequence: \"a\", then within 30 s \"b\"  (1,200 sequences, incomplete)"},
      {session(10, onlyRange, OutlineState::completed, 0),
       u"#10  all open sources \u2014 last 15 minutes  (0)"},
      {session(11, fromRange, OutlineState::completed, 0),
       u"#11  all open sources \u2014 from 2026-10-06 10:00  (0)"},
      {session(12, toRange, OutlineState::completed, 0),
       u"#12  all open sources \u2014 before 2026-10-06 12:30:15  (0)"},
      {session(13, textRequest(longText), OutlineState::completed, 3),
       u"#13  all open sources \u2014 " + std::u16string(39, u'a') + u"\u2026  (3)"},
      // A cut never leaves half of a surrogate pair behind.
      {session(15, textRequest(std::u16string(38, u'c') + u"\U0001F600tail"), OutlineState::completed, 3),
       u"#15  all open sources \u2014 " + std::u16string(38, u'c') + u"\u2026  (3)"},
      {session(14, textRequest(std::u16string(40, u'b')), OutlineState::completed, 3),
       u"#14  all open sources \u2014 " + std::u16string(40, u'b') + u"  (3)"},
  };
  for (const auto& c : kCases) EXPECT_EQ(describeSearch(c.session), c.text) << toUtf8(c.text);
}

}  // namespace
}  // namespace qv
