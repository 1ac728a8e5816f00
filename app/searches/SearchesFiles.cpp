// The main frame's commands that keep what a search asked or found: Save Results and Open Saved Results
// (".vnkresults" files read and written by the search service as jobs), and Save Search and Save
// Effective Search (a session's criteria as a saved search of the Advanced Search view).

#include <variant>

#include "app/advancedsearch/CAdvancedSearchView.h"
#include "app/advancedsearch/CSavedSearchNameDlg.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/searches/ISearchJobViews.h"
#include "app/searches/ISearchesHost.h"
#include "app/searches/SearchDialogs.h"
#include "app/searches/SearchesComponent.h"
#include "core/base/Format.h"
#include "core/text/display/DisplayText.h"
#include "search/describe/DefinitionDescription.h"
#include "search/launch/RequestDefinition.h"
#include "search/saved/SavedSearchRules.h"
#include "search/saved/SavedSearchStore.h"
#include "search/service/SearchService.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Links three user actions to the workspace's search service and the saved search store, with
// dialogs in between. Each action fetches the workspace first and ends silently without one; the
// two saves also end silently when the service has no summary for the session. Cancelling a dialog
// changes nothing, and refusals are reported in the status line or in a question. Saving criteria
// can cross over into saving results, when a session can't be expressed as one reusable search.
constexpr std::size_t kResultsNameLength = 60;
constexpr std::size_t kSavedSearchNameLength = 120;
constexpr int kSaveResultsAnswer = 1;
constexpr int kAnotherNameAnswer = 100;

// Shared by the open and the save dialog, so both filter on the extension that saveResults appends
// to its suggestion and strips from the result's name.
SearchFileKind savedResultsKind() {
  return {u"Varnek saved results", u"*" + std::u16string(SearchService::kResultsExtension)};
}

}  // namespace

void SearchesComponent::openSavedResults() {
  Workspace* workspace = host_.workspace();
  if (workspace == nullptr) return;
  const std::u16string path = showFileDialog(host_.dialogOwner(), false, savedResultsKind(), {});
  if (path.empty()) return;
  // A refusal goes to the status line as an error; the job views are refreshed on either outcome.
  if (const auto opened = workspace->searchService().openResults(path); !opened)
    status_.setStatus(u"Not opened: " + opened.problem(), true);
  peers_->jobViews.refreshJobViews();
}

void SearchesComponent::saveResults(std::uint64_t session) {
  Workspace* workspace = host_.workspace();
  if (workspace == nullptr) return;
  SearchService& searches = workspace->searchService();
  const std::optional<SessionSummary> summary = searches.summaryText(session);
  if (!summary) return;
  // A session run from a saved search suggests that search's name. The name can still come back
  // empty, so the check below covers both cases with a description of the search, cut to 60 UTF-16
  // units.
  std::u16string name = summary->request.savedSearchId.empty()
                            ? std::u16string()
                            : savedSearchName(summary->request.savedSearchId);
  if (name.empty()) {
    name = describeSearch(*summary);
    if (name.size() > kResultsNameLength) name.resize(kResultsNameLength);
  }
  const std::u16string suggested = safeFileName(name) + std::u16string(SearchService::kResultsExtension);
  const std::u16string path = showFileDialog(host_.dialogOwner(), true, savedResultsKind(), suggested);
  if (path.empty()) return;
  // The results are named after the file the user chose, not after the suggestion: a path ending
  // in "errors.vnkresults" gives "errors".
  std::u16string resultsName(fileNameOfPath(path));
  if (resultsName.ends_with(SearchService::kResultsExtension))
    resultsName.resize(resultsName.size() - SearchService::kResultsExtension.size());
  // Success here means only that the save was taken on as a job, hence the wording "Saving" and
  // the pointer to Jobs.
  if (const auto saving = searches.saveResults(session, path, resultsName, false)) {
    status_.setStatus(qv::format(u"Saving the results of #{}... (Jobs)", session), false);
  } else {
    status_.setStatus(u"Results not saved: " + saving.problem(), true);
  }
  peers_->jobViews.refreshJobViews();
}

void SearchesComponent::saveSearch(std::uint64_t session, bool effective) {
  Workspace* workspace = host_.workspace();
  if (workspace == nullptr) return;
  SearchService& searches = workspace->searchService();
  const std::optional<SessionSummary> summary = searches.summaryText(session);
  if (!summary) return;
  const auto ask = [this](const PresetQuestion& question) {
    return askPresetQuestion(host_.dialogOwner(), question);
  };
  // The effective form has the service draft one definition for the whole session, which can fail;
  // the plain form converts the session's own request.
  SearchDefinition definition;
  if (effective) {
    Checked<SearchDefinition> made = searches.draftOfSession(session);
    if (!made) {
      PresetQuestion question;
      question.title = u"Save Effective Search";
      question.heading = qv::format(u"#{} cannot be saved as one reusable search", session);
      question.body = made.problem() +
                      u"\n\nSave what it found instead (Save Results), or save the criteria of a search it "
                      u"refined.";
      question.buttons = {{kSaveResultsAnswer, u"Save &Results..."}};
      // saveResults looks the session up again by its id, so nothing gathered here is passed on.
      // Any other answer leaves without saving.
      if (ask(question) == kSaveResultsAnswer) saveResults(session);
      return;
    }
    definition = std::move(*made);
  } else {
    definition = definitionOfRequest(summary->request);
  }
  // Runs for both forms and before the store is touched, so a definition with sources that can't
  // be kept never reaches the name dialog.
  if (const Checked<void> kept = refuseResultSources(definition); !kept) {
    status_.setStatus(kept.problem(), true);
    return;
  }
  SavedSearchStore* store = savedSearches();
  if (store == nullptr) {
    status_.setStatus(u"Not saved: saved searches are kept in the data folder, which safe mode does not use",
                      true);
    return;
  }
  // Brings in changes to the store first, so the comparison below is made with the current saved
  // definition.
  store->refreshIfChanged();
  // Only the saved search the session came from is compared. If its definition has changed since
  // the run, the two differ and the user is asked for a name as for a new search.
  if (!summary->request.savedSearchId.empty()) {
    const SavedSearch* saved = store->findById(summary->request.savedSearchId);
    if (saved != nullptr && saved->definition == definition) {
      status_.setStatus(u"Already saved as “" + saved->name + u"”", false);
      return;
    }
  }
  std::u16string name = describeDefinition(definition);
  if (name.size() > kSavedSearchNameLength) name.resize(kSavedSearchNameLength);
  std::u16string description;
  const std::u16string title = effective ? u"Save Effective Search" : u"Save Search";
  // Repeats until the search is added, the name dialog is cancelled or the user declines another
  // name. A refused name and description are put back into the dialog, so the user corrects them
  // instead of typing them again.
  for (;;) {
    const std::optional<SavedSearchName> chosen =
        askSavedSearchName(host_.dialogOwner(), title, name, description);
    if (!chosen) return;
    const Checked<SavedSearch> added = store->add(chosen->name, chosen->description, definition);
    if (added) {
      // The view is null until the panel is made; the search is in the store either way.
      if (advancedSearchView_ != nullptr) advancedSearchView_->fillSavedSearchCombo();
      status_.setStatus(u"Saved “" + added->name + u"” - it is a preset in Advanced Search now", false);
      return;
    }
    PresetQuestion question;
    question.title = u"Save Search";
    question.heading = u"Not saved";
    question.body = added.problem();
    question.buttons = {{kAnotherNameAnswer, u"&Another name..."}};
    if (ask(question) != kAnotherNameAnswer) return;
    name = chosen->name;
    description = chosen->description;
  }
}

}  // namespace qv::app
