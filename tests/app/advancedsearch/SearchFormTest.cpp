// The simple form of Advanced Search turned into a request: scopes, time ranges, the problems that stop
// a search and the control each one focuses, and the check of a query while typing.

#include <gtest/gtest.h>

#include <variant>

#include "app/advancedsearch/SearchForm.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"

namespace qv::app {
namespace {

// `today` is the last local midnight: the ticks since the start of the day are taken off, so 14:37
// becomes 00:00 of the same day. The focused source and the search to search within stay unset,
// and a test that needs them fills them in.
FormContext formContextAt(std::int64_t localNow) {
  FormContext context;
  context.localNow = localNow;
  context.today = localNow - localNow % kTicksPerDay;
  return context;
}

// The result is dereferenced without a check, so it is called with dates that exist.
std::int64_t formTicks(int year, int month, int day, int hour, int minute) {
  return *ticksFromParts(year, month, day, hour, minute, 0, 0);
}

// The extra 12,345,678 ticks are about 1.2 s. They keep `now` off the full minute, so a missing
// cut to the minute would show.
const std::int64_t kFormNow = formTicks(2026, 10, 6, 14, 37) + 12'345'678;

TEST(SearchFormTest, AnEmptyQueryOverAllOpenSourcesAtAnyTimeIsASearchOfEveryRecord) {
  // requestOfForm gives either a request or the problem that stops the search. The tests assert
  // which one it is before std::get, which throws on the other.
  const auto made = requestOfForm(SearchForm{}, formContextAt(kFormNow));
  ASSERT_TRUE(std::holds_alternative<SearchRequest>(made));
  const SearchRequest& request = std::get<SearchRequest>(made);
  EXPECT_EQ(request.scope, SearchRequest::Scope::openSources);
  EXPECT_TRUE(request.query.text.empty());
  EXPECT_FALSE(request.hasTimeRange());
}

TEST(SearchFormTest, AFileNameSearchIsPlainTextInAnyCaseWithoutATimeRange) {
  SearchForm form;
  form.query = u"app.*";
  // Field condition, match case and the time range do not apply to file names. They are set here
  // to show that they are left out of the request.
  form.mode = QueryMode::fieldCondition;
  form.matchCase = true;
  form.scope = FormScope::folderNames;
  // Spaces and tabs around the folder are trimmed.
  form.folder = u" \t/var/log\t ";
  form.subfolders = false;
  form.time = FormTime::lastHour;
  const auto made = requestOfForm(form, formContextAt(kFormNow));
  ASSERT_TRUE(std::holds_alternative<SearchRequest>(made));
  const SearchRequest& request = std::get<SearchRequest>(made);
  EXPECT_EQ(request.scope, SearchRequest::Scope::folderNames);
  EXPECT_EQ(request.folder, u"/var/log");
  EXPECT_FALSE(request.recursive);
  EXPECT_EQ(request.query.text, u"app.*");
  EXPECT_FALSE(request.query.regex || request.query.matchCase || request.query.fieldCondition);
  EXPECT_FALSE(request.hasTimeRange());
}

TEST(SearchFormTest, AFolderContentsSearchReadsTheArchivesInTheFolderToo) {
  SearchForm form;
  form.query = u"needle";
  form.scope = FormScope::folderContents;
  form.folder = u"/data/logs";
  form.time = FormTime::lastHour;
  const auto made = requestOfForm(form, formContextAt(kFormNow));
  ASSERT_TRUE(std::holds_alternative<SearchRequest>(made));
  const SearchRequest& request = std::get<SearchRequest>(made);
  // This scope travels as a definition with a single folder source, not in the request's folder
  // field as the file name search does.
  ASSERT_TRUE(request.definition);
  ASSERT_EQ(request.definition->sources.size(), 1u);
  EXPECT_EQ(request.definition->sources[0].kind, SourceKind::folder);
  EXPECT_EQ(request.definition->sources[0].path, u"/data/logs");
  // The test sets neither of these on the form, so archives and compressed files are read by
  // default.
  EXPECT_TRUE(request.definition->sources[0].archives);
  EXPECT_TRUE(request.definition->sources[0].compressed);
}

TEST(SearchFormTest, ScopesAndModesGoIntoTheRequest) {
  // The form says just which scope is wanted. The source and the search it refers to come from the
  // context.
  FormContext context = formContextAt(kFormNow);
  context.currentSource = u"/logs/app.log";
  context.withinSession = 17;
  SearchForm form;
  form.query = u"level = ERROR";
  form.mode = QueryMode::fieldCondition;
  form.scope = FormScope::currentSource;
  auto made = requestOfForm(form, context);
  ASSERT_TRUE(std::holds_alternative<SearchRequest>(made));
  EXPECT_EQ(std::get<SearchRequest>(made).scope, SearchRequest::Scope::oneSource);
  EXPECT_EQ(std::get<SearchRequest>(made).source, u"/logs/app.log");
  EXPECT_TRUE(std::get<SearchRequest>(made).query.fieldCondition);

  // The same form is changed step by step, so the mode must follow the new choice and not keep the
  // field condition of the first request.
  form.scope = FormScope::withinResults;
  form.mode = QueryMode::regex;
  form.matchCase = true;
  made = requestOfForm(form, context);
  ASSERT_TRUE(std::holds_alternative<SearchRequest>(made));
  EXPECT_EQ(std::get<SearchRequest>(made).scope, SearchRequest::Scope::withinSession);
  EXPECT_EQ(std::get<SearchRequest>(made).session, 17u);
  EXPECT_TRUE(std::get<SearchRequest>(made).query.regex);
  EXPECT_TRUE(std::get<SearchRequest>(made).query.matchCase);
}

TEST(SearchFormTest, TimeChoicesGiveTheirRanges) {
  struct Case {
    FormTime time;
    // Length of the range in ticks of 100 ns: 15 minutes are 900 s * 10,000,000 = 9,000,000,000.
    std::optional<std::uint64_t> last;
  };
  for (const Case& c :
       {Case{FormTime::last15Minutes, 9'000'000'000}, Case{FormTime::lastHour, 36'000'000'000},
        Case{FormTime::last24Hours, 864'000'000'000}}) {
    SearchForm form;
    form.time = c.time;
    const auto made = requestOfForm(form, formContextAt(kFormNow));
    ASSERT_TRUE(std::holds_alternative<SearchRequest>(made));
    EXPECT_EQ(std::get<SearchRequest>(made).last, c.last);
    // A relative choice sets just the length and no fixed start. Today, below, does the opposite:
    // a fixed start at midnight and an open end.
    EXPECT_FALSE(std::get<SearchRequest>(made).from);
  }
  SearchForm today;
  today.time = FormTime::today;
  const auto made = requestOfForm(today, formContextAt(kFormNow));
  ASSERT_TRUE(std::holds_alternative<SearchRequest>(made));
  EXPECT_EQ(std::get<SearchRequest>(made).from, formTicks(2026, 10, 6, 0, 0));
  EXPECT_FALSE(std::get<SearchRequest>(made).to);
}

TEST(SearchFormTest, BetweenTakesFromToOrBoth) {
  SearchForm form;
  form.time = FormTime::between;
  // From is left out, so the range is open at its start.
  form.to = u"2026-10-06 10:00";
  auto made = requestOfForm(form, formContextAt(kFormNow));
  ASSERT_TRUE(std::holds_alternative<SearchRequest>(made));
  EXPECT_FALSE(std::get<SearchRequest>(made).from);
  EXPECT_EQ(std::get<SearchRequest>(made).to, formTicks(2026, 10, 6, 10, 0));

  // A time of day alone is taken on the current day.
  form.from = u"08:30";
  // To is still set from the first request, so this one has both bounds.
  made = requestOfForm(form, formContextAt(kFormNow));
  ASSERT_TRUE(std::holds_alternative<SearchRequest>(made));
  EXPECT_EQ(std::get<SearchRequest>(made).from, formTicks(2026, 10, 6, 8, 30));
}

TEST(SearchFormTest, ProblemsNameTheirTextAndTheControlToFix) {
  struct Case {
    const char* what;
    SearchForm form;
    const char16_t* text;  // whole text, or its beginning for the reader's messages
    FormControl control;
  };
  SearchForm noSource;
  noSource.scope = FormScope::currentSource;
  SearchForm noWithin;
  noWithin.scope = FormScope::withinResults;
  SearchForm emptyBetween;
  emptyBetween.time = FormTime::between;
  // Blanks count as nothing given, so this form has neither bound.
  emptyBetween.from = u"  ";
  SearchForm badFrom = emptyBetween;
  badFrom.from = u"yesterday-ish";
  // From still holds blanks here. They are passed over, and the problem reported is the one in To.
  SearchForm badTo = emptyBetween;
  badTo.to = u"32:99";
  const Case cases[] = {
      {"no focused source", noSource,
       u"No source is focused - open a file or an event log, or search all open sources.",
       FormControl::scope},
      {"nothing to search within", noWithin, u"Search Results shows no search to search within.",
       FormControl::scope},
      {"between without bounds", emptyBetween, u"Between: give From, To or both.", FormControl::from},
      {"unreadable From", badFrom, u"From: ", FormControl::from},
      {"unreadable To", badTo, u"To: ", FormControl::to},
  };
  for (const Case& c : cases) {
    // This context has no focused source and no earlier search, which is what the first two cases
    // need in order to fail.
    const auto made = requestOfForm(c.form, formContextAt(kFormNow));
    ASSERT_TRUE(std::holds_alternative<FormProblem>(made)) << c.what;
    const FormProblem& problem = std::get<FormProblem>(made);
    // A prefix is compared because the text after "From: " or "To: " comes from the time reader.
    // The whole sentences are matched the same way.
    EXPECT_TRUE(problem.text.starts_with(c.text)) << c.what << ": " << toUtf8(problem.text);
    EXPECT_GT(problem.text.size(), 5u) << c.what;
    EXPECT_EQ(problem.control, c.control) << c.what;
  }
}

TEST(SearchFormTest, TheCheckWhileTypingComplainsOnlyAboutPatternsTheMatcherRefuses) {
  SearchForm form;
  // An unclosed bracket is an invalid regular expression but ordinary plain text. The form keeps
  // this query while its mode and scope change.
  form.query = u"error (";
  EXPECT_TRUE(checkFormQuery(form)) << "plain text is never refused";
  form.mode = QueryMode::regex;
  const Checked<void> problem = checkFormQuery(form);
  ASSERT_FALSE(problem);
  EXPECT_FALSE(problem.problem().empty());
  // The mode is still regex, but for this scope it does not count, so the bracket is accepted
  // again.
  form.scope = FormScope::folderNames;
  EXPECT_TRUE(checkFormQuery(form)) << "file names are searched as text";
  form.scope = FormScope::openSources;
  form.query = u"error \\d+";
  EXPECT_TRUE(checkFormQuery(form));
  // In regex mode an empty query is no problem either, so a field with nothing typed yet draws no
  // complaint.
  form.query.clear();
  EXPECT_TRUE(checkFormQuery(form));
}

TEST(SearchFormTest, AFreshBetweenStartsAnHourBeforeNowOnTheMinute) {
  // 14:37:01 less an hour is 13:37:01, and the seconds are cut off.
  EXPECT_EQ(defaultBetweenFrom(kFormNow), u"2026-10-06 13:37");
  // Half an hour past midnight on New Year's Day, so going back an hour changes the day, the month
  // and the year.
  EXPECT_EQ(defaultBetweenFrom(formTicks(2026, 1, 1, 0, 30)), u"2025-12-31 23:30");
}

}  // namespace
}  // namespace qv::app
