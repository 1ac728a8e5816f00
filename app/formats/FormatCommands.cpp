/*
 * Carries out format menu commands against the window behind IFormatCommandHost, keeping no
 * document or favourites state of its own. dispatch maps a command id to an action: fixed ids by
 * comparison, and ids of the three bands by their index, read as a format kind, a store position
 * or a favourites position. prepareMenu and menuItemState supply the texts, items and states of
 * the same commands, so menu order and these positions must agree. A chosen format is set on the
 * active document first, and documentFormatChanged then tells the host to refresh.
 */
#include "app/formats/FormatCommands.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

#include "app/formats/CFavoriteFormatsDlg.h"
#include "app/menus/MainMenu.h"
#include "core/settings/SettingsFile.h"
#include "documents/favourites/FavoriteFormats.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/resolution/CustomProfiles.h"
#include "ui/base/QtText.h"
#include "ui/menus/PopupMenu.h"

#include "app/commands/CommandIds.h"
#include "core/base/Format.h"
#include "documents/session/DocumentSession.h"
#include "formats/custom/CustomFormatStore.h"

namespace qv::app {

// The host is kept by reference and must outlive this object.
FormatCommands::FormatCommands(IFormatCommandHost& host) : host_(host), dialogs_(qtFormatDialogs()) {}

// Says only that dispatch has a branch for the id, not that the item is enabled. The list must
// match the branches of dispatch, which turns away ids that are not named here.
bool FormatCommands::isBuilt(std::uint32_t id) {
  if (id == kViewAsAuto || kBuiltInFormatBand.contains(id) || kCustomFormatBand.contains(id)) return true;
  if (kFavouriteFormatBand.contains(id) || id == cmd::kAddFavouriteFormat ||
      id == cmd::kManageFavouriteFormats)
    return true;
  return id == cmd::kReloadCustomFormats || id == cmd::kOpenCustomFormatsFolder ||
         id == cmd::kExplainFormatResolution || id == cmd::kDetectFromContent ||
         id == cmd::kSetFormatForFile || id == cmd::kSetFormatForFolder || id == cmd::kAddLocalFormatRule ||
         id == cmd::kEditLocalConfiguration || studioOpenOf(id).has_value();
}

// Used by both isBuilt and dispatch, so a case added here is routed without touching either;
// menuItemState must still report the item as enabled for it to run.
std::optional<StudioOpen> FormatCommands::studioOpenOf(std::uint32_t id) {
  switch (id) {
    case cmd::kCustomFormatStudio:
      return StudioOpen::Auto;
    case cmd::kNewCustomFormat:
      return StudioOpen::NewProfile;
    case cmd::kEditCustomFormat:
      return StudioOpen::EditProfile;
    case cmd::kCloneBuiltInFormat:
      return StudioOpen::CloneApplicationLog;
    case cmd::kCreateFormatForLog:
      return StudioOpen::FromCurrentLog;
    default:
      return std::nullopt;
  }
}

// True means the id belongs here, even when nothing happened, as with no open document, a stale
// position or a disabled item.
bool FormatCommands::dispatch(std::uint32_t id) {
  if (!isBuilt(id)) return false;
  if (id == kViewAsAuto) {
    setBuiltinFormat(std::nullopt);
  } else if (kBuiltInFormatBand.contains(id)) {
    // The index in the band is cast straight to FormatKind, so the band must follow the enum's
    // values: index 3 becomes the kind with value 3.
    setBuiltinFormat(static_cast<FormatKind>(kBuiltInFormatBand.indexOf(id)));
  } else if (kCustomFormatBand.contains(id)) {
    viewAsCustomFormat(kCustomFormatBand.indexOf(id));
  } else if (kFavouriteFormatBand.contains(id)) {
    const std::vector<std::u16string>& favorites = host_.favoriteFormats();
    const std::size_t position = kFavouriteFormatBand.indexOf(id);
    // The list can be shorter than when the menu was built, and a stored text may not parse as a
    // format id; either way the command does nothing.
    if (position < favorites.size())
      if (const std::optional<FormatReference> format = formatIdFromText(favorites[position]))
        viewAsFormatReference(*format);
  } else if (id == cmd::kAddFavouriteFormat) {
    toggleFavoriteFormat();
  } else if (id == cmd::kManageFavouriteFormats) {
    manageFavoriteFormats();
  } else if (id == cmd::kReloadCustomFormats) {
    reloadCustomFormats();
  } else if (id == cmd::kOpenCustomFormatsFolder) {
    openCustomFormatsFolder();
  } else if (const std::optional<StudioOpen> how = studioOpenOf(id)) {
    // Grayed items can still be reached by their keys or a stale menu: the state rules hold here too.
    if (menuItemState(id).value_or(FormatItemState{}).enabled) host_.openFormatStudio(*how);
  } else if (id == cmd::kSetFormatForFile || id == cmd::kSetFormatForFolder ||
             id == cmd::kAddLocalFormatRule || id == cmd::kEditLocalConfiguration) {
    // These commands change folder configuration, so a disabled one is swallowed here: it counts
    // as handled but never reaches the host.
    if (!menuItemState(id).value_or(FormatItemState{}).enabled) return true;
    if (id == cmd::kSetFormatForFile) {
      host_.setFormatForFile();
    } else if (id == cmd::kSetFormatForFolder) {
      host_.setFormatForFolder();
    } else if (id == cmd::kAddLocalFormatRule) {
      host_.addFolderRule();
    } else {
      host_.editLocalConfiguration();
    }
  } else if (id == cmd::kExplainFormatResolution) {
    showFormatResolution();
  } else {
    // The last branch has no test of its own and stands for kDetectFromContent. An id added to
    // isBuilt without a branch above would end up here.
    detectFromContent();
  }
  return true;
}

// Handles the favourites menu and the custom formats menu; other popups are left as they are.
void FormatCommands::prepareMenu(QMenu& popup) {
  if (isFavoriteFormatsMenu(popup)) {
    // Items come in the order of the favourites, the order in which dispatch turns an index of the
    // band back into a favourite.
    insertFavoriteFormatItems(popup, favoriteFormatItems());
    const DocumentSession* document = host_.activeDocument();
    for (QAction* action : popup.actions()) {
      if (commandIdOf(action) != cmd::kAddFavouriteFormat) continue;
      // Stays as the text when no document is open, since there is no format to name.
      std::u16string text = u"Add Current Format to Fa&vorites";
      if (document != nullptr) {
        const std::vector<std::u16string>& favorites = host_.favoriteFormats();
        // Qt reads "&" in a menu text as the mark of a shortcut letter, as in "Fa&vorites" below,
        // so the format name is escaped before it is joined in.
        const std::u16string name =
            ui::escapeMenuText(formatReferenceName(document->formatReference(), host_.customFormatStore()));
        const bool listed = std::find(favorites.begin(), favorites.end(),
                                      formatIdText(document->formatReference())) != favorites.end();
        text = listed ? u"Remove " + name + u" from Fa&vorites" : u"Add " + name + u" to Fa&vorites";
      }
      action->setText(ui::toQString(text));
    }
    return;
  }
  if (!isCustomFormatsMenu(popup)) return;
  // Reloading comes before building, because viewAsCustomFormat later reads the item's index as a
  // position in the store's entries.
  host_.reloadCustomFormats(true);
  buildCustomFormatMenu(popup, customFormatMenuEntries());
}

// Gathers the facts anew on each call. The favourites commands are answered here, as the facts do
// not carry that list; other ids go to formatMenuItemState.
std::optional<FormatItemState> FormatCommands::menuItemState(std::uint32_t id) const {
  FormatMenuFacts facts;
  facts.safeMode = host_.safeMode();
  facts.folderConfig = host_.folderConfigInUse();
  if (const DocumentSession* document = host_.activeDocument()) {
    facts.hasDocument = true;
    facts.viewAs = document->viewAsChoice();
    facts.current = document->formatReference();
  }
  if (const CustomFormatStore* store = host_.customFormatStore()) facts.customEntries = store->entries();
  if (id == cmd::kAddFavouriteFormat || id == cmd::kManageFavouriteFormats ||
      kFavouriteFormatBand.contains(id)) {
    const std::vector<std::u16string>& favorites = host_.favoriteFormats();
    const std::u16string current = facts.hasDocument ? formatIdText(facts.current) : std::u16string();
    const bool listed = std::find(favorites.begin(), favorites.end(), current) != favorites.end();
    // With a full list the command stays enabled when the current format is listed, since it then
    // removes; only adding needs a free place.
    if (id == cmd::kAddFavouriteFormat)
      return FormatItemState{facts.hasDocument && (listed || favorites.size() < kMaxFavoriteFormats), false};
    if (id == cmd::kManageFavouriteFormats) return FormatItemState{true, false};
    const std::size_t position = kFavouriteFormatBand.indexOf(id);
    // A band id beyond the last favourite gets the default state, which also keeps the index below
    // in range.
    if (position >= favorites.size()) return FormatItemState{};
    bool usable = false;
    (void)favouriteName(favorites[position], &usable);
    // Equal id texts are not enough for the second flag: viewAsChoice must also be set, so a
    // favourite that matches an automatically found format does not get it.
    return FormatItemState{
        facts.hasDocument && usable,
        facts.hasDocument && facts.viewAs && favorites[position] == formatIdText(facts.current)};
  }
  return formatMenuItemState(id, facts);
}

// Without a store, as in safe mode, the list is empty.
std::vector<FormatMenuEntry> FormatCommands::customFormatMenuEntries() const {
  const CustomFormatStore* store = host_.customFormatStore();
  return store != nullptr ? app::customFormatItems(store->entries()) : std::vector<FormatMenuEntry>{};
}

// No kind returns the document to automatic choice. Both ways end in documentFormatChanged,
// without which the views would not be told.
void FormatCommands::setBuiltinFormat(std::optional<FormatKind> kind) {
  DocumentSession* document = host_.activeDocument();
  if (document == nullptr) return;
  if (kind) {
    document->setViewAsFormat(*kind);
  } else {
    document->setAutomaticFormat();
  }
  host_.documentFormatChanged(document->id());
}

void FormatCommands::viewAsCustomFormat(std::size_t position) {
  DocumentSession* document = host_.activeDocument();
  const CustomFormatStore* store = host_.customFormatStore();
  // The list may have changed since the menu opened: a stale position is ignored.
  if (document == nullptr || store == nullptr || position >= store->entries().size()) return;
  const CustomFormatEntry& entry = store->entries()[position];
  // An entry that is not usable still takes a position in the store, so it has to be refused here
  // rather than left out of the count.
  if (!entry.isUsable()) return;
  chooseCustomFormat(*document, entry.id);
}

// Custom profiles are looked up by id, not position, so a reordered store does not matter. A
// missing or unusable profile leaves the document's format unchanged, without a message.
void FormatCommands::viewAsFormatReference(const FormatReference& format) {
  if (format.kind != kFormatCustom) return setBuiltinFormat(format.kind);
  DocumentSession* document = host_.activeDocument();
  const CustomFormatStore* store = host_.customFormatStore();
  if (document == nullptr || store == nullptr) return;
  if (const CustomFormatEntry* entry = store->entryById(format.customId);
      entry != nullptr && entry->isUsable())
    chooseCustomFormat(*document, entry->id);
}

// The id may refer to a string inside the store's entries; it is read before the host is notified
// and not afterwards.
void FormatCommands::chooseCustomFormat(DocumentSession& document, const std::u16string& id) {
  document.useCustomFormat(id);
  host_.documentFormatChanged(document.id());
}

void FormatCommands::reloadCustomFormats() {
  // Passing false reads the folder again even when it has not changed, unlike the reload before
  // the menu opens.
  host_.reloadCustomFormats(false);
  // Fetched after the reload so that the counts describe the new set. Five entries with two
  // unusable give "3 in use, 2 not usable".
  const CustomFormatStore* store = host_.customFormatStore();
  if (store == nullptr) return;
  const std::size_t unusable = store->countUnusable();
  const std::size_t inUse = store->entries().size() - unusable;
  if (unusable > 0) {
    host_.setStatus(
        format(u"Custom formats reloaded: {} in use, {} not usable (see Problems)", inUse, unusable), true);
  } else {
    host_.setStatus(format(u"Custom formats reloaded: {} in use", inUse), false);
  }
}

void FormatCommands::openCustomFormatsFolder() {
  const CustomFormatStore* store = host_.customFormatStore();
  if (store == nullptr) return;
  // The folder is created before it is shown; if that fails, the error goes to the status and the
  // file manager is not started.
  if (Status made = store->ensureFolder(); !made) {
    host_.setStatus(errorText(made.error()), true);
    return;
  }
  if (const Checked<void> revealed = dialogs_.revealFolder(store->folder()); !revealed)
    host_.setStatus(
        u"The file manager could not be opened for " + store->folder() + u": " + revealed.problem(), true);
}

void FormatCommands::detectFromContent() {
  DocumentSession* document = host_.activeDocument();
  if (document == nullptr) return;
  const DetectFromContentReport report =
      detectFromContentReport(document->detected(), host_.customFormatStore());
  // The format changes only when the user chose View As and the report offered that button; any
  // other answer leaves the document alone.
  if (dialogs_.askDetectFromContent(host_.dialogOwner(), report) != kDetectAnswerViewAs ||
      !report.viewAsButton)
    return;
  if (report.proposal.kind == kFormatCustom) {
    chooseCustomFormat(*document, report.proposal.customId);
  } else {
    setBuiltinFormat(report.proposal.kind);
  }
}

void FormatCommands::showFormatResolution() {
  const DocumentSession* document = host_.activeDocument();
  if (document == nullptr) return;
  // The report reads the same detection result as detectFromContent; these facts add whether a
  // View As choice overrides the configuration and whether safe mode is on.
  const FormatResolutionFacts facts{document->viewAsOverridesConfiguration(), host_.safeMode()};
  dialogs_.showText(
      host_.dialogOwner(), formatResolutionTitle(document->path()),
      formatResolutionReport(document->detected(), document->path(), host_.customFormatStore(), facts));
}

// Gives the display name and sets `usable`, which must not be null. Text that does not parse, or a
// profile not in the store, is shown as its id text with "(not installed)"; a built-in kind is
// usable at once; an unusable profile gets its state text in brackets.
std::u16string FormatCommands::favouriteName(const std::u16string& idText, bool* usable) const {
  *usable = false;
  const std::optional<FormatReference> format = formatIdFromText(idText);
  if (!format) return idText + u"  (not installed)";
  if (format->kind != kFormatCustom) {
    *usable = true;
    return std::u16string(builtinFormatInfo(format->kind).name);
  }
  const CustomFormatStore* store = host_.customFormatStore();
  const CustomFormatEntry* entry = store != nullptr ? store->entryById(format->customId) : nullptr;
  if (entry == nullptr) return idText + u"  (not installed)";
  // A profile without a name is shown by its id, so the item is not blank.
  std::u16string name = entry->name.empty() ? entry->id : entry->name;
  *usable = entry->isUsable();
  if (!entry->isUsable()) name += u"  (" + entry->stateText() + u")";
  return name;
}

std::vector<FormatMenuEntry> FormatCommands::favoriteFormatItems() const {
  std::vector<FormatMenuEntry> items;
  for (const std::u16string& idText : host_.favoriteFormats()) {
    bool usable = false;
    std::u16string name = favouriteName(idText, &usable);
    // An unusable favourite still gets its item, disabled; leaving it out would shift the later
    // items against their positions in the list.
    items.push_back({ui::escapeMenuText(name), usable});
  }
  return items;
}

void FormatCommands::toggleFavoriteFormat() {
  const DocumentSession* document = host_.activeDocument();
  if (document == nullptr) return;
  // This reference is the settings' own list, so the calls below change it in place and
  // favoritesChanged must follow a change.
  std::vector<std::u16string>& favorites = host_.favoriteFormats();
  const std::u16string idText = formatIdText(document->formatReference());
  const std::u16string name = formatReferenceName(document->formatReference(), host_.customFormatStore());
  // Removal is tried first. Once it fails the format is not listed, so the next call can only be
  // adding it, and its refusal is reported as the limit.
  if (removeFavoriteFormatId(favorites, idText)) {
    host_.setStatus(name + u" is no longer a favorite format.", false);
  } else if (toggleFavoriteFormatId(favorites, idText)) {
    host_.setStatus(name + u" is a favorite format: View As lists it first.", false);
  } else {
    host_.setStatus(format(u"At most {} favorite formats - remove one in View As > Manage Favorite Formats.",
                           kMaxFavoriteFormats),
                    true);
    // Nothing changed, so the host is not asked to save.
    return;
  }
  host_.favoritesChanged();
}

std::vector<FavoriteCandidate> FormatCommands::favoriteFormatCandidates() const {
  std::vector<FavoriteCandidate> candidates;
  for (const BuiltinFormat& info : builtinFormats()) {
    // Planned formats are not offered, and the custom kind is skipped because its profiles are
    // listed one by one further down.
    if (info.kind == kFormatCustom || info.status == FormatStatus::Planned) continue;
    // The id text must equal the one stored for a favourite, since the dialog matches candidates
    // by exact text.
    FavoriteCandidate candidate{u"builtin:" + std::u16string(info.key), std::u16string(info.name),
                                u"Built-in",
                                std::u16string(formatCategoryName(info.category)) + u" - built into Varnek"};
    // The note follows as a second sentence, giving "<category> - built into Varnek. <note>".
    if (!info.note.empty()) candidate.description += u". " + std::u16string(info.note);
    candidates.push_back(std::move(candidate));
  }
  // Plain Text stays first; the others by name.
  if (!candidates.empty())
    std::stable_sort(candidates.begin() + 1, candidates.end(),
                     [](const FavoriteCandidate& a, const FavoriteCandidate& b) { return a.name < b.name; });
  if (const CustomFormatStore* store = host_.customFormatStore()) {
    for (const CustomFormatEntry& entry : store->entries()) {
      // Favourites are found by id, so an entry with none, or one marked as a duplicate, could not
      // be told apart in the list.
      if (entry.id.empty() || entry.duplicate) continue;
      const std::u16string& shown = entry.name.empty() ? entry.id : entry.name;
      std::u16string description = entry.definition != nullptr && !entry.definition->description.empty()
                                       ? entry.definition->description
                                       : u"Your custom format profile.";
      // Unusable profiles are listed too, with their state in the kind column, but only a usable
      // one outside safe mode can be edited.
      candidates.push_back({u"custom:" + entry.id, shown + u" (custom: " + entry.id + u")",
                            entry.isUsable() ? u"Custom" : u"Custom - " + entry.stateText(),
                            std::move(description), entry.isUsable() && !host_.safeMode()});
    }
  }
  return candidates;
}

void FormatCommands::manageFavoriteFormats() {
  // Brings the entries up to date before the candidates are built from them; safe mode has no
  // store to refresh.
  if (!host_.safeMode()) host_.reloadCustomFormats(true);
  std::optional<FavoriteFormatsChoice> choice =
      runFavoriteFormatsDlg(host_.dialogOwner(), host_.favoriteFormats(), favoriteFormatCandidates());
  if (!choice) return;
  // OK without a change writes nothing and does not ask the host to save.
  if (choice->favorites != host_.favoriteFormats()) {
    std::vector<std::u16string> cleaned;
    // The ids enter an empty list one at a time through the same function that the menu command
    // uses, so the settings receive only what it accepts.
    for (const std::u16string& idText : choice->favorites) toggleFavoriteFormatId(cleaned, idText);
    host_.favoriteFormats() = std::move(cleaned);
    host_.favoritesChanged();
  }
  // Runs after the list is stored, so Edit... keeps the changes made in the dialog. The studio
  // gets the bare profile id parsed from the id text, not the text itself.
  if (choice->editIdText)
    if (const std::optional<FormatReference> format = formatIdFromText(*choice->editIdText);
        format && format->kind == kFormatCustom)
      host_.openFormatStudio(StudioOpen::EditProfile, format->customId);
}

}  // namespace qv::app
