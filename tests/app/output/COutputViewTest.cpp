// The Output view over a log of its own: the channel setting, the 5000-row window, following the end
// only while the last row is in view, and the entry lines it copies.

#include <QComboBox>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/output/COutputView.h"
#include "app/output/OutputModel.h"
#include "core/log/AppLog.h"
#include "core/settings/Settings.h"
#include "core/time/TimeValue.h"
#include "ui/base/QtText.h"

namespace qv::app {
namespace {

// Members are destroyed in reverse order, so the view goes before the parent widget, the log and
// the settings it was built on. Keep view declared after those three.
class COutputViewTest : public ::testing::Test {
 protected:
  // May be called again in one test: the new view replaces the old one, and a reference returned
  // earlier is then dangling. Settings are read from the fixture, so a test sets them before this
  // call. Copied text lands in copied as a pair of the text and the words that name it.
  COutputView& makeView() {
    view = std::make_unique<COutputView>(settings, log);
    view->copyText = [this](const std::u16string& text, const std::u16string& what) {
      copied.emplace_back(text, what);
    };
    view->createWindow(&parent);
    parent.resize(800, 400);
    view->setGeometry(parent.rect());
    view->show();
    view->setActive(true);
    return *view;
  }

  void write(LogCategory category, std::u16string text, std::u16string detail = {}) {
    // The time is raised before use, so every entry is one tick later than the one before and no
    // two share a time.
    log.write(category, LogLevel::Info, std::move(text), std::move(detail), ++time);
  }

  Settings settings;
  AppLog log;
  QWidget parent;
  std::unique_ptr<COutputView> view;
  std::vector<std::pair<std::u16string, std::u16string>> copied;
  std::int64_t time = kTicksTo1970;
};

TEST_F(COutputViewTest, AChannelSettingMustMatchAKeyExactly) {
  // The number is the index of the selected channel. "search" gives 2, but "Search" falls back to
  // 0 just as an unknown or empty key does.
  for (const auto& [stored, shown] : std::vector<std::pair<std::u16string, int>>{
           {u"search", 2}, {u"Search", 0}, {u"shell", 5}, {u"nonsense", 0}, {u"", 0}}) {
    settings.output.channel = stored;
    COutputView& output = makeView();
    EXPECT_EQ(output.selectedChannel(), shown) << std::string(stored.begin(), stored.end());
  }
}

TEST_F(COutputViewTest, ABurstLeavesTheNewest5000RowsAndScrollingUpStopsFollowing) {
  COutputView& output = makeView();
  for (int i = 0; i < 6000; ++i)
    write(LogCategory::Application, u"entry " + ui::fromQString(QString::number(i)));
  // The fixture sets no notify callback on the log, so the test itself tells the view to fetch
  // what was written.
  output.appendNew();
  // 6000 entries less the 5000 kept drops entries 0 to 999, which makes "entry 1000" the first
  // row.
  ASSERT_EQ(output.model().rows().size(), 5000u);
  EXPECT_EQ(output.model().rows().front().text, u"entry 1000");
  EXPECT_EQ(output.model().rows().back().text, u"entry 5999");
  QScrollBar* bar = output.list()->verticalScrollBar();
  EXPECT_EQ(bar->value(), bar->maximum());

  // Scrolled up to read: new entries do not move the view.
  bar->setValue(10);
  write(LogCategory::Application, u"newest");
  output.appendNew();
  EXPECT_EQ(bar->value(), 10);
  EXPECT_EQ(output.model().rows().back().text, u"newest");
  // Back at the end, the view follows again.
  bar->setValue(bar->maximum());
  write(LogCategory::Application, u"followed");
  output.appendNew();
  EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(COutputViewTest, ClearingOneChannelKeepsWhatOthersShow) {
  write(LogCategory::Application, u"application before");
  write(LogCategory::Search, u"search before");
  COutputView& output = makeView();
  // Index 2 is the channel that the key "search" selects.
  output.selectChannel(2);
  output.clearView();
  EXPECT_TRUE(output.model().rows().empty());
  write(LogCategory::Search, u"search after");
  output.selectChannel(0);
  // Channel 0 has one row although "search after" is already in the log: it shows the application
  // entries, not a mix of all channels. Clearing channel 2 left its row alone.
  ASSERT_EQ(output.model().rows().size(), 1u);
  EXPECT_EQ(output.model().rows().front().text, u"application before");
  output.selectChannel(2);
  // Going back to a cleared channel must not bring "search before" back; the clearing outlasts the
  // change of channel.
  ASSERT_EQ(output.model().rows().size(), 1u);
  EXPECT_EQ(output.model().rows().front().text, u"search after");
}

TEST_F(COutputViewTest, AnEntryWithoutAPathCopiesWithoutItAndOffersNoFileToOpen) {
  write(LogCategory::Application, u"with path", u"/var/log/x.log");
  write(LogCategory::Application, u"no path");
  COutputView& output = makeView();
  std::vector<std::u16string> opened;
  output.onOpenFile = [&](const std::u16string& path) { opened.push_back(path); };
  std::vector<QString> items;
  // The runner gives this answer whether or not the menu holds the item. For the entry without a
  // path the view must therefore ignore an Open File answer, and opened stays empty.
  int answer = COutputView::kMenuOpenFile;
  // Takes the place of showing the menu, which would wait for a user. Separators are left out of
  // items because they carry no text to compare.
  output.menuRunner = [&](QMenu& menu, QPoint) {
    items.clear();
    for (QAction* action : menu.actions())
      if (!action->isSeparator()) items.push_back(action->text());
    return answer;
  };

  output.list()->selectRow(1);
  output.copy();
  ASSERT_EQ(copied.size(), 1u);
  EXPECT_EQ(copied[0].second, u"the entry");
  // The bar separates text from path, so an entry without a path must not end in a dangling
  // separator.
  EXPECT_EQ(copied[0].first.find(u"|"), std::u16string::npos);
  EXPECT_NE(copied[0].first.find(u"  Info  no path"), std::u16string::npos);
  output.showContextMenu(QPoint());
  EXPECT_EQ(std::count(items.begin(), items.end(), QStringLiteral("Open &File in Varnek")), 0);
  EXPECT_TRUE(opened.empty());

  // Both menu calls pass the same default point; what changes the outcome is the selected row.
  output.list()->selectRow(0);
  output.showContextMenu(QPoint());
  EXPECT_EQ(std::count(items.begin(), items.end(), QStringLiteral("Open &File in Varnek")), 1);
  EXPECT_EQ(opened, std::vector<std::u16string>{u"/var/log/x.log"});
  output.copy();
  EXPECT_NE(copied.back().first.find(u"  Info  with path  |  /var/log/x.log"), std::u16string::npos);
}

}  // namespace
}  // namespace qv::app
