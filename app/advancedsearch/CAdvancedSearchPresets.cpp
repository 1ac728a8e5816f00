// Saved searches in the Advanced Search view: the Preset list, the "*" of unsaved changes, Save, Save As,
// Revert, Delete and Reset, the questions asked before the editor's search is replaced, and putting a
// request or a definition back into the simple form.

#include <filesystem>

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "app/advancedsearch/CAdvancedSearchView.h"
#include "app/searchbuilder/CSearchBuilderPane.h"
#include "core/base/Error.h"
#include "core/base/Format.h"
#include "core/files/FileHelpers.h"
#include "search/checks/DefinitionChecks.h"
#include "search/describe/DefinitionDescription.h"
#include "search/drafts/DraftConversion.h"
#include "search/drafts/DraftTime.h"
#include "search/drafts/SimpleRequest.h"
#include "search/launch/RequestDefinition.h"
#include "search/saved/SavedSearchRules.h"
#include "search/saved/SavedSearchStore.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/MessageDlg.h"
#include "ui/menus/PopupMenu.h"

namespace qv::app {
namespace {

// Ticks of 100 ns, 10,000,000 to the second: 15 x 60 x 10,000,000 = 9,000,000,000. loadForm
// compares for equality, so the values have to match the time choices of the simple form exactly.
constexpr std::uint64_t kPresetTicks15Minutes = 9'000'000'000;
constexpr std::uint64_t kPresetTicksHour = 36'000'000'000;
constexpr std::uint64_t kPresetTicksDay = 864'000'000'000;
// Limits the name saveAs proposes, in UTF-16 units. A name the user types is not cut here.
constexpr std::size_t kPresetNameLimit = 120;

std::u16string quotedName(std::u16string_view before, const std::u16string& name, std::u16string_view after) {
  return std::u16string(before) + name + std::u16string(after);
}

}  // namespace

// Refills the list on becoming active, so presets changed in the meantime show up; becoming
// inactive needs nothing.
void CAdvancedSearchView::setActive(bool active) {
  if (active) fillSavedSearchCombo();
}

// Creates the binding on first need and returns null while there is no store, so a later call can
// still succeed. Callers that need a preset already bound test binding_ directly instead.
PresetBinding* CAdvancedSearchView::ensureBinding() {
  if (!binding_) {
    SavedSearchStore* store = hooks.savedSearches ? hooks.savedSearches() : nullptr;
    if (store != nullptr) binding_ = std::make_unique<PresetBinding>(*store);
  }
  return binding_.get();
}

// askQuestion, when set, answers in place of the dialog. It has to keep the same convention: the
// id of a button, or another value for cancel.
int CAdvancedSearchView::ask(const PresetQuestion& question) {
  if (askQuestion) return askQuestion(question);
  return askPresetQuestion(this, question);
}

int askPresetQuestion(QWidget* owner, const PresetQuestion& question) {
  ui::MessageDlgOptions options;
  options.title = question.title;
  options.heading = question.heading;
  options.text = question.body;
  options.icon = 2;
  for (const auto& [id, text] : question.buttons) options.buttons.push_back({id, text});
  // The first button becomes the default one, so the order in question.buttons decides what Enter
  // does.
  if (!question.buttons.empty()) options.defaultButton = question.buttons.front().first;
  const int answer = ui::showMessageDlg(owner, options).button;
  // Only ids that were offered are passed on; any other result becomes 0, which callers treat as
  // cancel. A question must therefore not use 0 as a button id.
  for (const auto& [id, text] : question.buttons)
    if (answer == id) return id;
  return 0;  // cancelled or closed
}

std::optional<SavedSearchName> CAdvancedSearchView::askForName(const std::u16string& title,
                                                               const std::u16string& name,
                                                               const std::u16string& description) {
  if (askName) return askName(title, name, description);
  return askSavedSearchName(this, title, name, description);
}

// Reads the search from whichever mode is on, as a definition that can be compared and saved. An
// empty result means there is none: the view is not created, the search is incomplete, or it looks
// for file names.
std::optional<SearchDefinition> CAdvancedSearchView::currentDefinition() const {
  if (!created_) return std::nullopt;
  if (builderMode_) {
    std::variant<SearchDefinition, DefinitionProblem> made = definitionOf(builder_->draft(), localToday());
    if (auto* definition = std::get_if<SearchDefinition>(&made)) return std::move(*definition);
    return std::nullopt;
  }
  const SearchForm now = form();
  // File names are ruled out before a request is made, since such a search has no record
  // conditions to save.
  if (now.scope == FormScope::folderNames) return std::nullopt;
  std::variant<SearchRequest, FormProblem> made = requestOfForm(now, formContext());
  if (!std::holds_alternative<SearchRequest>(made)) return std::nullopt;
  return definitionOfRequest(std::get<SearchRequest>(made));
}

// Compares afresh on each call, so the answer depends on builderMode_ being right at that moment.
// Without a binding nothing counts as changed.
bool CAdvancedSearchView::dirty() const {
  return binding_ && binding_->dirty(currentDefinition());
}

// Rebuilds the list from the store and selects the bound preset. Everything that loads, saves,
// binds or unbinds calls it afterwards to bring the list and the buttons back in line.
void CAdvancedSearchView::fillSavedSearchCombo() {
  if (!created_) return;
  PresetBinding* binding = ensureBinding();
  // clear, addItem and setCurrentIndex can signal a new current row. onPresetChosen returns while
  // this is set, so a refill is not taken for a choice of the user.
  fillingPresets_ = true;
  preset_->clear();
  presetIds_.clear();
  preset_->addItem(QStringLiteral("Unsaved search"));
  // Row 0 has an empty id, which keeps presetIds_ parallel to the rows and marks the unsaved
  // search.
  presetIds_.emplace_back();
  int chosen = 0;
  if (binding != nullptr) {
    binding->store().refreshIfChanged();
    // The bound search has gone from the store. The editor keeps its content and becomes an
    // unsaved search.
    if (!binding->boundId().empty() && binding->bound() == nullptr) binding->unbind();
    for (const SavedSearchStore::Entry& entry : binding->store().entries()) {
      // An entry without a search gets neither a row nor an id, so the two lists stay in step.
      if (!entry.search) continue;
      // Taken before the id is added, so the size is the row about to be created: with the empty
      // id and one preset already in, the next is row 2.
      if (entry.search->id == binding->boundId()) chosen = static_cast<int>(presetIds_.size());
      preset_->addItem(ui::toQString(entry.search->name));
      presetIds_.push_back(entry.search->id);
    }
  }
  preset_->setCurrentIndex(chosen);
  fillingPresets_ = false;
  save_->setEnabled(binding != nullptr);
  presetMenu_->setEnabled(binding != nullptr);
  // Needs the current row set above, as that is the row it marks.
  refreshDirtyMark();
}

void CAdvancedSearchView::refreshDirtyMark() {
  if (!created_ || !binding_) return;
  const SavedSearch* bound = binding_->bound();
  const int row = preset_->currentIndex();
  if (bound == nullptr || row <= 0) return;
  // The text is built from the stored name and not from the row, so repeated calls never pile up
  // marks and an undone change removes the mark.
  preset_->setItemText(row, ui::toQString(dirty() ? bound->name + u" *" : bound->name));
}

// True means the caller may replace the editor's search. It asks about a changed preset or an
// unbound search that is not empty; otherwise there is nothing to lose. The reason is appended to
// the question's text.
bool CAdvancedSearchView::confirmUnsavedChanges(const std::u16string& reason) {
  // Without a binding there is nowhere to save to, so no question is asked.
  if (!binding_) return true;
  const SavedSearch* bound = binding_->bound();
  PresetQuestion question;
  question.title = u"Advanced Search";
  bool boundCase = false;
  if (bound != nullptr && dirty()) {
    boundCase = true;
    question.heading = quotedName(u"Save the changes to “", bound->name, u"”?");
    question.body = u"The search was changed since it was loaded or saved. " + reason;
    question.buttons = {{kAnswerSave, u"&Save"}, {kAnswerDiscard, u"&Discard changes"}};
  } else if (bound == nullptr && !editorEmpty()) {
    question.heading = u"Save the current search first?";
    question.body = u"It is not a saved search yet. " + reason;
    question.buttons = {{kAnswerSave, u"&Save As..."}, {kAnswerDiscard, u"&Discard"}};
  } else {
    return true;
  }
  switch (ask(question)) {
    case kAnswerSave:
      // Passes on whether saving worked: a failed or cancelled save returns false and stops the
      // caller from replacing the search.
      return boundCase ? saveCurrent() : saveAs();
    case kAnswerDiscard:
      return true;
    default:
      return false;
  }
}

// Loads without asking; the callers settle unsaved changes first.
bool CAdvancedSearchView::loadSavedSearch(const std::u16string& id) {
  PresetBinding* binding = ensureBinding();
  if (binding == nullptr) return false;
  const SavedSearch* stored = binding->store().findById(id);
  if (stored == nullptr) return false;
  // A copy, because the refill below refreshes the store while the name and description are still
  // needed for the text.
  const SavedSearch copy = *stored;
  // A definition the simple form cannot show opens in the builder.
  loadDefinition(copy.definition);
  // Bound only after the editor holds the definition, so the refill that follows compares the
  // loaded search with its own preset.
  binding->load(id);
  checkProblem_ = false;
  fillSavedSearchCombo();
  std::u16string text = quotedName(u"Loaded “", copy.name, u"”");
  if (!copy.description.empty()) text += u" - " + copy.description;
  // Set last, over the text enterBuilder may have written.
  setStateText(text, false);
  return true;
}

// Checks that the id still exists before asking anything, so nobody gives up changes for a search
// that cannot be opened.
bool CAdvancedSearchView::openSavedSearch(const std::u16string& id) {
  PresetBinding* binding = ensureBinding();
  if (binding == nullptr) return false;
  binding->store().refreshIfChanged();
  if (binding->store().findById(id) == nullptr) return false;
  // The one already in the editor stays as it is: loading it again would drop its unsaved changes.
  if (id == binding->boundId()) {
    fillSavedSearchCombo();
    return true;
  }
  if (!confirmUnsavedChanges(u"opening another Saved Search")) return false;
  fillSavedSearchCombo();
  return loadSavedSearch(id);
}

// Saves over the bound preset, or goes to saveAs when there is none. True means the search is
// stored, also when there was nothing to change.
bool CAdvancedSearchView::saveCurrent() {
  PresetBinding* binding = ensureBinding();
  if (binding == nullptr) return false;
  if (binding->bound() == nullptr) return saveAs();
  const std::optional<SearchDefinition> definition = currentDefinition();
  if (!definition) {
    setStateText(
        u"The search is not complete - fix it before saving (the problem is shown below the fields).", true);
    // Has the check run almost at once, so that the problem the text refers to gets shown.
    checkTimer_->start(1);
    return false;
  }
  // Read before saving: the same version afterwards means that nothing had changed, and the text
  // says so instead of reporting a save.
  const std::uint32_t before = binding->bound()->version;
  Checked<SavedSearch> saved = binding->saveChanges(*definition);
  if (!saved) {
    setStateText(u"Not saved: " + saved.problem(), true);
    return false;
  }
  fillSavedSearchCombo();
  setStateText(saved->version == before ? quotedName(u"No changes to save in “", saved->name, u"”")
                                        : qv::format(u"Saved “{}” (version {})", saved->name, saved->version),
               false);
  return true;
}

// Settles everything that could refuse the search before asking for a name, so the user does not
// fill in a name for nothing. On success the new search is the one selected in the list.
bool CAdvancedSearchView::saveAs() {
  PresetBinding* binding = ensureBinding();
  if (binding == nullptr) return false;
  const std::optional<SearchDefinition> definition = currentDefinition();
  if (!definition) {
    setStateText(!builderMode_ && form().scope == FormScope::folderNames
                     ? u"A file-name search is not a saved search - it has no record conditions."
                     : u"The search is not complete - fix it before saving.",
                 true);
    return false;
  }
  if (const Checked<void> kept = refuseResultSources(*definition); !kept) {
    setStateText(kept.problem(), true);
    return false;
  }
  if (const std::optional<DefinitionProblem> problem = validateDefinition(*definition)) {
    setStateText(u"Not saved: " + problem->message, true);
    return false;
  }
  const SavedSearch* bound = binding->bound();
  // Suggests “Errors - copy” when a preset named “Errors” is bound; an unsaved search is named
  // after its own conditions.
  std::u16string name = bound != nullptr ? bound->name + u" - copy" : describeDefinition(*definition);
  if (name.size() > kPresetNameLimit) name.resize(kPresetNameLimit);
  std::u16string description = bound != nullptr ? bound->description : std::u16string();
  // Runs until a name is accepted or the user gives up. The definition was taken once above, so
  // each attempt saves the same search.
  for (;;) {
    const std::optional<SavedSearchName> chosen = askForName(u"Save Search As", name, description);
    if (!chosen) return false;
    Checked<SavedSearch> saved = binding->saveAs(chosen->name, chosen->description, *definition);
    if (saved) {
      fillSavedSearchCombo();
      setStateText(quotedName(u"Saved “", saved->name, u"”"), false);
      return true;
    }
    PresetQuestion again;
    again.title = u"Save Search As";
    again.heading = u"Not saved";
    again.body = saved.problem();
    again.buttons = {{kAnswerSave, u"&Another name..."}};
    if (ask(again) != kAnswerSave) return false;
    // The next round starts from what was typed, not from the first suggestion.
    name = chosen->name;
    description = chosen->description;
  }
}

// Drops the changes without a question. If the stored definition cannot be read again, the editor
// stays untouched.
void CAdvancedSearchView::revertToSaved() {
  if (!binding_ || binding_->bound() == nullptr) return;
  const std::optional<SearchDefinition> stored = binding_->reload();
  if (!stored) return;
  loadDefinition(*stored);
  // Copied before the refill, which unbinds a preset that has left the store and would leave no
  // name to show.
  const std::u16string name = binding_->bound()->name;
  fillSavedSearchCombo();
  setStateText(quotedName(u"Reverted to the saved “", name, u"”"), false);
}

void CAdvancedSearchView::deleteSavedSearch() {
  if (!binding_ || binding_->bound() == nullptr) return;
  // Copied while still bound, because the final text needs the name after the preset is gone.
  const std::u16string name = binding_->bound()->name;
  PresetQuestion question;
  question.title = u"Delete Saved Search";
  question.heading = quotedName(u"Delete the saved search “", name, u"”?");
  question.body =
      u"Its file is deleted. Searches already run from it and alerts made from it keep their own copy. The "
      u"search "
      u"in the editor stays, as an unsaved search.";
  // kAnswerSave serves as the id of the confirming button here; nothing is saved.
  question.buttons = {{kAnswerSave, u"&Delete"}};
  if (ask(question) != kAnswerSave) return;
  // On failure the list and the binding are left as they are, so the preset can still be used.
  if (auto removed = binding_->remove(); !removed) {
    setStateText(u"Not deleted: " + removed.problem(), true);
    return;
  }
  fillSavedSearchCombo();
  setStateText(quotedName(u"Deleted “", name, u"”"), false);
}

// Refreshes the store first, so the enabled commands and the count of unreadable files match what
// is there now. Commands that act on a preset are enabled only while one is bound.
void CAdvancedSearchView::showSavedSearchMenu() {
  if (!ensureBinding()) return;
  binding_->store().refreshIfChanged();
  refreshDirtyMark();
  const bool bound = binding_->bound() != nullptr;
  QMenu menu(this);
  // The dots appear without a bound preset, since saving then leads to saveAs and its question for
  // a name.
  ui::addMenuCommand(menu, kPresetSave, bound ? u"&Save" : u"&Save...");
  ui::addMenuCommand(menu, kPresetSaveAs, u"Save &As...");
  ui::addMenuCommand(menu, kPresetRevert, u"&Revert to Saved")->setEnabled(bound && dirty());
  menu.addSeparator();
  ui::addMenuCommand(menu, kPresetRename, u"Re&name...")->setEnabled(bound);
  ui::addMenuCommand(menu, kPresetDuplicate, u"D&uplicate...")->setEnabled(bound);
  ui::addMenuCommand(menu, kPresetDelete, u"&Delete...")->setEnabled(bound);
  menu.addSeparator();
  ui::addMenuCommand(menu, kPresetImport, u"&Import...")
      ->setEnabled(static_cast<bool>(hooks.pickSavedSearchFile));
  ui::addMenuCommand(menu, kPresetExport, u"&Export...")
      ->setEnabled(bound && static_cast<bool>(hooks.pickSavedSearchFile));
  const std::size_t unreadable = binding_->store().unreadableCount();
  std::u16string folderText = u"Open Saved Searches &Folder";
  if (unreadable > 0) folderText += qv::format(u" ({} cannot be read)", unreadable);
  ui::addMenuCommand(menu, kPresetFolder, folderText)->setEnabled(static_cast<bool>(hooks.openFolder));
  const QPoint below = presetMenu_->mapToGlobal(QPoint(0, presetMenu_->height()));
  // presetMenuRunner, when set, picks the command instead of the popup. A menu closed without a
  // choice ends in the default case.
  const int chosen = presetMenuRunner
                         ? presetMenuRunner(menu)
                         : ui::trackPopupMenu(menu, ui::kTrackReturnCommand, below.x(), below.y(), this);
  switch (chosen) {
    case kPresetSave:
      saveCurrent();
      break;
    case kPresetSaveAs:
      saveAs();
      break;
    case kPresetRevert:
      revertToSaved();
      break;
    case kPresetRename:
      renameSavedSearch();
      break;
    case kPresetDuplicate:
      duplicateSavedSearch();
      break;
    case kPresetDelete:
      deleteSavedSearch();
      break;
    case kPresetImport:
      importSavedSearch();
      break;
    case kPresetExport:
      exportSavedSearch();
      break;
    case kPresetFolder:
      openSavedSearchFolder();
      break;
    default:
      break;
  }
}

// Changes the stored name and description only. The editor is not reloaded, so unsaved changes
// stay, and the refill puts their mark next to the new name.
void CAdvancedSearchView::renameSavedSearch() {
  if (!binding_ || binding_->bound() == nullptr) return;
  // Copied, since the name dialog runs before the values are done with.
  const SavedSearch current = *binding_->bound();
  const std::optional<SavedSearchName> chosen =
      askForName(u"Rename Saved Search", current.name, current.description);
  if (!chosen) return;
  const Checked<SavedSearch> renamed = binding_->rename(chosen->name, chosen->description);
  if (!renamed) {
    setStateText(u"Not renamed: " + renamed.problem(), true);
    return;
  }
  fillSavedSearchCombo();
  setStateText(
      quotedName(u"Renamed to “", renamed->name, u"” (searches and alerts made from it are not affected)"),
      false);
}

void CAdvancedSearchView::duplicateSavedSearch() {
  if (!binding_ || binding_->bound() == nullptr) return;
  const SavedSearch current = *binding_->bound();
  const std::optional<SavedSearchName> chosen =
      askForName(u"Duplicate Saved Search", current.name + u" - copy", current.description);
  if (!chosen) return;
  const Checked<SavedSearch> copy = binding_->duplicate(chosen->name, chosen->description);
  if (!copy) {
    setStateText(u"Not duplicated: " + copy.problem(), true);
    return;
  }
  fillSavedSearchCombo();
  // The copy is already stored at this point. Cancelling here only keeps the present search in the
  // editor, with the copy waiting in the list.
  if (confirmUnsavedChanges(u"The copy is loaded in its place.")) loadSavedSearch(copy->id);
}

void CAdvancedSearchView::importSavedSearch() {
  if (!ensureBinding() || !hooks.pickSavedSearchFile) return;
  // The flag is false to pick a file to read and true, in exportSavedSearch, to pick one to write
  // with a suggested name.
  const std::u16string path = hooks.pickSavedSearchFile(false, {});
  if (path.empty()) return;
  const Checked<SavedSearch> imported = binding_->store().importFile(path);
  if (!imported) {
    setStateText(u"Not imported: " + imported.problem(), true);
    return;
  }
  fillSavedSearchCombo();
  // As with a duplicate, declining leaves the imported search in the store and the editor alone.
  // The text below is right either way and replaces the one from loading.
  if (confirmUnsavedChanges(u"The imported search is loaded in its place.")) loadSavedSearch(imported->id);
  setStateText(quotedName(u"Imported “", imported->name, u"”"), false);
}

void CAdvancedSearchView::exportSavedSearch() {
  if (!binding_ || binding_->bound() == nullptr || !hooks.pickSavedSearchFile) return;
  const SavedSearch current = *binding_->bound();
  const std::u16string path = hooks.pickSavedSearchFile(true, current.name + u".vnksearch.json");
  if (path.empty()) return;
  // Only the id is handed over, so the file gets the stored search and not unsaved changes in the
  // editor.
  const Checked<void> written = binding_->store().exportFile(current.id, path);
  if (!written) {
    setStateText(u"Not exported: " + written.problem(), true);
    return;
  }
  setStateText(u"Exported “" + current.name + u"” to " + path + u" (the criteria only - no results)", false);
}

void CAdvancedSearchView::openSavedSearchFolder() {
  if (!ensureBinding() || !hooks.openFolder) return;
  const std::u16string& folder = binding_->store().folder();
  if (folder.empty()) return;
  (void)ensureDirectory(folder);  // through the data folder's gate: private, and none in Forensic Mode
  hooks.openFolder(folder);
}

// Returns the query, mode, scope and time to their starting values, after which editorEmpty() is
// true for the simple form. The folder and its subfolder choice stay, as they count only for the
// folder scopes.
void CAdvancedSearchView::resetForm() {
  // Clearing the query sends no text change, so whatever listens to typing does not react to a
  // reset.
  const QSignalBlocker quietQuery(query_);
  query_->clear();
  mode_->setCurrentIndex(static_cast<int>(QueryMode::text));
  matchCase_->setChecked(false);
  scope_->setCurrentIndex(static_cast<int>(FormScope::openSources));
  time_->setCurrentIndex(static_cast<int>(FormTime::any));
  from_->clear();
  to_->clear();
  // Lets go of the result session that loadForm tied the form to.
  pinnedSession_ = 0;
}

// Asks only about changes to a bound preset; an unsaved search is emptied without a question. The
// view stays in the mode it was in.
void CAdvancedSearchView::resetSearch() {
  if (binding_ && binding_->bound() != nullptr && !confirmUnsavedChanges(u"Reset empties the editor."))
    return;
  // Comes before the refill, so that the list falls back to the unsaved row.
  if (binding_) binding_->unbind();
  resetForm();
  if (builderMode_) {
    // The builder stays, with the empty search: all open sources and no condition.
    SearchDraft empty;
    empty.sources.emplace_back();
    builder_->setDraft(std::move(empty));
  }
  checkProblem_ = false;
  fillSavedSearchCombo();
  updateModeButtons();
  setStateText(u"Search reset.", false);
  focus();
}

// True also when the preset is already loaded and unchanged. If it is loaded but changed, the user
// is asked and the stored version is loaded over it, whereas openSavedSearch keeps the changes.
bool CAdvancedSearchView::selectSavedSearch(const std::u16string& id) {
  PresetBinding* binding = ensureBinding();
  if (binding == nullptr) return false;
  if (binding->boundId() == id && !dirty()) return true;
  const SavedSearch* stored = binding->store().findById(id);
  if (stored == nullptr) return false;
  if (!confirmUnsavedChanges(quotedName(u"Loading “", stored->name, u"” replaces it in the editor.")))
    return false;
  return loadSavedSearch(id);
}

void CAdvancedSearchView::onPresetChosen() {
  if (fillingPresets_) return;
  const int row = preset_->currentIndex();
  // A combo box without a selection has row -1, which must not become an index.
  if (row < 0 || static_cast<std::size_t>(row) >= presetIds_.size()) return;
  const std::u16string id = presetIds_[static_cast<std::size_t>(row)];
  const std::u16string bound = binding_ ? binding_->boundId() : std::u16string();
  // Choosing the bound preset again does nothing, so its unsaved changes survive.
  if (id == bound) return;
  // The unsaved row only cuts the tie to the preset; the editor's content stays as it is.
  if (id.empty()) {
    if (binding_) binding_->unbind();
    fillSavedSearchCombo();
    setStateText(u"The search in the editor is not tied to a saved search any more (nothing was changed).",
                 false);
    return;
  }
  const std::u16string name = ui::fromQString(preset_->itemText(row));
  if (confirmUnsavedChanges(quotedName(u"Loading “", name, u"” replaces it in the editor."))) {
    loadSavedSearch(id);
  } else {
    // The combo box already shows the refused preset; the refill moves it back to the one that is
    // bound.
    fillSavedSearchCombo();
  }
}

// Writes a request into the controls and returns false if some part does not fit. It fills in the
// rest even then, so after false the form must not be taken as the request. The casts to int need
// the rows of each combo box in the order of its enum.
bool CAdvancedSearchView::loadForm(const SearchRequest& request) {
  bool shown = true;
  if (!request.hasTimeRange()) {
    time_->setCurrentIndex(static_cast<int>(FormTime::any));
  } else if (request.last) {
    // Only the three spans the form offers fit. The last 30 minutes, 18,000,000,000 ticks, match
    // none of them, so the result is false and loadDefinition opens the builder.
    if (*request.last == kPresetTicks15Minutes) {
      time_->setCurrentIndex(static_cast<int>(FormTime::last15Minutes));
    } else if (*request.last == kPresetTicksHour) {
      time_->setCurrentIndex(static_cast<int>(FormTime::lastHour));
    } else if (*request.last == kPresetTicksDay) {
      time_->setCurrentIndex(static_cast<int>(FormTime::last24Hours));
    } else {
      shown = false;
    }
  } else {
    time_->setCurrentIndex(static_cast<int>(FormTime::between));
    // A range may be open at one end; that field is cleared, so no earlier text is read as a
    // limit.
    from_->setText(request.from ? ui::toQString(formatDraftTime(*request.from)) : QString());
    to_->setText(request.to ? ui::toQString(formatDraftTime(*request.to)) : QString());
  }
  switch (request.scope) {
    case SearchRequest::Scope::openSources:
      scope_->setCurrentIndex(static_cast<int>(FormScope::openSources));
      break;
    case SearchRequest::Scope::folderFiles:
      scope_->setCurrentIndex(static_cast<int>(FormScope::folderContents));
      folder_->setText(ui::toQString(request.folder));
      subfolders_->setChecked(request.recursive);
      break;
    case SearchRequest::Scope::oneSource: {
      const std::u16string current = hooks.currentSourcePath ? hooks.currentSourcePath() : std::u16string();
      // The form can only say “the current source”, so another path, or no current source at all,
      // cannot be shown.
      if (current.empty() || current != request.source)
        shown = false;
      else
        scope_->setCurrentIndex(static_cast<int>(FormScope::currentSource));
      break;
    }
    case SearchRequest::Scope::withinSession:
      scope_->setCurrentIndex(static_cast<int>(FormScope::withinResults));
      // Pins the form to the session of the request.
      pinnedSession_ = request.session;
      break;
    case SearchRequest::Scope::folderNames:
      shown = false;
      break;
  }
  query_->setText(ui::toQString(request.query.text));
  // A field condition takes precedence over the regex flag if both are set.
  mode_->setCurrentIndex(static_cast<int>(request.query.fieldCondition ? QueryMode::fieldCondition
                                          : request.query.regex        ? QueryMode::regex
                                                                       : QueryMode::text));
  matchCase_->setChecked(request.query.matchCase);
  updateModeButtons();
  return shown;
}

}  // namespace qv::app
