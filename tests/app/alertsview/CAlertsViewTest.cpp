// The Alert Events view over rows of its own: what it says when empty or filtered away, the selection
// kept across a refresh, the context menu's items by the row and its links, and the copies it reports.

#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/alertsview/CAlertsView.h"
#include "core/text/utf/Utf.h"
#include "ui/base/QtText.h"
#include "ui/iconbutton/CIconButton.h"

namespace qv::app {
namespace {

// The id also sets the offset and the alert number: id 3 gives offset 300 and number 3. All rows
// share one path, so a text filter can tell them apart only by name. No preview is set, and
// matchLength 0 stands for an event without a match to copy.
AlertRow eventRow(std::uint64_t id, std::u16string name, bool unread, std::uint32_t matchLength = 4) {
  AlertRow row;
  row.id = id;
  row.alertName = std::move(name);
  row.path = u"/logs/app.log";
  row.offset = id * 100;
  row.matchLength = matchLength;
  row.unread = unread;
  row.alertNumber = static_cast<std::uint32_t>(id);
  return row;
}

// Plays the host of the view: the callbacks serve rows and links from the fields below and log
// copies and actions there. The parent is declared before the view, so it is destroyed after it.
class CAlertsViewTest : public ::testing::Test {
 protected:
  // Fill rows before this call to have them shown at once; a later change to rows needs a refresh
  // to appear. The callbacks are set before createWindow and the activation that follow.
  CAlertsView& makeView() {
    view = std::make_unique<CAlertsView>();
    // Hands out the rows as they are at the moment of the call, so a test can alter the field and
    // then refresh.
    view->rows = [this] { return rows; };
    view->copyText = [this](const std::u16string& text, const std::u16string& what) {
      copied.emplace_back(text, what);
    };
    // These three do nothing. The tests look only at whether the menu items are enabled, not at
    // what they would open, mark or copy.
    view->openTrigger = [](const AlertRow&) {};
    view->markRead = [](const AlertRow*) {};
    view->copyFromFile = [](const AlertRow&, bool) {};
    view->onAction = [this](const AlertRow& row, AlertEventAction action) {
      acted.emplace_back(row.id, action);
    };
    // operator[] adds a default entry for an id that has none, so an event without links needs no
    // setup.
    view->links = [this](const AlertRow& row) { return links[row.id]; };
    view->createWindow(&parent);
    parent.resize(900, 300);
    view->setGeometry(parent.rect());
    parent.show();
    view->show();
    view->setActive(true);
    return *view;
  }

  // Returns 0 for no selection, so the events of a test that uses it need ids from 1 up. The
  // selected index counts visible rows, after filtering, and therefore looks into visibleRows()
  // and not into rows.
  std::uint64_t selectedId() const {
    const std::vector<int> selected = view->selectedRows();
    return selected.empty() ? 0 : view->visibleRows()[static_cast<std::size_t>(selected.front())].id;
  }

  // The menu's items by text, with whether each is enabled.
  std::map<std::u16string, bool> menuItems() {
    // The keys are the full item texts, with the & mnemonics and any shortcut after the tab.
    // Looking one up with at() throws when the item is missing, so a renamed item fails the test.
    std::map<std::u16string, bool> items;
    // Takes the place of showing the popup, which would wait for a user. It reads the finished
    // menu and returns 0, so no command is chosen.
    view->menuRunner = [&](QMenu& menu, QPoint) {
      for (QAction* action : menu.actions())
        if (!action->isSeparator()) items[ui::fromQString(action->text())] = action->isEnabled();
      return 0;
    };
    view->showContextMenu(QPoint());
    return items;
  }

  QWidget parent;
  std::unique_ptr<CAlertsView> view;
  std::vector<AlertRow> rows;
  std::map<std::uint64_t, AlertEventLinks> links;
  std::vector<std::pair<std::u16string, std::u16string>> copied;
  std::vector<std::pair<std::uint64_t, AlertEventAction>> acted;
};

TEST_F(CAlertsViewTest, EmptyAndFilteredListsSayWhyAndTheBadgeCountsUnread) {
  CAlertsView& alerts = makeView();
  // rfind with position 0 can only match at the start, so this checks the opening words and leaves
  // the rest of the text free.
  EXPECT_EQ(alerts.emptyText().rfind(u"No alert has fired yet.", 0), 0u);
  EXPECT_EQ(alerts.detailText(), u"");
  EXPECT_EQ(alerts.badge(), u"");

  rows = {eventRow(2, u"Disk full", true), eventRow(1, u"Login failed", false)};
  // The unread count is given to the view separately from the rows.
  alerts.setUnreadCount(1);
  alerts.refresh();
  EXPECT_EQ(alerts.badge(), u"1");
  EXPECT_EQ(alerts.list()->model()->rowCount(), 2);
  EXPECT_EQ(alerts.emptyText(), u"");

  // The filter works on the rows already read: no refresh is called between typing and the check.
  QTest::keyClicks(alerts.filterBox(), QStringLiteral("nothing like it"));
  EXPECT_EQ(alerts.list()->model()->rowCount(), 0);
  EXPECT_EQ(alerts.emptyText(), CAlertsView::kNoMatchText);
  EXPECT_EQ(alerts.detailText().rfind(u"Select an alert event:", 0), 0u);

  // Upper case in the box still finds the lower-case path.
  alerts.filterBox()->setText(QStringLiteral("LOGIN"));
  // Only the name "Login failed" contains the text; the path is the same for both rows and does
  // not.
  ASSERT_EQ(alerts.list()->model()->rowCount(), 1);
  EXPECT_EQ(alerts.visibleRows()[0].id, 1u);

  // Unread only, with the text filter cleared: only the unread event.
  alerts.filterBox()->clear();
  // The box is emptied first because both filters apply together, and "LOGIN" would have hidden
  // the unread event.
  alerts.unreadOnlyButton()->click();
  ASSERT_EQ(alerts.list()->model()->rowCount(), 1);
  EXPECT_EQ(alerts.visibleRows()[0].id, 2u);
  EXPECT_TRUE(alerts.unreadOnlyButton()->on());
}

TEST_F(CAlertsViewTest, TheSelectedEventStaysSelectedWhenNewEventsMoveItDown) {
  // The newest event comes first, so row 1 is the event with id 2.
  rows = {eventRow(3, u"c", true), eventRow(2, u"b", true), eventRow(1, u"a", true)};
  CAlertsView& alerts = makeView();
  alerts.selectRow(1);
  ASSERT_EQ(selectedId(), 2u);
  EXPECT_EQ(alerts.detailText(),
            u"/logs/app.log  \u00B7  No preview stored (alerts.preview setting) - Enter opens the line in "
            u"the file.");

  rows.insert(rows.begin(), {eventRow(5, u"e", true), eventRow(4, u"d", true)});
  // Marking the view stale reads nothing by itself. The view still lists its three old rows while
  // inactive and reads the new ones when it is activated again.
  alerts.markStale();
  alerts.setActive(false);
  EXPECT_TRUE(alerts.stale());  // hidden: nothing read yet
  EXPECT_EQ(alerts.list()->model()->rowCount(), 3);
  alerts.setActive(true);
  EXPECT_EQ(alerts.list()->model()->rowCount(), 5);
  // The selection follows the event and not the row number: two events inserted above move it from
  // row 1 to row 3.
  EXPECT_EQ(alerts.selectedRows(), std::vector<int>{3});
  EXPECT_EQ(selectedId(), 2u);

  // The session's events are told apart by their sequence number.
  AlertRow first;
  // These rows leave the id at its default, so only the sequence can tell them apart. The selected
  // one, sequence 1, goes from row 1 to row 2 when sequence 3 is put on top.
  first.sequence = 1;
  AlertRow second;
  second.sequence = 2;
  rows = {second, first};
  alerts.refresh();
  alerts.selectRow(1);
  rows.insert(rows.begin(), AlertRow{});
  rows.front().sequence = 3;
  alerts.refresh();
  EXPECT_EQ(alerts.selectedRows(), std::vector<int>{2});
}

TEST_F(CAlertsViewTest, TheContextMenuFollowsTheRowAndWhatItLinksTo) {
  // The two events are opposites: event 2 is unread, has no match length and links to an incident
  // only, while event 1 is read, has a match length and links to an existing alert only.
  rows = {eventRow(2, u"Deleted alert", true, 0), eventRow(1, u"Live alert", false)};
  links[1] = AlertEventLinks{u"a0000000000000001", true, {}, false};
  links[2] = AlertEventLinks{{}, false, u"i1", true};
  CAlertsView& alerts = makeView();

  // With nothing selected the menu still opens; the items that need an event are greyed, but
  // Select All is not.
  std::map<std::u16string, bool> items = menuItems();
  EXPECT_FALSE(items.at(u"&Open Trigger Record\tEnter"));
  EXPECT_TRUE(items.at(u"&Select All\tCtrl+A"));

  // An event whose alert was deleted: the definition items are greyed, the incident items follow its
  // incident, and with no match length only the whole line can be copied.
  alerts.selectRow(0);
  // The menu is built anew each time it is shown, so it has to be read again after every change of
  // selection. Mark All as Read is greyed although this event is unread; the test gives the view
  // no unread count.
  items = menuItems();
  for (const char16_t* item :
       {u"Edit Alert Defi&nition...", u"&Manage Alert...", u"Ena&ble Alert", u"Show Relations&hips",
        u"Mark &All as Read", u"Copy Ma&tch", u"Copy Pre&view"})
    EXPECT_FALSE(items.at(item)) << utf16ToUtf8(item);
  for (const char16_t* item :
       {u"&Open Trigger Record\tEnter", u"View &Incident", u"Open Incident Evidence as Lo&g",
        u"Mark as &Read", u"Copy &Line", u"Copy &Path"})
    EXPECT_TRUE(items.at(item)) << utf16ToUtf8(item);

  alerts.selectRow(1);
  items = menuItems();
  // One item changes its text with the alert's state, so the Enable text must be gone when the
  // Disable text is there.
  EXPECT_TRUE(items.at(u"Disa&ble Alert"));
  EXPECT_FALSE(items.contains(u"Ena&ble Alert"));
  EXPECT_FALSE(items.at(u"View &Incident"));
  EXPECT_FALSE(items.at(u"Mark as &Read"));  // already read
  EXPECT_TRUE(items.at(u"Copy Ma&tch"));

  // What the host cannot do stays greyed, whatever the row links to.
  alerts.actionAvailable = [](AlertEventAction action) { return action == AlertEventAction::toggleEnabled; };
  // The host's answer is combined with the row's links. Event 1 has a definition to edit, yet Edit
  // is greyed because the host allows only toggling.
  items = menuItems();
  EXPECT_FALSE(items.at(u"Edit Alert Defi&nition..."));
  EXPECT_TRUE(items.at(u"Disa&ble Alert"));

  // The number the runner returns is the chosen item's id, which the view turns into an action on
  // the selected event.
  alerts.menuRunner = [](QMenu&, QPoint) { return int{CAlertsView::kMenuToggleEnabled}; };
  alerts.showContextMenu(QPoint());
  ASSERT_EQ(acted.size(), 1u);
  EXPECT_EQ(acted[0], std::make_pair(std::uint64_t{1}, AlertEventAction::toggleEnabled));
  // A greyed item chosen anyway does nothing.
  alerts.menuRunner = [](QMenu&, QPoint) { return int{CAlertsView::kMenuEditDefinition}; };
  alerts.showContextMenu(QPoint());
  // The count is still 1, so the view checks availability again when it runs a choice and does not
  // rely on the menu having greyed it.
  EXPECT_EQ(acted.size(), 1u);
}

TEST_F(CAlertsViewTest, CopiesNameOneAlertOrTheNumberOfAlerts) {
  rows = {eventRow(3, u"c", true), eventRow(2, u"b", false), eventRow(1, u"a", true)};
  CAlertsView& alerts = makeView();
  // Without a selection the copy callback is not called at all, not even with an empty text.
  alerts.copySelected();
  EXPECT_TRUE(copied.empty());  // nothing selected

  alerts.selectRow(2);
  alerts.runHeaderAction(CAlertsView::kActionCopy);
  ASSERT_EQ(copied.size(), 1u);
  // The 1 is the match count a new row starts with, and 100 is the offset made from id 1. The
  // second text names what was copied.
  EXPECT_EQ(copied[0], std::make_pair(std::u16string(u"\ta\t/logs/app.log\t1\t100\tUnread"),
                                      std::u16string(u"the alert")));

  alerts.selectAll();
  alerts.copy();
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_EQ(copied[1].second, u"3 alerts");
  // Three lines with two line breaks: they stand between the lines, and none follows the last.
  EXPECT_EQ(std::count(copied[1].first.begin(), copied[1].first.end(), u'\n'), 2);
}

TEST_F(CAlertsViewTest, RowActionsWithoutASelectedEventSayHowToChooseOne) {
  rows = {eventRow(1, u"a", true)};
  CAlertsView& alerts = makeView();
  for (std::int32_t action : {CAlertsView::kActionEditDefinition, CAlertsView::kActionViewIncident,
                              CAlertsView::kActionRelationships}) {
    alerts.runHeaderAction(action);
    // The hint appears in the view's detail text, and the host hears nothing, as the empty action
    // log shows after the loop.
    EXPECT_EQ(
        alerts.detailText(),
        u"Select an alert event first - its definition, incident and relationships are one click away.");
  }
  EXPECT_TRUE(acted.empty());
  alerts.selectRow(0);
  // The same header action reaches the host once an event is selected.
  alerts.runHeaderAction(CAlertsView::kActionRelationships);
  ASSERT_EQ(acted.size(), 1u);
  EXPECT_EQ(acted[0].second, AlertEventAction::showRelationships);
}

}  // namespace
}  // namespace qv::app
