/*
 * Carries out the format menu's commands by id: choosing a built-in, custom or automatic format,
 * reloading and opening the custom formats, opening the studio, and explaining or repeating
 * detection. dispatch() first asks isBuilt() whether the id belongs here, then hands it to one
 * handler. Handlers fetch the active document and the custom format store from the host on each
 * call and do nothing when one they need is missing. Those that change a document's format then
 * ask the host to refresh that document. Messages go to the host's status line, questions and
 * reports to the dialogs object.
 */
#include "app/formatmenu/FormatCommands.h"

#include <QMenu>

#include "app/commands/CommandIds.h"
#include "core/base/Format.h"
#include "documents/session/DocumentSession.h"
#include "formats/custom/CustomFormatStore.h"

namespace qv::app {

FormatCommands::FormatCommands(IFormatCommandHost& host) : host_(host), dialogs_(qtFormatDialogs()) {}

// The gate for dispatch(), whose last branch takes whatever id is left. An id added here needs its
// own branch there, or it would run content detection.
bool FormatCommands::isBuilt(std::uint32_t id) {
  if (id == kViewAsAuto || kBuiltInFormatBand.contains(id) || kCustomFormatBand.contains(id)) return true;
  return id == cmd::kReloadCustomFormats || id == cmd::kOpenCustomFormatsFolder ||
         id == cmd::kExplainFormatResolution || id == cmd::kDetectFromContent || studioOpenOf(id).has_value();
}

// Doubles as the test for a studio command: isBuilt() asks only whether a value came back,
// dispatch() also uses the value.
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

// False means the id is not one of these commands. True means it was recognised, even if the
// handler then did nothing, for example because no document is open.
bool FormatCommands::dispatch(std::uint32_t id) {
  if (!isBuilt(id)) return false;
  if (id == kViewAsAuto) {
    setViewAsFormat(std::nullopt);
  } else if (kBuiltInFormatBand.contains(id)) {
    // The position within the band is cast straight to FormatKind, so the ids must run in the
    // order of the enumerators: position 2 becomes the kind with value 2.
    setViewAsFormat(static_cast<FormatKind>(kBuiltInFormatBand.indexOf(id)));
  } else if (kCustomFormatBand.contains(id)) {
    viewAsCustomFormat(kCustomFormatBand.indexOf(id));
  } else if (id == cmd::kReloadCustomFormats) {
    reloadCustomFormats();
  } else if (id == cmd::kOpenCustomFormatsFolder) {
    openCustomFormatsFolder();
  } else if (const std::optional<StudioOpen> how = studioOpenOf(id)) {
    // Grayed items can still be reached by their keys or a stale menu: the state rules hold here too.
    if (menuItemState(id).value_or(FormatItemState{}).enabled) host_.openFormatStudio(*how);
  } else if (id == cmd::kExplainFormatResolution) {
    showFormatResolution();
  } else {
    detectFromContent();
  }
  return true;
}

// Popups other than the custom formats menu are left as they are. The reload comes before the
// rebuild so that the items are made from the refreshed entries; passing true limits it to the
// case where something changed.
void FormatCommands::prepareMenu(QMenu& popup) {
  if (!isCustomFormatsMenu(popup)) return;
  host_.reloadCustomFormats(true);
  buildCustomFormatMenu(popup, customFormatItems());
}

// Collects the facts afresh for each query and leaves the decision to formatMenuItemState().
// Without a document or a store the matching facts keep their defaults. dispatch() relies on the
// same answer before it opens the studio.
std::optional<FormatItemState> FormatCommands::menuItemState(std::uint32_t id) const {
  FormatMenuFacts facts;
  facts.safeMode = host_.safeMode();
  if (const DocumentSession* document = host_.activeDocument()) {
    facts.hasDocument = true;
    facts.viewAs = document->viewAsChoice();
    facts.current = document->formatReference();
  }
  if (const CustomFormatStore* store = host_.customFormatStore()) facts.customEntries = store->entries();
  return formatMenuItemState(id, facts);
}

std::vector<FormatMenuItem> FormatCommands::customFormatItems() const {
  const CustomFormatStore* store = host_.customFormatStore();
  // The app:: prefix is required: a plain customFormatItems would find this member and hide the
  // free function of that name.
  return store != nullptr ? app::customFormatItems(store->entries()) : std::vector<FormatMenuItem>{};
}

// An empty kind returns the document to automatic choice. The refresh comes last so that views are
// redrawn with the new format.
void FormatCommands::setViewAsFormat(std::optional<FormatKind> kind) {
  DocumentSession* document = host_.activeDocument();
  if (document == nullptr) return;
  if (kind) {
    document->setViewAsFormat(*kind);
  } else {
    document->setAutomaticFormat();
  }
  host_.refreshDocument(document->id());
}

// Position is an index into the store's entries, the same order the menu items are built from.
// With 4 entries, position 4 is already out of range. An entry that is listed but not choosable is
// ignored as well.
void FormatCommands::viewAsCustomFormat(std::size_t position) {
  DocumentSession* document = host_.activeDocument();
  const CustomFormatStore* store = host_.customFormatStore();
  // The list may have changed since the menu opened: a stale position is ignored.
  if (document == nullptr || store == nullptr || position >= store->entries().size()) return;
  const CustomFormatEntry& entry = store->entries()[position];
  if (!entry.isChoosable()) return;
  chooseCustomFormat(*document, entry.id);
}

// Looks a custom format up by its id instead of its position, so the reference stays usable when
// the list is reordered. An id that is gone or not choosable changes nothing. Built-in kinds take
// the same path as their menu items.
void FormatCommands::viewAsFormatReference(const FormatReference& format) {
  if (format.kind != kFormatCustom) return setViewAsFormat(format.kind);
  DocumentSession* document = host_.activeDocument();
  const CustomFormatStore* store = host_.customFormatStore();
  if (document == nullptr || store == nullptr) return;
  if (const CustomFormatEntry* entry = store->entryById(format.customId);
      entry != nullptr && entry->isChoosable())
    chooseCustomFormat(*document, entry->id);
}

// Callers may pass an id that lives inside a store entry, so it is used before the refresh and not
// after it.
void FormatCommands::chooseCustomFormat(DocumentSession& document, const std::u16string& id) {
  document.useCustomFormat(id);
  host_.refreshDocument(document.id());
}

// Passing false reloads even when nothing seems changed. The store is fetched after that, so the
// counts describe the new list: 5 entries with 2 unusable give "3 in use, 2 not usable" and draw
// attention.
void FormatCommands::reloadCustomFormats() {
  host_.reloadCustomFormats(false);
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
  // The folder has to exist before it can be revealed; if it cannot be made, the error goes to the
  // status line and nothing opens.
  if (Status made = store->ensureFolder(); !made) {
    host_.setStatus(errorText(made.error()), true);
    return;
  }
  dialogs_.revealFolder(store->folder());
}

void FormatCommands::detectFromContent() {
  DocumentSession* document = host_.activeDocument();
  if (document == nullptr) return;
  const DetectFromContentReport report =
      detectFromContentReport(document->detected(), host_.customFormatStore());
  // The answer alone is not enough: the report must also have offered the button, since only then
  // is its proposal meant to be applied.
  if (dialogs_.askDetectFromContent(host_.dialogOwner(), report) != kDetectAnswerViewAs ||
      !report.viewAsButton)
    return;
  if (report.proposal.kind == kFormatCustom) {
    chooseCustomFormat(*document, report.proposal.customId);
  } else {
    setViewAsFormat(report.proposal.kind);
  }
}

void FormatCommands::showFormatResolution() {
  const DocumentSession* document = host_.activeDocument();
  if (document == nullptr) return;
  // Filled by position: first whether View As overrides the configuration, then safe mode.
  const FormatResolutionFacts facts{document->viewAsOverridesConfiguration(), host_.safeMode()};
  dialogs_.showText(
      host_.dialogOwner(), formatResolutionTitle(document->path()),
      formatResolutionReport(document->detected(), document->path(), host_.customFormatStore(), facts));
}

}  // namespace qv::app
