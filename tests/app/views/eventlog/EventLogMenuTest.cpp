/*
 * Builds the event log's context menu from EventMenuFacts and checks the items by command id.
 * eventMenuItems flattens the menu and its submenus into a map, so a test need not know where an
 * item sits. Both tests start from the facts of one selected event on a live channel and change
 * only what they look at.
 */
#include "app/views/eventlog/EventLogMenu.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace qv::app {
namespace {

struct EventMenuItem {
  std::string text;  // without the shortcut
  bool enabled = false;
  bool checked = false;
};

// Every item of the menu and its submenus by command id.
std::map<std::uint32_t, EventMenuItem> eventMenuItems(const QMenu& menu) {
  std::map<std::uint32_t, EventMenuItem> items;
  for (const QAction* action : menu.actions()) {
    if (action->menu() != nullptr) {
      // merge keeps the entry already held when an id comes twice, while the assignment below
      // replaces it.
      items.merge(eventMenuItems(*action->menu()));
      continue;
    }
    if (action->isSeparator()) continue;
    // The shortcut follows a tab in the action's text, so the part before the tab is the label.
    const std::string text = action->text().section(QLatin1Char('\t'), 0, 0).toStdString();
    items[action->data().toUInt()] = {text, action->isEnabled(), action->isChecked()};
  }
  return items;
}

EventMenuFacts eventOnLiveChannel() {
  EventMenuFacts facts;
  facts.selectedRows = 1;
  facts.rowsHeld = true;
  facts.eventSelected = true;
  facts.provider = u"Service Control Manager";
  facts.eventId = 7036;
  facts.level = 3;
  facts.liveChannel = true;
  facts.monitoring = true;
  facts.available = [](std::uint32_t) { return true; };
  return facts;
}

TEST(EventLogMenuTest, TheItemsNameTheSelectedEvent) {
  EventMenuFacts facts = eventOnLiveChannel();
  QMenu menu;
  buildEventLogMenu(menu, facts);
  auto items = eventMenuItems(menu);
  EXPECT_EQ(items[40020].text, "&Copy Event");
  EXPECT_EQ(items[40158].text, "Show Only Provider \"Service Control Manager\"");
  EXPECT_EQ(items[40159].text, "Show Only Event ID 7036");
  EXPECT_EQ(items[40160].text, "Show Only Level Warning");
  EXPECT_EQ(items[40041].text, "&Pause");
  EXPECT_EQ(items[40156].text, "&Stop Monitoring");
  EXPECT_FALSE(items[40150].enabled) << "the message needs the details";
  EXPECT_TRUE(items[40166].checked) << "the default history is the last 1,000 events";
  EXPECT_FALSE(items[40161].enabled) << "no filter to clear";

  facts.selectedRows = 1'234;
  facts.paused = true;
  facts.detailsReady = true;
  facts.hasFilter = true;
  QMenu again;
  buildEventLogMenu(again, facts);
  items = eventMenuItems(again);
  EXPECT_EQ(items[40020].text, "&Copy 1,234 Events");
  EXPECT_EQ(items[40040].text, "Go &Live");
  // items was replaced as a whole, so the entry for 40041 from the first menu is gone and the
  // count is about this menu.
  EXPECT_EQ(items.count(40041), 0u);
  EXPECT_TRUE(items[40150].enabled);
  EXPECT_TRUE(items[40161].enabled);
}

TEST(EventLogMenuTest, AMarkerRowAndASavedLogGrayOrDropTheirItems) {
  EventMenuFacts facts = eventOnLiveChannel();
  facts.eventSelected = false;
  facts.liveChannel = false;
  facts.history.kind = static_cast<std::uint8_t>(EventHistoryKind::All);
  facts.available = [](std::uint32_t id) { return id != 40652; };
  QMenu menu;
  buildEventLogMenu(menu, facts);
  auto items = eventMenuItems(menu);
  // Looking up an id the menu lacks adds a disabled item, so this holds for a grayed item and a
  // dropped one alike.
  for (const std::uint32_t id : {40154u, 40155u, 40158u, 40159u, 40160u, 40062u, 40652u})
    EXPECT_FALSE(items[id].enabled) << id;
  EXPECT_EQ(items[40158].text, "Show Only This Provider");
  // count is used here because operator[] would add the very id whose absence is checked.
  EXPECT_EQ(items.count(40156), 0u) << "a saved log is never monitored";
  EXPECT_EQ(items.count(40164), 0u) << "nor LIVE only";
  EXPECT_TRUE(items[40168].checked);
  EXPECT_TRUE(items[40157].enabled);
}

}  // namespace
}  // namespace qv::app
