// The find bar on its own: the toggles, the keys of its query box, what it refuses to search for, and
// the lines of its status and remembered terms.

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/findbar/CSearchBar.h"
#include "app/findbar/FindBarButton.h"
#include "app/findbar/FindStatusText.h"
#include "app/findbar/SearchTerms.h"
#include "core/text/utf/Utf.h"
#include "sources/archive/ArchiveFailure.h"
#include "ui/base/QtText.h"

namespace qv::app {
namespace {

// Drives a CSearchBar with synthetic clicks and keys and checks what it passes to its callbacks,
// then checks two plain functions that need no widget. The fixture stores each onFind call in
// found and counts onClose calls in closed; a test opens the bar, acts on it, then reads those two
// along with the bar's own state. The status and remembered-terms tests call findStatusLine and
// rememberSearchTerm with values and compare what comes back.
struct Found {
  FindSettings query;
  SearchDirection direction = SearchDirection::next;
};

class CSearchBarTest : public ::testing::Test {
 protected:
  CSearchBarTest() {
    // Both callbacks just record, so a test can tell that a find was requested, with which
    // settings and direction, without any document to search.
    bar.onFind = [this](const FindSettings& query, SearchDirection direction) {
      found.push_back({query, direction});
    };
    bar.onClose = [this] { ++closed; };
    bar.resize(900, 34);
  }

  // Keys go to the line edit inside the editable combo box, the widget that receives typing, so
  // the bar has to catch Return and Escape there.
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(bar.queryBox()->lineEdit(), key, modifiers);
  }
  bool on(int id) const { return bar.button(id)->isChecked(); }

  CSearchBar bar;
  std::vector<Found> found;
  int closed = 0;
};

TEST_F(CSearchBarTest, OpeningTakesThePrefillOrTheQueryAndTheToggles) {
  FindSettings query;
  query.text = u"kept";
  query.matchCase = true;
  query.wrap = false;
  // An empty prefill falls back to query.text, so the box shows "kept". The two remembered terms
  // fill the list, but neither becomes the current text.
  bar.open(u"", query, {u"older", u"oldest"});
  EXPECT_TRUE(bar.isOpen());
  EXPECT_EQ(ui::fromQString(bar.queryBox()->currentText()), u"kept");
  EXPECT_EQ(bar.queryBox()->count(), 2);
  EXPECT_TRUE(on(CSearchBar::kMatchCase));
  EXPECT_FALSE(on(CSearchBar::kWrap));
  // On a bar that is already open, a prefill that is not empty wins over query.text.
  bar.open(u"selected", query, {});
  EXPECT_EQ(ui::fromQString(bar.queryBox()->currentText()), u"selected");
  // A new list keeps what was typed.
  bar.queryBox()->setEditText(QStringLiteral("typed"));
  // The last open() left the list empty. Qt selects the first item added to an empty combo box,
  // which would put "a" in the edit field, so the typed text has to survive that.
  bar.setHistory({u"a", u"b", u"c"});
  EXPECT_EQ(bar.queryBox()->count(), 3);
  EXPECT_EQ(ui::fromQString(bar.queryBox()->currentText()), u"typed");
}

TEST_F(CSearchBarTest, RegularExpressionAndFieldConditionExcludeEachOther) {
  bar.open(u"x", FindSettings{}, {});
  QTest::mouseClick(bar.button(CSearchBar::kFieldCondition), Qt::LeftButton);
  EXPECT_TRUE(on(CSearchBar::kFieldCondition));
  QTest::mouseClick(bar.button(CSearchBar::kRegex), Qt::LeftButton);
  EXPECT_TRUE(on(CSearchBar::kRegex));
  EXPECT_FALSE(on(CSearchBar::kFieldCondition));
  QTest::mouseClick(bar.button(CSearchBar::kFieldCondition), Qt::LeftButton);
  EXPECT_FALSE(on(CSearchBar::kRegex));
  // The settings are read back as well as the buttons, because a search runs on the settings: the
  // two must agree on which mode is on. Neither click touches wrap, so it keeps its default.
  const FindSettings query = bar.currentQuery();
  EXPECT_TRUE(query.structured);
  EXPECT_FALSE(query.regex);
  EXPECT_TRUE(query.wrap);
}

TEST_F(CSearchBarTest, EnterFindsShiftEnterFindsBackAndEscCloses) {
  bar.open(u"", FindSettings{}, {});
  QTest::keyClicks(bar.queryBox()->lineEdit(), QStringLiteral("needle"));
  press(Qt::Key_Return);
  // Qt reports the main Return key and the keypad's Enter as different keys, so these two presses
  // cover both.
  press(Qt::Key_Enter, Qt::ShiftModifier);
  QTest::mouseClick(bar.button(CSearchBar::kNext), Qt::LeftButton);
  // Asserted rather than expected, because the next lines index found and would read past its end
  // if a find were missing.
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].query.text, u"needle");
  EXPECT_EQ(found[0].direction, SearchDirection::next);
  EXPECT_EQ(found[1].direction, SearchDirection::previous);
  EXPECT_EQ(found[2].direction, SearchDirection::next);
  EXPECT_EQ(bar.queryBox()->count(), 0) << "Enter adds nothing to the list itself";
  // The keys work on a switch of the bar as in the query box.
  FindBarButton* matchCase = bar.button(CSearchBar::kMatchCase);
  QTest::keyClick(matchCase, Qt::Key_Return, Qt::ShiftModifier);
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[3].direction, SearchDirection::previous);
  QTest::keyClick(matchCase, Qt::Key_Escape);
  EXPECT_FALSE(bar.isOpen());
  EXPECT_EQ(closed, 1);
}

TEST_F(CSearchBarTest, AnEmptyQuerySaysSoAndRunsNothing) {
  bar.open(u"", FindSettings{}, {});
  press(Qt::Key_Return);
  // The bar refuses by itself: onFind is not called with empty text, and the reason goes to the
  // bar's own status.
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(bar.statusText(), u"Type something to find");
  EXPECT_TRUE(bar.statusIsError());
}

TEST_F(CSearchBarTest, TheQueryIsCutAtItsLimit) {
  // The long text comes in as a prefill, so the limit has to hold for text set by code and not
  // just for typing. It is shortened, not refused.
  bar.open(std::u16string(5000, u'q'), FindSettings{}, {});
  EXPECT_EQ(bar.currentQuery().text.size(), std::size_t(CSearchBar::kMaxQueryChars));
}

TEST(FindStatusText, EachStateAndCountReads) {
  struct Case {
    const char* name;
    FindStatusFacts facts;
    std::u16string text;
    bool error;
  };
  // Each row starts from default facts and changes just what it needs, so the row shows which
  // facts lead to its text.
  const auto facts = [](std::uint8_t state, auto&& adjust) {
    FindStatusFacts f;
    f.state = state;
    adjust(f);
    return f;
  };
  const auto same = [](FindStatusFacts&) {};
  // The state picks the base wording and the other facts refine it. Progress is a fraction shown
  // as a rounded percent: 0.426 is 42.6 and reads 43%, where cutting off would give 42%.
  const Case cases[] = {
      {"idle", facts(0, same), u"", false},
      {"searching", facts(1, [](FindStatusFacts& f) { f.progress = 0.426; }), u"Searching... 43%", false},
      {"no count", facts(2, same), u"Found", false},
      {"counting",
       facts(2,
             [](FindStatusFacts& f) {
               f.countRunning = true;
               f.countProgress = 0.5;
             }),
       u"Found - counting 50%", false},
      {"searching waits for a reader",
       facts(1,
             [](FindStatusFacts& f) {
               f.progress = 0.4;
               // Waiting replaces the percentage: progress is 0.4 here, yet no 40% appears in the
               // text.
               f.waitingForReader = true;
             }),
       u"Waiting for its turn: " + archiveErrorText(ArchiveFailure::ReadersBusy), false},
      {"counting waits for a reader",
       facts(2,
             [](FindStatusFacts& f) {
               // The find itself has succeeded, so "Found" stays and just the count's part of the
               // line says that it waits.
               f.countRunning = true;
               f.countWaitingForReader = true;
             }),
       u"Found - waiting for its turn: " + archiveErrorText(ArchiveFailure::ReadersBusy), false},
      {"ordinal",
       facts(2,
             [](FindStatusFacts& f) {
               // With a finished count and a known ordinal the line is position / total, without
               // the word "Found", and both numbers are grouped by thousands.
               f.countDone = true;
               f.countTotal = 12345;
               f.ordinal = 1234;
             }),
       u"1,234 / 12,345", false},
      {"wrapped ordinal",
       facts(2,
             [](FindStatusFacts& f) {
               f.wrapped = true;
               f.countDone = true;
               f.countTotal = 3;
               f.ordinal = 1;
             }),
       u"(wrapped) 1 / 3", false},
      {"one match",
       facts(2,
             [](FindStatusFacts& f) {
               // No ordinal is set, so the total is given in words, and a total of 1 takes the
               // singular.
               f.countDone = true;
               f.countTotal = 1;
             }),
       u"Found - 1 match", false},
      {"many matches",
       facts(2,
             [](FindStatusFacts& f) {
               f.countDone = true;
               f.countTotal = 200'000;
             }),
       u"Found - 200,000 matches", false},
      {"event field",
       facts(2,
             [](FindStatusFacts& f) {
               f.wrapped = true;
               f.eventField = 1;
             }),
       u"(wrapped) Found in the provider", false},
      {"no matches", facts(3, [](FindStatusFacts& f) { f.message = u"No matches"; }), u"No matches", true},
      {"cancelled", facts(4, same), u"Cancelled", false},
      {"failed", facts(5, same), u"Search failed", true},
      {"invalid", facts(5, [](FindStatusFacts& f) { f.message = u"Missing )"; }), u"Missing )", true},
  };
  for (const Case& c : cases) {
    const FindStatusLine line = findStatusLine(c.facts);
    EXPECT_EQ(line.text, c.text) << c.name;
    EXPECT_EQ(line.isError, c.error) << c.name;
    EXPECT_TRUE(line.tooltip.empty()) << c.name;
  }
}

TEST(FindStatusText, AnIncompleteCountIsMarkedAndExplained) {
  FindStatusFacts f;
  f.state = 2;
  f.countDone = true;
  // Set together with countDone: the count has ended, but early, so countTotal holds what was
  // found up to that point.
  f.countIncomplete = true;
  f.countTotal = 1;
  f.countReason = u"The regular expression exceeded its limits";
  f.ordinal = 1;
  const FindStatusLine line = findStatusLine(f);
  EXPECT_EQ(line.text, u"1 / 1 \u00B7 incomplete");
  // A match was found and still the line counts as an error, so that a partial total is not taken
  // for the full one.
  EXPECT_TRUE(line.isError);
  EXPECT_EQ(
      line.tooltip,
      u"Search incomplete - 1 match found before the count stopped:\nThe regular expression exceeded its "
      u"limits\nMatches after that point are not counted.");
}

// rememberSearchTerm edits the list in place and returns whether it changed. The steps share one
// vector, so each expected list builds on the one before.
TEST(SearchTerms, NewestFirstOnceEachWithinTheLimit) {
  std::vector<std::u16string> terms{u"b", u"a"};
  // The term is already second in the list, so it moves to the front instead of being added again.
  EXPECT_TRUE(rememberSearchTerm(terms, u"a", 30));
  EXPECT_EQ(terms, (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_FALSE(rememberSearchTerm(terms, u"a", 30));
  EXPECT_TRUE(rememberSearchTerm(terms, u"A", 30)) << "compared exactly";
  EXPECT_EQ(terms, (std::vector<std::u16string>{u"A", u"a", u"b"}));
  EXPECT_FALSE(rememberSearchTerm(terms, u"", 30));
  // "c" goes in front of "A", "a", "b", which makes four terms; the limit of 2 then drops the two
  // oldest, "a" and "b".
  EXPECT_TRUE(rememberSearchTerm(terms, u"c", 2));
  EXPECT_EQ(terms, (std::vector<std::u16string>{u"c", u"A"}));
  // A limit of 0 leaves no room even for the new term. The result is still true, because the two
  // terms held before are gone.
  EXPECT_TRUE(rememberSearchTerm(terms, u"d", 0));
  EXPECT_TRUE(terms.empty());
}

}  // namespace
}  // namespace qv::app
