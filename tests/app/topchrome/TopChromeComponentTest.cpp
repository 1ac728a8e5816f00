// The toolbar row and the theme with a stand-in window: the commands and their states, the row's search
// box made once the window is up, the searches its box and Find in All Open Files start, and a theme
// switch handed to the window's parts.

#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/explorer/IExplorerFolders.h"
#include "app/explorer/IExplorerTheme.h"
#include "app/findbar/IFindQueries.h"
#include "app/formatstudio/IFormatStudio.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/IToolViews.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/framehost/reports/IStatusStrip.h"
#include "app/jobsview/IJobViews.h"
#include "app/searches/ISearchSessions.h"
#include "app/topchrome/CTopChrome.h"
#include "app/topchrome/ITopChromeHost.h"
#include "app/topchrome/TopChromeComponent.h"
#include "support/window/FrameServicesStandIn.h"
#include "support/window/OfferedPeers.h"
#include "support/window/QtWaitFor.h"
#include "ui/toolpanel/CToolPanel.h"
#include "ui/toolview/IToolView.h"

namespace qv::app {
namespace {

constexpr std::uint16_t kFindAllOpenFiles = 40028;
constexpr std::uint16_t kToolbarCommand = 40330;
// The three theme items have ids in a row, 40053 to 40055. The tests loop over that range and
// reach the light item as kThemeFollow + 1, so the ids must stay adjacent and in this order.
constexpr std::uint16_t kThemeFollow = 40053;
constexpr std::uint16_t kThemeDarkItem = 40055;

// A view of the bottom panel that tells when it takes the theme.
class ThemedView : public IToolView {
 public:
  // Keeps a reference to the caller's list, so that list has to outlive the view.
  explicit ThemedView(std::vector<std::string>& calls) : calls_(calls) {}
  std::u16string_view toolKey() const override { return u"themed"; }
  std::u16string title() const override { return u"Themed"; }
  std::u16string description() const override { return {}; }
  std::u16string badge() const override { return {}; }
  // Hands out the address of a member and ignores the parent it is given, so the view itself holds
  // the widget's storage and the caller gets a borrowed pointer.
  QWidget* createWindow(QWidget*) override { return &widget_; }
  QWidget* window() const override { return &widget_; }
  std::vector<HeaderAction> headerActions() const override { return {}; }
  void runHeaderAction(std::int32_t) override {}
  // Writes to the same list as the window's own theme methods, which is what lets a test see where
  // the panel's turn falls among them.
  void applyTheme() override { calls_.push_back("panel"); }
  void focus() override {}
  void setActive(bool) override {}

 private:
  std::vector<std::string>& calls_;
  // Mutable because window() is const yet returns a pointer through which the widget can be
  // changed.
  mutable QWidget widget_;
};

// One object plays every interface the component talks to, so what it does through different
// interfaces lands in one place. Theme-related calls share the single list `calls`, which keeps
// their order across interfaces; separate counters could not show it.
class FakeChromeWindow : public ITopChromeHost,
                         public IStatusSink,
                         public IActiveViewSource,
                         public ISettingsSource,
                         public IToolViews,
                         public IExplorerFolders,
                         public IExplorerTheme,
                         public ISearchSessions,
                         public IJobViews,
                         public IFindQueries,
                         public IStatusStrip,
                         public IFormatStudio {
 public:
  QWidget& window() override { return widget; }
  bool commandAvailable(std::uint32_t) const override { return true; }
  void dispatchCommand(std::uint16_t id) override { dispatched.push_back(id); }
  std::u16string explorerFolder() const override { return explorer; }
  void showFolderInExplorer(const std::u16string&) override {}
  void focusActiveView() override {}
  bool activeTabIsDocument() const override { return false; }
  bool activeTabLive() const override { return false; }
  std::u16string selectionPrefill(std::uint32_t, std::uint64_t) override { return {}; }
  // Empty until a test sets findQuery, and that decides the path of Find in All Open Files: no
  // query opens a tool view, a query starts a search.
  std::optional<FindSettings> openQuery() const override { return findQuery; }
  std::optional<FindSettings> openQueryOf(std::uint32_t) const override { return std::nullopt; }
  CToolPanel* toolPanel() const override { return panel.get(); }
  void ensureToolPanel() override {}
  void showToolView(std::u16string_view key, bool) override { toolViews.emplace_back(key); }
  void makeRoomFor(int) override {}
  void goToRange(std::uint64_t, std::uint64_t) override {}
  void addToolView(std::unique_ptr<IToolView>) override {}
  bool hasWorkspace() const override { return true; }
  // The request is recorded before the answer is returned, so a search that is answered with a
  // refusal still adds an entry to `searches`. A request the component turns down by itself adds
  // none.
  SearchService::Started startSearch(SearchRequest request) override {
    searches.push_back(std::move(request));
    return answer;
  }
  void searchFolder(const std::u16string&, bool, const std::u16string&, bool) override {}
  void searchArchive(const std::u16string&, const std::u16string&, const std::u16string&) override {}
  void showSearchSession(std::uint64_t session) override { shownSessions.push_back(session); }
  void refreshJobViews() override { calls.push_back("jobs"); }
  void onIndexJobProgress(DocumentSession&) override {}
  // Writes the flag into the entry, so a switch to dark and a switch to light can be told apart in
  // the list.
  void themeWindowParts(bool dark) override { calls.push_back(dark ? "parts dark" : "parts light"); }
  void themeMenuBar() override { calls.push_back("menu bar"); }
  void applyExplorerTheme() override { calls.push_back("explorer"); }
  void refitAfterTheme() override { calls.push_back("refit"); }
  void updateStatusStrip() override { calls.push_back("strip"); }
  void requestStatusStripRefresh() override {}
  void openFormatStudio(StudioOpen, const std::u16string&) override {}
  void applyStudioTheme() override { calls.push_back("studio"); }
  // Only the last message is kept, so a test has to read it before the next action replaces it.
  void setStatus(const std::u16string& text, bool problem) override {
    status = text;
    statusIsProblem = problem;
  }
  ViewState* activeView() const override { return nullptr; }
  DocumentSession* activeDocument() const override { return nullptr; }
  const Settings& settings() const override { return settings_; }
  Settings& settings() override { return settings_; }
  void scheduleSettingsSave() override { ++saves; }

  QWidget widget;
  Settings settings_;
  std::u16string explorer;
  std::optional<FindSettings> findQuery;
  // The session number comes first, then the reason for a refusal. Session 7 with no reason is a
  // started search; a test puts in 0 and a text for a refused one.
  SearchService::Started answer{7, {}};
  std::vector<std::uint16_t> dispatched;
  // Declared before the panel, whose views may hold a reference to this list: members are
  // destroyed in reverse order, so the panel goes first.
  std::vector<std::string> calls;
  std::unique_ptr<CToolPanel> panel;  // none until a test makes it
  std::vector<std::u16string> toolViews;
  std::vector<SearchRequest> searches;
  std::vector<std::uint64_t> shownSessions;
  std::u16string status;
  bool statusIsProblem = false;
  int saves = 0;
};

class TopChromeComponentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two of the interfaces reach the component here as offered peers, while the others are passed
    // to its constructor. The same window object stands behind all of them.
    chrome_.takePeers(test::offeredPeers<IExplorerTheme, IFormatStudio>(window_, window_));
    chrome_.registerCommands(table_);
  }

  FakeChromeWindow window_;
  test::FrameServicesStandIn standIn_;
  TopChromeComponent chrome_{
      standIn_.servicesOf(window_), window_, window_, window_, window_, window_, window_};
  CommandTable table_;
};

TEST_F(TopChromeComponentTest, TheToolbarAndThemeItemsShowTheSettings) {
  window_.settings_.window.toolbar = true;
  window_.settings_.appearance.theme = storedTheme(ThemeSetting::Dark);
  // With Dark stored, the loop runs through 40053, 40054 and 40055 and expects the check mark on
  // 40055 alone, so two marks at once would fail as well.
  for (std::uint16_t id = kThemeFollow; id <= kThemeDarkItem; ++id) {
    SCOPED_TRACE(id);
    // Dereferenced so that the answer's value is tested and not merely that there is an answer.
    EXPECT_TRUE(*table_.available(id));
    EXPECT_TRUE(table_.state(id)->enabled);
    EXPECT_EQ(table_.state(id)->checked, id == kThemeDarkItem);
  }
  EXPECT_TRUE(table_.state(kToolbarCommand)->checked);
  EXPECT_FALSE(table_.state(kFindAllOpenFiles)->checked);
  EXPECT_TRUE(*table_.available(kFindAllOpenFiles));

  // View > Toolbar hides the row's buttons, and the choice is saved.
  auto* row = qobject_cast<CTopChrome*>(chrome_.createTopChrome(&window_.widget));
  // The cast gives null if the component made some other kind of widget, and the row is used
  // through this pointer below.
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(table_.run(kToolbarCommand));
  // The setting was put to true at the top of the test, so one run of the command must turn it to
  // false, tell the row already on screen, and ask for one save.
  EXPECT_FALSE(window_.settings_.window.toolbar);
  EXPECT_FALSE(row->toolbarShown());
  EXPECT_EQ(window_.saves, 1);
}

TEST_F(TopChromeComponentTest, TheSearchBoxComesWithTheTimerAndAThemeSwitchReachesEveryPart) {
  auto* row = qobject_cast<CTopChrome*>(chrome_.createTopChrome(&window_.widget));
  ASSERT_NE(row, nullptr);
  EXPECT_FALSE(row->searchBoxCreated());
  // The box comes once the event loop runs, without anyone asking again.
  ASSERT_TRUE(test::waitForQtCondition([&] { return row->searchBoxCreated(); }));

  // The panel is made only now, because the window starts without one and the theme switch can
  // reach a view only through a panel.
  window_.panel = std::make_unique<CToolPanel>();
  window_.panel->addView(std::make_unique<ThemedView>(window_.calls));
  // Drops whatever was recorded while the row and the panel were set up, so the list compared
  // below begins with the switch to dark.
  window_.calls.clear();
  ASSERT_TRUE(table_.run(kThemeDarkItem));
  EXPECT_EQ(themeSettingOf(window_.settings_.appearance.theme), ThemeSetting::Dark);
  ASSERT_TRUE(table_.run(kThemeFollow + 1));
  EXPECT_EQ(themeSettingOf(window_.settings_.appearance.theme), ThemeSetting::Light);
  // Each switch gives seven entries, and the whole list is compared, so a part left out, told
  // twice or told out of turn fails. Refit and the status strip come last, after the parts, the
  // explorer, the menu bar, the panel and the studio have the new theme.
  EXPECT_EQ(window_.calls, (std::vector<std::string>{"parts dark", "explorer", "menu bar", "panel", "studio",
                                                     "refit", "strip", "parts light", "explorer", "menu bar",
                                                     "panel", "studio", "refit", "strip"}));
  EXPECT_EQ(window_.saves, 2);
}

TEST_F(TopChromeComponentTest, TheSearchBoxSearchesTheOpenFilesOrTheExplorersFolder) {
  window_.settings_.privacy.searchHistory = true;
  // With a limit of 2 the new text goes to the front and the oldest entry falls off: {older,
  // error} plus timeout becomes {timeout, older}.
  window_.settings_.search.historyLimit = 2;
  window_.settings_.search.globalHistory = {u"older", u"error"};
  window_.settings_.search.regex = true;
  chrome_.searchFromTitleBar(TitleSearchScope::OpenFiles, u"timeout");
  ASSERT_EQ(window_.searches.size(), 1u);
  EXPECT_EQ(window_.searches[0].query.text, u"timeout");
  // The title bar's box passes text and scope only, so the regex choice has to come from the
  // stored search settings.
  EXPECT_TRUE(window_.searches[0].query.regex);
  EXPECT_EQ(window_.settings_.search.globalHistory, (std::vector<std::u16string>{u"timeout", u"older"}));
  EXPECT_EQ(window_.status, u"Search #7 started - results in Search Results.");
  EXPECT_FALSE(window_.statusIsProblem);
  EXPECT_EQ(window_.shownSessions, std::vector<std::uint64_t>{7});

  // A folder search needs a folder.
  chrome_.searchFromTitleBar(TitleSearchScope::Folder, u"timeout");
  // The count is still 1: with no folder the component stops before it asks for a search, and the
  // reason goes to the status as a problem.
  EXPECT_EQ(window_.searches.size(), 1u);
  EXPECT_EQ(window_.status, u"Choose a folder in the Explorer first, or search all open files.");
  EXPECT_TRUE(window_.statusIsProblem);
  // File names are matched as plain text, in the Explorer's folder.
  window_.explorer = u"/var/log";
  window_.settings_.explorer.searchSubfolders = true;
  chrome_.searchFromTitleBar(TitleSearchScope::FileNames, u"app");
  ASSERT_EQ(window_.searches.size(), 2u);
  EXPECT_EQ(window_.searches[1].scope, SearchRequest::Scope::folderNames);
  EXPECT_EQ(window_.searches[1].folder, u"/var/log");
  EXPECT_TRUE(window_.searches[1].recursive);
  // The stored regex setting is still true here, so the component must switch it off for file
  // names rather than pass it on.
  EXPECT_FALSE(window_.searches[1].query.regex);

  // A refused search says why.
  window_.answer = {0, u"Too many searches at once."};
  // The answer now carries session 0 and a text, and that text has to reach the status unchanged
  // and marked as a problem.
  chrome_.searchFromTitleBar(TitleSearchScope::OpenFiles, u"again");
  EXPECT_EQ(window_.status, u"Too many searches at once.");
  EXPECT_TRUE(window_.statusIsProblem);
}

TEST_F(TopChromeComponentTest, FindInAllOpenFilesTakesTheFindBarsQueryOrOpensAdvancedSearch) {
  // The find bar has no query yet, so the command opens the view with the key "advanced" and
  // starts nothing.
  ASSERT_TRUE(table_.run(kFindAllOpenFiles));
  EXPECT_EQ(window_.toolViews, std::vector<std::u16string>{u"advanced"});
  EXPECT_TRUE(window_.searches.empty());

  // These options are set on the bar's query and not in the stored settings, so finding them in
  // the request shows that the query came from the bar.
  FindSettings bar;
  bar.text = u"denied";
  bar.matchCase = true;
  bar.structured = true;
  window_.findQuery = bar;
  ASSERT_TRUE(table_.run(kFindAllOpenFiles));
  ASSERT_EQ(window_.searches.size(), 1u);
  EXPECT_EQ(window_.searches[0].query.text, u"denied");
  EXPECT_TRUE(window_.searches[0].query.matchCase);
  // The bar's `structured` option travels under another name: it arrives in the request as
  // fieldCondition.
  EXPECT_TRUE(window_.searches[0].query.fieldCondition);
}

}  // namespace
}  // namespace qv::app
