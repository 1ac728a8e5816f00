// The two modes of the Advanced Search view: moving a search between the simple form and the builder
// without losing it, the entry points that open a search in whichever mode shows it, and the tester of
// the simple form's regular expression.

#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "app/advancedsearch/CAdvancedSearchView.h"
#include "app/regexworkbench/CRegexWorkbenchDlg.h"
#include "app/searchbuilder/CSearchBuilderPane.h"
#include "search/drafts/DraftConversion.h"
#include "search/drafts/DraftTime.h"
#include "search/drafts/SimpleRequest.h"
#include "search/launch/RequestDefinition.h"
#include "search/saved/SavedSearchStore.h"
#include "ui/base/QtText.h"

namespace qv::app {
namespace {

// The quotation marks belong to the before and after texts, so a caller has to bring both.
std::u16string modeQuoted(std::u16string_view before, const std::u16string& name, std::u16string_view after) {
  return std::u16string(before) + name + std::u16string(after);
}

// Searches depth first and stops at the first node that is not a group. Such a leaf counts even
// when its text is blank, while groups holding nothing but empty groups count as no condition.
bool treeHoldsCondition(const DraftCondition& node) {
  if (!node.isGroup()) return true;
  for (const DraftCondition& child : node.children)
    if (treeHoldsCondition(child)) return true;
  return false;
}

// A sequence keeps its conditions in everyStep and the steps, so draft.condition is looked at only
// for a draft that is not a sequence.
bool draftHoldsCondition(const SearchDraft& draft) {
  if (!draft.isSequence) return treeHoldsCondition(draft.condition);
  if (treeHoldsCondition(draft.everyStep)) return true;
  for (const DraftStep& step : draft.steps)
    if (treeHoldsCondition(step.condition)) return true;
  return false;
}

}  // namespace

// A draft made straight from the controls, for a form whose request has a problem: what it holds is
// kept so the user can fix it in the builder.
SearchDraft CAdvancedSearchView::draftOfForm() const {
  const SearchForm now = form();
  SearchDraft draft;
  SearchSource source;
  switch (now.scope) {
    case FormScope::currentSource:
      source.kind = SourceKind::source;
      // Without the hook the source is still added, with an empty path, so the draft keeps the
      // choice of a single source.
      source.path = hooks.currentSourcePath ? hooks.currentSourcePath() : std::u16string();
      draft.sources.push_back(source);
      break;
    case FormScope::withinResults:
      source.kind = SourceKind::session;
      source.session = withinSession();
      draft.sources.push_back(source);
      break;
    case FormScope::folderContents:
    case FormScope::folderNames:
      source.kind = SourceKind::folder;
      source.path = now.folder;
      source.recursive = now.subfolders;
      draft.sources.push_back(source);
      break;
    case FormScope::openSources:
      break;
  }
  // An empty query adds no child: draftHoldsCondition would count a blank leaf as a condition, and
  // leaveBuilder would then ask about a search that holds nothing.
  if (!now.query.empty()) {
    DraftCondition condition;
    condition.kind = now.mode == QueryMode::regex            ? PredicateKind::regex
                     : now.mode == QueryMode::fieldCondition ? PredicateKind::field
                                                             : PredicateKind::text;
    condition.text = now.query;
    condition.matchCase = now.matchCase;
    draft.condition.children.push_back(std::move(condition));
  }
  return draft;
}

// Tells confirmUnsavedChanges whether an unsaved search is worth asking about. In the builder only
// conditions count, so sources alone leave it empty. In the simple form a time range or another
// scope counts as well, but match case and the query mode do not.
bool CAdvancedSearchView::editorEmpty() const {
  if (builderMode_) return !draftHoldsCondition(builder_->draft());
  const SearchForm now = form();
  return now.query.empty() && now.time == FormTime::any && now.scope == FormScope::openSources;
}

// With a draft, shows that one; without, carries over the search of the simple form.
void CAdvancedSearchView::enterBuilder(std::optional<SearchDraft> draft) {
  if (!created_) return;
  const bool given = draft.has_value();
  // Remembered for leaveBuilder: a draft handed in did not come from the form, so the form's
  // controls must not reappear as if they were the user's own search.
  fromElsewhere_ = given;
  if (!draft) {
    // The normal way runs form, request, definition, draft. A form that makes no valid request
    // goes through draftOfForm instead, so an unfinished search can still be opened.
    std::variant<SearchRequest, FormProblem> made = requestOfForm(form(), formContext());
    if (const auto* request = std::get_if<SearchRequest>(&made))
      draft = draftOf(definitionOfRequest(*request));
    else
      draft = draftOfForm();
  }
  // Matters only when the form itself is carried over; a draft handed in has nothing to do with
  // the scope the form happens to show.
  const bool fileNames = !given && form().scope == FormScope::folderNames;
  builder_->setDraft(std::move(*draft));
  builderMode_ = true;
  checkProblem_ = false;
  setStateText(fileNames
                   ? u"The builder searches folder contents - file names are searched from the simple form."
                   : std::u16string(),
               false);
  updateModeButtons();
  // A short panel would scroll the sources out of sight as the first condition takes the focus: the
  // panel grows first to hold the builder's rows.
  if (hooks.makeRoom) {
    // The layout is brought up to date before measuring and again after growing, so the focus
    // below scrolls by the new height. A builder that wants 420 pixels in a viewport of 300 asks
    // for 120 more.
    layout()->activate();
    const int missing = builder_->widget()->sizeHint().height() - builder_->viewport()->height();
    if (missing > 0) {
      hooks.makeRoom(missing);
      layout()->activate();
    }
  }
  builder_->focusFirstCondition();
}

// Only switches the view. The form's controls and the preset binding must already be as they
// should be shown.
void CAdvancedSearchView::returnToSimpleForm(const std::u16string& text) {
  builderMode_ = false;
  checkProblem_ = false;
  fromElsewhere_ = false;
  setStateText(text, false);
  // Follows the change of builderMode_, since the dirty mark compares the definition of whichever
  // mode is on.
  updateModeButtons();
  refreshDirtyMark();
  focus();
}

// Tries the ways out from the least to the most intrusive: a search the form shows exactly goes
// over silently, a draft without conditions is dropped, an unchanged saved search just closes, and
// anything else is asked about. Cancelling the question or the save stays in the builder.
void CAdvancedSearchView::leaveBuilder() {
  if (!created_ || !builderMode_) return;
  const std::variant<SearchDefinition, DefinitionProblem> made =
      definitionOf(builder_->draft(), localToday());
  const SearchDefinition* definition = std::get_if<SearchDefinition>(&made);
  if (definition != nullptr) {
    if (const std::optional<SearchRequest> simple = simpleRequestOf(*definition);
        simple && loadForm(*simple)) {
      // The form's own definition is read as the simple form would give it.
      builderMode_ = false;
      // loadForm returning true says only that the controls took the request. Reading them back
      // and comparing proves that nothing was lost on the way.
      const std::optional<SearchDefinition> shown = currentDefinition();
      // Back to the builder before deciding: if the comparison fails, dirty(), saveCurrent() and
      // saveAs() below must still read the builder's draft.
      builderMode_ = true;
      if (shown && *shown == *definition) {
        returnToSimpleForm({});
        return;
      }
    }
  }
  if (!draftHoldsCondition(builder_->draft())) {
    resetForm();
    if (binding_) binding_->unbind();
    fillSavedSearchCombo();
    returnToSimpleForm({});
    return;
  }
  std::u16string kept;
  const SavedSearch* bound = binding_ ? binding_->bound() : nullptr;
  if (bound != nullptr && !dirty()) {
    kept = bound->name;
  } else {
    PresetQuestion question;
    question.title = u"Advanced Search";
    question.heading =
        bound != nullptr ? modeQuoted(u"Save the changes to “", bound->name, u"” before leaving the builder?")
                         : u"Save this search before leaving the builder?";
    // Saving is offered only for a draft that makes a definition; an incomplete one can just be
    // left or kept open.
    if (definition != nullptr) {
      question.body =
          u"The simple form cannot show it (several sources or conditions, a group, file masks, a format "
          u"filter "
          u"or another source than the current one). Without saving, the builder's search is not kept.";
      question.buttons.emplace_back(kAnswerSave,
                                    bound != nullptr ? u"&Save and leave" : u"&Save As... and leave");
    } else {
      question.body = u"It is not complete (" + std::get<DefinitionProblem>(made).message +
                      u"), so it cannot be saved. Without saving, it is not kept.";
    }
    question.buttons.emplace_back(kAnswerDiscard, u"&Leave without saving");
    const int answer = ask(question);
    if (answer == kAnswerSave) {
      // A save that fails or is cancelled must not close the builder, because its draft would be
      // lost.
      if (!(bound != nullptr ? saveCurrent() : saveAs())) return;
      // Read from the binding again: after saveAs the bound search is one that did not exist when
      // bound was fetched.
      if (const SavedSearch* saved = binding_ ? binding_->bound() : nullptr) kept = saved->name;
    } else if (answer != kAnswerDiscard) {
      return;
    }
  }
  // loadForm fills controls even when it reports that it cannot show everything, so a search from
  // elsewhere may have left the form half filled.
  if (fromElsewhere_) resetForm();
  // Left bound, the form's search would be compared with the preset and marked as a change to it.
  if (binding_) binding_->unbind();
  fillSavedSearchCombo();
  returnToSimpleForm(kept.empty()
                         ? std::u16string(u"Back to the simple form - the builder's search was not kept.")
                         : modeQuoted(u"Back to the simple form - “", kept, u"” stays in the presets."));
}

// Returns true if the simple form shows the definition and false if it went to the builder or the
// view is not created yet. It replaces the editor's search without asking, so unsaved changes have
// to be settled before the call.
bool CAdvancedSearchView::loadDefinition(const SearchDefinition& definition) {
  if (!created_) return false;
  if (const std::optional<SearchRequest> simple = simpleRequestOf(definition); simple && loadForm(*simple)) {
    builderMode_ = false;
    fromElsewhere_ = false;
    updateModeButtons();
    // builderMode_ is already false here, so this reads the form. Any difference from the
    // definition sends it to the builder rather than showing a search that means something else.
    const std::optional<SearchDefinition> shown = currentDefinition();
    if (shown && *shown == definition) return true;
  }
  enterBuilder(draftOf(definition));
  return false;
}

// Goes to the builder even for a search the simple form could show. The definition stored with the
// request is preferred; one is derived only if there is none.
void CAdvancedSearchView::editSearch(const SearchRequest& request) {
  if (!created_) return;
  const SearchDefinition definition = request.definition ? *request.definition : definitionOfRequest(request);
  std::u16string note;
  if (PresetBinding* binding = ensureBinding()) note = binding->noteOfRequest(request, definition);
  enterBuilder(draftOf(definition));
  fillSavedSearchCombo();
  // Comes last because enterBuilder writes a state text of its own.
  setStateText(
      u"Change the search and run it again - a new search session; the earlier one stays as it is." + note,
      false);
}

void CAdvancedSearchView::showRequest(const SearchRequest& request, const std::u16string& text) {
  if (!created_) return;
  // Unbound before loading, so the request is not taken for a changed version of the preset that
  // was in the editor.
  if (binding_) binding_->unbind();
  fillSavedSearchCombo();
  const SearchDefinition definition = request.definition ? *request.definition : definitionOfRequest(request);
  if (loadDefinition(definition)) {
    checkProblem_ = false;
    fromElsewhere_ = false;
    setStateText(text, false);
    queryBox()->setFocus(Qt::OtherFocusReason);
    return;
  }
  fromElsewhere_ = true;
  setStateText(text, false);
}

void CAdvancedSearchView::testPattern() {
  if (!created_ || builderMode_) return;
  RegexWorkbenchRequest request;
  request.target = RegexTestTarget::searchLine;
  request.pattern = ui::fromQString(query_->text());
  request.matchCase = matchCase_->isChecked();
  request.offerUse = true;
  const RegexWorkbenchResult result = runRegexWorkbench(this, request);
  // Leaving the workbench without taking the pattern keeps the query, mode and match case as they
  // were.
  if (!result.taken) return;
  query_->setText(ui::toQString(result.pattern));
  // The query may have been plain text before the test; what comes back is a regular expression
  // and must be searched as one.
  mode_->setCurrentIndex(static_cast<int>(QueryMode::regex));
  matchCase_->setChecked(result.matchCase);
  startCheck();
}

}  // namespace qv::app
