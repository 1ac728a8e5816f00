/*
 * Builds the format menu from fixed row tables and the built-in catalogue, and later replaces its
 * variable parts in place. The command id stored in an action's data is the link between the
 * steps: it tells which menu is which, which items are old favourites, and which catalogue kind or
 * list position an item stands for. fillFormatMenu must run first, because the later refills look
 * for the ids it put there.
 */
#include "app/formats/FormatMenu.h"

#include <QAction>
#include <QMenu>

#include <algorithm>
#include <span>
#include <string_view>

#include "app/commands/CommandIds.h"
#include "app/menus/MainMenu.h"
#include "core/text/display/DisplayText.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "ui/base/QtText.h"
#include "ui/menus/PopupMenu.h"

namespace qv::app {

namespace {

constexpr std::u16string_view kPartialSuffix = u"  (partial)";

// A fixed item of the menu; an id of 0 is a separator.
struct FormatMenuRow {
  std::u16string_view text;
  std::uint32_t id = 0;
  bool grayed = false;
};

// The grayed row is a placeholder that insertFavoriteFormatItems deletes and puts back as needed;
// the Add row below it marks where favourites go, so the two must stay in this block.
constexpr FormatMenuRow kFavouriteRows[] = {
    {u"&Auto (Effective Configuration)", kViewAsAuto},
    {},
    {u"(no favorite formats)", cmd::kNoFavouriteFormats, true},
    {u"Add Current Format to Fa&vorites", cmd::kAddFavouriteFormat},
    {u"&Manage Favorite Formats...", cmd::kManageFavouriteFormats},
    {},
};
constexpr FormatMenuRow kFolderAndReportRows[] = {
    {},
    {u"Set Format for This &File...", cmd::kSetFormatForFile},
    {u"Set Format for This F&older...", cmd::kSetFormatForFolder},
    {u"Add Local Format &Rule...", cmd::kAddLocalFormatRule},
    {u"&Edit Local Configuration...", cmd::kEditLocalConfiguration},
    {},
    {u"E&xplain Format Resolution...", cmd::kExplainFormatResolution},
    {u"&Detect from Content...", cmd::kDetectFromContent},
    {u"Create Format for This &Log...", cmd::kCreateFormatForLog},
};
constexpr FormatMenuRow kCustomCommandRows[] = {
    {},
    {u"&New Custom Format...", cmd::kNewCustomFormat},
    {u"&Edit This Custom Format...", cmd::kEditCustomFormat},
    {u"&Clone Built-In: Application Log...", cmd::kCloneBuiltInFormat},
    {},
    {u"&Reload Custom Formats", cmd::kReloadCustomFormats},
    {u"Open Custom Formats &Folder", cmd::kOpenCustomFormatsFolder},
};

// The id must be set as the action's data, since holdsCommand and the favourites refill recognize
// items by it and not by their text.
QAction* addFormatMenuCommand(QMenu& menu, std::u16string_view text, std::uint32_t id, bool enabled = true) {
  QAction* action = menu.addAction(ui::toQString(text));
  action->setData(id);
  action->setEnabled(enabled);
  return action;
}

void addFormatMenuRows(QMenu& menu, std::span<const FormatMenuRow> rows) {
  for (const FormatMenuRow& row : rows) {
    if (row.id == 0) {
      menu.addSeparator();
    } else {
      addFormatMenuCommand(menu, row.text, row.id, !row.grayed);
    }
  }
}

// A built-in format's item: its name, marked when partial; a planned format is listed grayed.
void addBuiltinFormatItem(QMenu& menu, const BuiltinFormat& info) {
  std::u16string text(info.name);
  if (info.status == FormatStatus::Partial) text += kPartialSuffix;
  // The id is the band's first id plus the kind, so a kind of 5 gets first + 5;
  // formatMenuItemState turns it back into the kind with indexOf. Changing one side alone would
  // check or gray the wrong item.
  addFormatMenuCommand(menu, text, kBuiltInFormatBand.first + info.kind,
                       info.status != FormatStatus::Planned);
}

// The categories in the order in which they first occur in the catalogue, without Custom.
std::vector<FormatCategory> listedCategories() {
  std::vector<FormatCategory> order;
  for (const BuiltinFormat& info : builtinFormats()) {
    if (info.category == FormatCategory::Custom) continue;
    // A category joins the list only once: the catalogue order A, B, A gives A, B, and the later A
    // format still lands in the first submenu, because fillFormatMenu scans the whole catalogue
    // per category.
    if (std::find(order.begin(), order.end(), info.category) == order.end()) order.push_back(info.category);
  }
  return order;
}

// Looks at the menu's direct actions only, so a command inside a submenu does not make its parent
// match.
bool holdsCommand(const QMenu& menu, std::uint32_t id) {
  const QList<QAction*> actions = menu.actions();
  return std::any_of(actions.begin(), actions.end(),
                     [id](const QAction* action) { return commandIdOf(action) == id; });
}

}  // namespace

void fillFormatMenu(QMenu& menu) {
  addFormatMenuRows(menu, kFavouriteRows);
  for (const FormatCategory category : listedCategories()) {
    QMenu* sub = menu.addMenu(ui::toQString(formatCategoryName(category)));
    for (const BuiltinFormat& info : builtinFormats())
      if (info.category == category) addBuiltinFormatItem(*sub, info);
  }
  QMenu* custom = menu.addMenu(QStringLiteral("Custom"));
  // Filled with no entries for now, which shows the "(no custom formats)" row. This first fill
  // also adds the Reload command by which isCustomFormatsMenu finds the submenu for later refills.
  buildCustomFormatMenu(*custom, {});
  addFormatMenuRows(menu, kFolderAndReportRows);
}

QMenu* buildFormatMenu(QWidget* parent) {
  auto* menu = new QMenu(parent);
  fillFormatMenu(*menu);
  return menu;
}

void buildCustomFormatMenu(QMenu& menu, const std::vector<FormatMenuEntry>& items) {
  menu.clear();
  // The kind kFormatCustom is left out, as it stands for the user's profiles, which are listed one
  // by one below the separator.
  for (const BuiltinFormat& info : builtinFormats())
    if (info.category == FormatCategory::Custom && info.kind != kFormatCustom)
      addBuiltinFormatItem(menu, info);
  menu.addSeparator();
  const std::size_t shown = std::min(items.size(), kMaxCustomFormatItems);
  // The id encodes the position in the list, and formatMenuItemState uses that position as an
  // index into the custom entries. Items must therefore keep the order of the entries. With 130
  // items the loop stops after position 127, and the last two are not listed.
  for (std::size_t i = 0; i < shown; ++i)
    addFormatMenuCommand(menu, items[i].text, static_cast<std::uint32_t>(kCustomFormatBand.first + i),
                         items[i].enabled);
  if (shown == 0) addFormatMenuCommand(menu, u"(no custom formats)", cmd::kNoCustomFormats, false);
  addFormatMenuRows(menu, kCustomCommandRows);
}

// Unusable entries are kept as grayed items instead of being skipped: dropping one would shift the
// positions after it, and their ids would then point at the wrong entries.
std::vector<FormatMenuEntry> customFormatItems(const std::vector<CustomFormatEntry>& entries) {
  std::vector<FormatMenuEntry> items;
  items.reserve(entries.size());
  for (const CustomFormatEntry& entry : entries) {
    const std::u16string_view name =
        !entry.name.empty() ? std::u16string_view(entry.name) : fileNameOfPath(entry.path);
    // A disabled profile reads no file by itself but may still be chosen here, named as disabled.
    FormatMenuEntry item{ui::escapeMenuText(name), entry.isUsable()};
    if (!entry.isChoosable()) item.text += u"  (" + entry.stateText() + u")";
    items.push_back(std::move(item));
  }
  return items;
}

void insertFavoriteFormatItems(QMenu& menu, const std::vector<FormatMenuEntry>& items) {
  QAction* before = nullptr;
  // The loop walks the list that actions() returned by value, so removing and deleting actions
  // from the menu does not disturb it.
  for (QAction* action : menu.actions()) {
    const std::uint32_t id = commandIdOf(action);
    if (id == cmd::kNoFavouriteFormats || kFavouriteFormatBand.contains(id)) {
      menu.removeAction(action);
      delete action;
    } else if (id == cmd::kAddFavouriteFormat) {
      before = action;
    }
  }
  const auto insert = [&](std::u16string_view text, std::uint32_t id, bool enabled) {
    auto* action = new QAction(ui::toQString(text), &menu);
    action->setData(id);
    action->setEnabled(enabled);
    // Inserting before the same action each time keeps the list order: A, then B, gives A, B, Add.
    // If the Add row was not found, before is null and Qt appends at the end.
    menu.insertAction(before, action);
  };
  // The band includes its last id, hence the + 1; favourites beyond the band get no item.
  const std::size_t shown =
      std::min<std::size_t>(items.size(), kFavouriteFormatBand.last - kFavouriteFormatBand.first + 1);
  for (std::size_t i = 0; i < shown; ++i)
    insert(u"\u2605 " + items[i].text, static_cast<std::uint32_t>(kFavouriteFormatBand.first + i),
           items[i].enabled);
  if (shown == 0) insert(u"(no favorite formats)", cmd::kNoFavouriteFormats, false);
}

bool isCustomFormatsMenu(const QMenu& menu) {
  return holdsCommand(menu, cmd::kReloadCustomFormats);
}

bool isFavoriteFormatsMenu(const QMenu& menu) {
  return holdsCommand(menu, cmd::kManageFavouriteFormats);
}

}  // namespace qv::app
