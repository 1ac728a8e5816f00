// The format menu as built: its items in order, the category submenus, the Custom submenu with and
// without custom formats, and the item states for the document and safe-mode cases.

#include "app/formats/FormatMenu.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/formats/FormatMenuState.h"
#include "app/menus/MainMenu.h"
#include "core/text/utf/Utf.h"
#include "formats/custom/CustomFormatStore.h"
#include "support/files/TempFolder.h"
#include "support/records/FormatProfileText.h"

namespace qv::app {
namespace {

// One line per action: "-" for a separator, "> title" for a submenu, else the id and the text, with
// " [grayed]" for a disabled item.
std::vector<std::string> describeFormatMenu(const QMenu& menu) {
  std::vector<std::string> lines;
  for (const QAction* action : menu.actions()) {
    // Separators are sorted out first, as they have neither a submenu nor a command to print.
    if (action->isSeparator()) {
      lines.push_back("-");
    } else if (action->menu() != nullptr) {
      // Only the title is printed: the submenu's items need a call of their own, and a grayed
      // submenu would not be marked.
      lines.push_back("> " + action->menu()->title().toStdString());
    } else {
      // The text is taken raw, so the expected strings contain the mnemonic ampersands, and a
      // literal ampersand appears doubled.
      lines.push_back(std::to_string(commandIdOf(action)) + " " + action->text().toStdString() +
                      (action->isEnabled() ? "" : " [grayed]"));
    }
  }
  return lines;
}

// Looks only at the menu's own entries, not at deeper levels, and returns null when no title is
// equal.
QMenu* formatSubmenuTitled(const QMenu& menu, const QString& title) {
  for (const QAction* action : menu.actions())
    if (action->menu() != nullptr && action->menu()->title() == title) return action->menu();
  return nullptr;
}

TEST(FormatMenuTest, ItemsAndCategoriesInMenuOrder) {
  QMenu menu;
  fillFormatMenu(menu);
  // The whole list is compared at once, so a moved separator or a changed mnemonic fails as surely
  // as a missing item. The order is that of the menu, not of the ids: 40753 stands before 40751.
  EXPECT_EQ(describeFormatMenu(menu), (std::vector<std::string>{"40400 &Auto (Effective Configuration)",
                                                                "-",
                                                                "40753 (no favorite formats) [grayed]",
                                                                "40751 Add Current Format to Fa&vorites",
                                                                "40752 &Manage Favorite Formats...",
                                                                "-",
                                                                "> General",
                                                                "> Structured",
                                                                "> Delimited",
                                                                "> Logs",
                                                                "> Config",
                                                                "> Security",
                                                                "> Protocols",
                                                                "> Custom",
                                                                "-",
                                                                "40640 Set Format for This &File...",
                                                                "40641 Set Format for This F&older...",
                                                                "40642 Add Local Format &Rule...",
                                                                "40643 &Edit Local Configuration...",
                                                                "-",
                                                                "40644 E&xplain Format Resolution...",
                                                                "40645 &Detect from Content...",
                                                                "40754 Create Format for This &Log..."}));
  // The filled format menu is recognised as the one that holds the favorites, and must not be
  // mistaken for the Custom submenu, which has its own test function.
  EXPECT_TRUE(isFavoriteFormatsMenu(menu));
  EXPECT_FALSE(isCustomFormatsMenu(menu));

  EXPECT_EQ(describeFormatMenu(*formatSubmenuTitled(menu, "General")),
            (std::vector<std::string>{"40401 Plain Text"}));
  // The two spaces and the word partial belong to the item text itself.
  EXPECT_EQ(
      describeFormatMenu(*formatSubmenuTitled(menu, "Structured")),
      (std::vector<std::string>{"40402 JSON  (partial)", "40403 JSON Lines / NDJSON", "40404 XML  (partial)",
                                "40405 HTML (source)  (partial)", "40406 YAML (limited)  (partial)"}));
  EXPECT_EQ(describeFormatMenu(*formatSubmenuTitled(menu, "Security")),
            (std::vector<std::string>{"40429 CEF (ArcSight)", "40430 LEEF (QRadar)"}));
  // Every built-in kind but the custom profile is listed exactly once.
  std::vector<int> seen(kBuiltinFormatCount, 0);
  // Each built-in item found in a submenu adds one to the slot of its kind. A kind left out of
  // every category would stay at 0 and one listed in two categories would reach 2, so both
  // mistakes show up in the check for 1.
  for (const QMenu* sub : menu.findChildren<QMenu*>())
    for (const QAction* action : sub->actions())
      if (kBuiltInFormatBand.contains(commandIdOf(action)))
        ++seen[kBuiltInFormatBand.indexOf(commandIdOf(action))];
  for (FormatKind kind = 0; kind < kFormatCustom; ++kind) EXPECT_EQ(seen[kind], 1) << kind;
  // The custom kind says nothing without a profile id, so it has no item here; the profiles get
  // their own ids from 40500 on.
  EXPECT_EQ(seen[kFormatCustom], 0);
}

// The two built-in kinds that sit under Custom and the commands at the end are present even with
// no profile. Only the part between the first two separators depends on the store, and it must
// hold a grayed line rather than be empty.
TEST(FormatMenuTest, CustomSubmenuWithoutCustomFormatsShowsThePlaceholder) {
  QMenu menu;
  fillFormatMenu(menu);
  QMenu* custom = formatSubmenuTitled(menu, "Custom");
  ASSERT_NE(custom, nullptr);
  EXPECT_TRUE(isCustomFormatsMenu(*custom));
  EXPECT_EQ(describeFormatMenu(*custom),
            (std::vector<std::string>{
                "40411 Custom Delimited  (partial)", "40423 Custom Pattern (regex)  (partial)", "-",
                "40628 (no custom formats) [grayed]", "-", "40632 &New Custom Format...",
                "40633 &Edit This Custom Format...", "40634 &Clone Built-In: Application Log...", "-",
                "40629 &Reload Custom Formats", "40630 Open Custom Formats &Folder"}));
}

// The three files stand for the three kinds of entry: usable, disabled and unreadable. They are
// listed in the order a, b, c, which gives them the ids 40500, 40501 and 40502.
TEST(FormatMenuTest, CustomItemsShowNameStateAndUsability) {
  test::TempFolder temp;
  std::filesystem::create_directories(temp.path("Formats"));
  temp.write("Formats/a.vnkformat.json",
             R"({"schemaVersion": 1, "id": "rnd-log", "name": "R&D log", "framing": {"kind": "line"}})");
  temp.write("Formats/b.vnkformat.json", test::profileText("quiet-log", R"(, "enabled": false)"));
  temp.write("Formats/c.vnkformat.json", "not json");
  CustomFormatStore store(temp.wide("Formats"));
  // One file that is not JSON does not make the reload fail; it becomes an entry of its own.
  ASSERT_TRUE(store.reload());

  QMenu custom;
  buildCustomFormatMenu(custom, customFormatItems(store.entries()));
  const std::vector<std::string> lines = describeFormatMenu(custom);
  ASSERT_GE(lines.size(), 6u);
  // Skips the two built-in kinds at positions 0 and 1 and takes the separator and the three
  // profile items. The ampersand in the first name is doubled because Qt would otherwise take it
  // as a mnemonic. A disabled profile can still be chosen, while the unreadable file is shown
  // under its file name and grayed.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 6),
            (std::vector<std::string>{"-", "40500 R&&D log", "40501 N quiet-log  (disabled)",
                                      "40502 c.vnkformat.json  (not a format definition) [grayed]"}));
  EXPECT_EQ(lines[6], "-");

  // At most 128 custom items are listed.
  buildCustomFormatMenu(custom, std::vector<FormatMenuEntry>(200, FormatMenuEntry{u"x", true}));
  int listed = 0;
  // The test result adds 1 for an id in the custom band and 0 for any other, so separators and the
  // fixed commands do not count.
  for (const QAction* action : custom.actions()) listed += kCustomFormatBand.contains(commandIdOf(action));
  EXPECT_EQ(listed, 128);
}

TEST(FormatMenuTest, ItemStatesFollowTheDocumentAndSafeMode) {
  test::TempFolder temp;
  std::filesystem::create_directories(temp.path("Formats"));
  temp.write("Formats/a.vnkformat.json", test::profileText("web-log"));
  temp.write("Formats/b.vnkformat.json", "not json");
  // Listed as disabled: it reads no file by itself, but View As may still choose it.
  temp.write("Formats/c.vnkformat.json", test::profileText("quiet-log", R"(, "enabled": false)"));
  // Sorted by file name, the entries put web-log at 40500, the unreadable file at 40501 and
  // quiet-log at 40502. The configured cases below rely on these positions.
  CustomFormatStore store(temp.wide("Formats"));
  ASSERT_TRUE(store.reload());

  // One row is one question: this item, under these facts, with the expected enabled and checked
  // flags. The name is printed on failure.
  struct Case {
    const char* name;
    FormatMenuFacts facts;
    std::uint32_t id;
    bool enabled;
    bool checked;
  };
  // Default facts mean no document and no safe mode.
  FormatMenuFacts none;
  // The values are, in order: a document is open, the View As choice, the format in use, the
  // custom entries and safe mode. Here CSV is in use without having been chosen by hand.
  FormatMenuFacts automatic{true, std::nullopt, {kFormatCsv, {}}, store.entries(), false};
  FormatMenuFacts viewAsCsv{true, FormatReference{kFormatCsv, {}}, {kFormatCsv, {}}, store.entries(), false};
  // A profile chosen by a folder rule, not by hand.
  FormatMenuFacts configured{true, std::nullopt, {kFormatCustom, u"web-log"}, store.entries(), false};
  // Safe mode comes with an empty list of custom entries.
  FormatMenuFacts safe{true, std::nullopt, {kFormatText, {}}, {}, true};
  // The check mark shows the choice, not the result: with CSV merely detected, Auto is checked and
  // CSV is not, and View As CSV turns this round. A profile set by a folder rule is the exception
  // and is checked although nobody chose it by hand. Id 40503 asks for position 3 in a list of
  // three and must be grayed, not read past the end. Safe mode grays the studio and the custom
  // folder commands but leaves Detect from Content.
  const Case cases[] = {
      {"no document: Auto", none, 40400, false, false},
      {"no document: a kind", none, 40401 + kFormatCsv, false, false},
      {"no document: report", none, 40644, false, false},
      {"no document: reload", none, 40629, true, false},
      {"automatic: Auto", automatic, 40400, true, true},
      {"automatic: the detected kind", automatic, 40401 + kFormatCsv, true, false},
      {"view as: Auto", viewAsCsv, 40400, true, false},
      {"view as: its kind", viewAsCsv, 40401 + kFormatCsv, true, true},
      {"view as: another kind", viewAsCsv, 40401 + kFormatJson, true, false},
      {"configured: its profile", configured, 40500, true, true},
      {"configured: an unusable entry", configured, 40501, false, false},
      {"configured: a disabled entry", configured, 40502, true, false},
      {"configured: a stale position", configured, 40503, false, false},
      {"safe mode: reload", safe, 40629, false, false},
      {"safe mode: folder", safe, 40630, false, false},
      {"safe mode: detect", safe, 40645, true, false},
      {"no document: studio", none, 40631, true, false},
      {"no document: create for this log", none, 40754, false, false},
      {"automatic: create for this log", automatic, 40754, true, false},
      {"automatic: edit a built-in format", automatic, 40633, false, false},
      {"configured: edit its profile", configured, 40633, true, false},
      {"safe mode: studio", safe, 40631, false, false},
      {"safe mode: create for this log", safe, 40754, false, false},
      {"without folder configuration: folder format", automatic, 40641, false, false},
      {"without folder configuration: folder rule", automatic, 40642, false, false},
      {"without folder configuration: edit configuration", automatic, 40643, false, false},
  };
  for (const Case& c : cases) {
    const std::optional<FormatItemState> state = formatMenuItemState(c.id, c.facts);
    // An empty result means that the function does not decide this id, and the lines below
    // dereference it, so the test stops here.
    ASSERT_TRUE(state) << c.name;
    EXPECT_EQ(state->enabled, c.enabled) << c.name;
    EXPECT_EQ(state->checked, c.checked) << c.name;
  }
  // The favourite items and the placeholders of empty lists are decided elsewhere.
  for (const std::uint32_t id : {40628u, 40751u, 40753u, 40760u})
    EXPECT_FALSE(formatMenuItemState(id, automatic)) << id;
}

}  // namespace
}  // namespace qv::app
