/*
 * Builds the main menu without a window and checks what the bar holds: titles, order, shortcut
 * texts, command ids and enabled states. The tests reach a popup by its place in the bar or by its
 * title, and single commands through a map from command id to action that collect fills.
 * MainMenuOptions steers the build with forensic labels, a predicate for available commands and a
 * ready-made format popup.
 */
#include "app/menus/MainMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <map>

namespace qv::app {
namespace {

// Looks only at the direct actions of the parent and compares the raw text, so the title must
// include its & mnemonic. Gives null when no submenu matches.
QMenu* popupNamed(QMenu* parent, const QString& title) {
  for (QAction* action : parent->actions()) {
    if (action->menu() && action->text() == title) return action->menu();
  }
  return nullptr;
}

// An action without a menu would give a null entry. The tests index this list by the order that
// SixPopupsInOrder checks: 0 is File, 2 is View, 4 is Tools.
std::vector<QMenu*> topMenus(QMenuBar& bar) {
  std::vector<QMenu*> menus;
  for (QAction* action : bar.actions()) menus.push_back(action->menu());
  return menus;
}

// Every action below a menu, keyed by command id (first one wins).
void collect(QMenu* menu, std::map<std::uint32_t, QAction*>& byId) {
  for (QAction* action : menu->actions()) {
    // A submenu's own action is not entered, even when it carries an id as Recent Files does with
    // 40200; its items are visited instead. Separators and actions with id 0 are skipped.
    if (action->menu())
      collect(action->menu(), byId);
    else if (!action->isSeparator() && commandIdOf(action) != 0)
      byId.emplace(commandIdOf(action), action);
  }
}

TEST(MainMenu, SixPopupsInOrder) {
  auto bar = buildMainMenu();
  QStringList titles;
  for (QAction* action : bar->actions()) {
    ASSERT_NE(action->menu(), nullptr);
    titles << action->text();
  }
  EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&View", "&Layout", "&Tools", "&Help"}));
}

TEST(MainMenu, FileMenuOrderTextsAndPlaceholders) {
  auto bar = buildMainMenu();
  QMenu* file = topMenus(*bar)[0];
  QStringList texts;
  for (QAction* action : file->actions()) texts << (action->isSeparator() ? QString("-") : action->text());
  EXPECT_EQ(
      texts,
      QStringList({"&Open...\tCtrl+O", "Open &Folder...\tCtrl+Shift+O", "Recent F&iles", "Recent Fol&ders",
                   "-", "New Linked &Window...\tCtrl+Shift+N", "Linked Wi&ndows", "-",
                   "&Export...\tCtrl+Shift+S", "Calculate SHA-&256 of This File", "-", "&Close\tCtrl+W",
                   "Close A&ll\tCtrl+Shift+W", "-", "&Hide to Notification Area", "When Closing &the Window",
                   "When Exiting with Lin&ked Windows", "&Reopen Workspace at Start", "E&xit"}));
  // With nothing to list, each of these submenus holds a single disabled line that says so.
  const std::pair<const char*, const char*> placeholders[] = {
      {"Recent F&iles", "(empty)"}, {"Recent Fol&ders", "(empty)"}, {"Linked Wi&ndows", "(none)"}};
  for (const auto& [title, text] : placeholders) {
    QMenu* sub = popupNamed(file, title);
    ASSERT_NE(sub, nullptr) << title;
    ASSERT_EQ(sub->actions().size(), 1) << title;
    EXPECT_EQ(sub->actions()[0]->text(), text);
    EXPECT_FALSE(sub->actions()[0]->isEnabled());
  }
  // The id of such a submenu sits on its own action, so it is read through menuAction(); the map
  // of collect would not have it.
  EXPECT_EQ(commandIdOf(popupNamed(file, "Recent F&iles")->menuAction()), 40200u);
  EXPECT_EQ(commandIdOf(popupNamed(file, "Recent Fol&ders")->menuAction()), 40250u);
}

TEST(MainMenu, ItemsCarryIdsAndShortcutTexts) {
  auto bar = buildMainMenu();
  std::map<std::uint32_t, QAction*> byId;
  for (QMenu* menu : topMenus(*bar)) collect(menu, byId);
  const std::pair<std::uint32_t, const char*> cases[] = {
      {40020, "&Copy\tCtrl+C"},
      {40646, "A&dvanced Search...\tCtrl+Alt+F"},
      {40047, "&Bigger Font\tCtrl+Plus"},
      {40121, "Split &Down\tCtrl+Shift+\\"},
      {40344, "&New Terminal\tCtrl+Shift+`"},
      {40133, "&Settings...\tCtrl+,"},
      {40141, "Varnek &Help\tF1"},
      {40054, "&Light"},
      {40071, "UTF-&8"},
      {40077, "Windows-125&2 (Western European)"},
      {40689, "System Language + E&nglish"},
      {40140, "&About Varnek..."},
      {40750, "Allo&w AI to Save Custom Formats"},
  };
  for (const auto& [id, text] : cases) {
    // The id is looked up with count first, because operator[] would insert a null action for a
    // missing id and the next line would call through it.
    ASSERT_TRUE(byId.count(id)) << id;
    EXPECT_EQ(byId[id]->text(), text) << id;
    EXPECT_TRUE(byId[id]->isEnabled()) << id;
    // Items that stand for a choice, such as "&Light" or "UTF-&8", also come out of the build
    // without a check mark.
    EXPECT_FALSE(byId[id]->isChecked()) << id;
  }
  // Every shortcut of the table but the Pause key's toggle (no menu item) is shown by some item.
  EXPECT_FALSE(byId.count(40061));
}

TEST(MainMenu, ForensicLabelsChosenAtBuild) {
  MainMenuOptions options;
  options.forensicActive = true;
  auto bar = buildMainMenu(options);
  std::map<std::uint32_t, QAction*> byId;
  // Only the Tools popup is collected, so both ids must lie somewhere below it.
  collect(topMenus(*bar)[4], byId);
  EXPECT_EQ(byId[40750]->text(), "Allo&w AI to Save Custom Formats (This Session Only)");
  EXPECT_EQ(byId[40133]->text(), "&Settings... (This Session Only)\tCtrl+,");
}

TEST(MainMenu, UnavailableCommandsAndMissingFormatPopupAreGrayed) {
  MainMenuOptions options;
  // The predicate is asked by command id. It says no to 40649 and 40072 only, so 40001 must stay
  // enabled.
  options.commandAvailable = [](std::uint32_t id) { return id != 40649 && id != 40072; };
  auto bar = buildMainMenu(options);
  std::map<std::uint32_t, QAction*> byId;
  for (QMenu* menu : topMenus(*bar)) collect(menu, byId);
  EXPECT_FALSE(byId[40649]->isEnabled());
  EXPECT_FALSE(byId[40072]->isEnabled());
  EXPECT_TRUE(byId[40001]->isEnabled());
  QMenu* view = topMenus(*bar)[2];
  QMenu* viewAs = popupNamed(view, "View &As");
  ASSERT_NE(viewAs, nullptr);
  // Without a formatPopup in the options the submenu is still in its place, but grayed.
  EXPECT_FALSE(viewAs->menuAction()->isEnabled());
}

TEST(MainMenu, GivenFormatPopupIsTakenOver) {
  auto* formats = new QMenu;
  formats->addAction("&Auto (Effective Configuration)")->setData(40400u);
  MainMenuOptions options;
  options.formatPopup = formats;
  auto bar = buildMainMenu(options);
  // The popup got no title above. The build puts "View &As" on its action, which is how the lookup
  // finds it.
  QMenu* viewAs = popupNamed(topMenus(*bar)[2], "View &As");
  // Compared by pointer: the menu must hold the given object itself, not a copy of its actions.
  EXPECT_EQ(viewAs, formats);
  EXPECT_TRUE(viewAs->menuAction()->isEnabled());
  EXPECT_EQ(formats->actions().size(), 1);
}

}  // namespace
}  // namespace qv::app
