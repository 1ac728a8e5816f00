#pragma once
// The Advanced Search view, the tool view "advanced" of the bottom panel: a form that runs one
// investigation over several sources at once, each run a search session of Search Results. The form
// asks for one text or condition, one scope and one time range; it checks itself while the user types
// (350 ms after the last change) and tells every problem in its state line, in the error colour, with
// the control to fix focused. Progress and outcome of the search it started come through `progressText`,
// which the main frame calls whenever the searches changed.

#include <QColor>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/advancedsearch/CSavedSearchNameDlg.h"
#include "app/advancedsearch/PresetBinding.h"
#include "app/advancedsearch/SearchForm.h"
#include "search/drafts/SearchDraft.h"
#include "ui/toolview/IToolView.h"

class QComboBox;
class QHBoxLayout;
class QMenu;
class QKeyEvent;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;

namespace qv {
class SavedSearchStore;
class SearchService;
class Workspace;
}  // namespace qv

namespace qv::app {

class CSearchBuilderPane;

// What the main frame gives the view; an empty hook is not called.
struct AdvancedSearchHooks {
  std::function<Workspace*()> workspace;
  // The path or address of the source focused in the workspace; empty when none.
  std::function<std::u16string()> currentSourcePath;
  // The session Search Results shows; 0 when none.
  std::function<std::uint64_t()> shownSession;
  // The folder proposed when a folder scope is chosen with an empty folder box.
  std::function<std::u16string()> currentFolder;
  // Activates Search Results and shows the session there.
  std::function<void(std::uint64_t session)> showSession;
  // The window's saved searches; none (or null) in safe mode.
  std::function<SavedSearchStore*()> savedSearches;
  // The folder picker of the builder's sources; nothing when cancelled.
  std::function<std::optional<std::u16string>(QWidget* owner, const std::u16string& initial)> chooseFolder;
  // Runs the builder's scope estimate off the window thread.
  std::function<void(std::function<void()>)> runInBackground;
  // The file of Import (`save` false) or Export of a saved search; empty when cancelled.
  std::function<std::u16string(bool save, const std::u16string& suggested)> pickSavedSearchFile;
  // Shows a folder in the file manager.
  std::function<void(const std::u16string& folder)> openFolder;
  // The builder is short of this many pixels to show its rows: the panel around the view may grow.
  std::function<void(int pixels)> makeRoom;
};

// A question the view asks before the editor's search is replaced; the answer is a button's id.
struct PresetQuestion {
  std::u16string title;
  std::u16string heading;
  std::u16string body;
  std::vector<std::pair<int, std::u16string>> buttons;  // the first is the default
};

// Asks `question` in the program's message dialog over `owner`: the id of the button chosen, 0 when
// cancelled.
int askPresetQuestion(QWidget* owner, const PresetQuestion& question);

class CAdvancedSearchView : public IToolView, public QWidget {
 public:
  static constexpr int kCheckDelayMs = 350;
  static constexpr std::int32_t kActionShowResults = 1;
  static constexpr int kAnswerSave = 100;
  static constexpr int kAnswerDiscard = 101;

  CAdvancedSearchView();
  ~CAdvancedSearchView() override;

  AdvancedSearchHooks hooks;

  // IToolView.
  std::u16string_view toolKey() const override { return u"advanced"; }
  std::u16string title() const override { return u"Advanced Search"; }
  std::u16string description() const override;
  std::u16string badge() const override { return {}; }
  QWidget* createWindow(QWidget* parent) override;
  QWidget* window() const override { return created_ ? const_cast<CAdvancedSearchView*>(this) : nullptr; }
  std::vector<HeaderAction> headerActions() const override;
  void runHeaderAction(std::int32_t id) override;
  void applyTheme() override;
  void focus() override;
  // Becoming active refills the Preset list: another window may have changed the saved searches.
  void setActive(bool active) override;
  // Another writer (an AI client) changed the saved searches: the Preset list shows them now.
  void savedSearchesChanged() {
    if (created_) fillSavedSearchCombo();
  }

  // Loads a saved search into the form, asking first about unsaved changes; false when it stays unloaded.
  bool selectSavedSearch(const std::u16string& id);

  // Search button and Enter.
  void runSearch();
  // Cancel button and Esc: the last session started here.
  void cancelSearch();
  void setStateText(const std::u16string& text, bool error);
  // The progress or outcome of the last session started here, unless a problem of the form is shown.
  void progressText();
  // Shows, hides and enables the controls for the choices made.
  void updateModeButtons();
  // The folder search of other parts of the window: a folder scope, and with a query text the search
  // runs at once.
  void searchFolder(const std::u16string& folder, bool contents, const std::u16string& query,
                    bool subfolders);
  // The session's results become the scope.
  void searchWithin(std::uint64_t session);
  // An archive's entries as the scope, in the builder: all of them, those the masks (";"-separated)
  // take, or one entry; the entries are read where they lie.
  void searchArchive(const std::u16string& archive, const std::u16string& entryMasks,
                     const std::u16string& entry);
  // A log's current and previous generations, compressed ones too, as one source in the builder; the
  // dated pattern names the generations when the log has one.
  void searchLogHistory(const std::u16string& logPath, const std::u16string& rotationPattern);

  // The form as the controls hold it now.
  SearchForm form() const;

  // Builder mode (CAdvancedSearchModes.cpp). Without a draft the builder starts from the simple form;
  // a draft given comes from elsewhere, and leaving then gives the form back as it was.
  void enterBuilder(std::optional<SearchDraft> draft = std::nullopt);
  // Back to the simple form; asks first when the builder holds work the form cannot show.
  void leaveBuilder();
  // Edit Search of a session: its search in the builder.
  void editSearch(const SearchRequest& request);
  // A request in whichever mode shows it exactly, with `text` as the state.
  void showRequest(const SearchRequest& request, const std::u16string& text);
  // The "Test..." button: the regular-expression tester on the query, the pattern taken back.
  void testPattern();
  bool inBuilder() const { return builderMode_; }
  CSearchBuilderPane* builderPane() const { return builder_; }
  QPushButton* builderButton() const { return builderButton_; }
  QPushButton* testButton() const { return test_; }

  // Saved searches in the editor (CAdvancedSearchPresets.cpp).
  // Tests answer the questions and the name dialog in place of the windows.
  std::function<int(const PresetQuestion&)> askQuestion;
  std::function<std::optional<SavedSearchName>(const std::u16string& title, const std::u16string& name,
                                               const std::u16string& description)>
      askName;
  void fillSavedSearchCombo();
  void refreshDirtyMark();
  bool confirmUnsavedChanges(const std::u16string& reason);
  bool loadSavedSearch(const std::u16string& id);
  // A saved search named elsewhere (a job's origin): asks before unsaved work is replaced, then loads
  // it; false when there is no store or no such saved search.
  bool openSavedSearch(const std::u16string& id);
  bool saveCurrent();
  bool saveAs();
  void revertToSaved();
  void deleteSavedSearch();
  void renameSavedSearch();
  void duplicateSavedSearch();
  void importSavedSearch();
  void exportSavedSearch();
  void openSavedSearchFolder();
  // The commands of the saved-search menu (the arrow beside Save).
  static constexpr int kPresetSave = 1;
  static constexpr int kPresetSaveAs = 2;
  static constexpr int kPresetRevert = 3;
  static constexpr int kPresetRename = 4;
  static constexpr int kPresetDuplicate = 5;
  static constexpr int kPresetDelete = 6;
  static constexpr int kPresetImport = 7;
  static constexpr int kPresetExport = 8;
  static constexpr int kPresetFolder = 9;
  // Shows the menu and returns the chosen command (0 none); tests answer the menu here.
  std::function<int(QMenu& menu)> presetMenuRunner;
  // The actions arrow beside Save.
  void showSavedSearchMenu();
  void resetSearch();
  void onPresetChosen();
  // The definition the editor shows now; none for a file-name search or a form with a problem.
  std::optional<SearchDefinition> currentDefinition() const;
  // Puts a request into the form; false when the form cannot show it.
  bool loadForm(const SearchRequest& request);
  // Shows the definition in the simple form when it can show it exactly, else in the builder; true
  // when the simple form shows it.
  bool loadDefinition(const SearchDefinition& definition);
  void resetForm();
  bool dirty() const;
  const PresetBinding* binding() const { return binding_.get(); }
  QComboBox* presetList() const { return preset_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* presetMenuButton() const { return presetMenu_; }
  QPushButton* resetButton() const { return reset_; }

  // Controls and state read by tests.
  QLineEdit* queryBox() const { return query_; }
  QComboBox* modeList() const { return mode_; }
  QToolButton* matchCaseButton() const { return matchCase_; }
  QComboBox* scopeList() const { return scope_; }
  QLineEdit* folderBox() const { return folder_; }
  QToolButton* subfoldersButton() const { return subfolders_; }
  QComboBox* timeList() const { return time_; }
  QLineEdit* fromBox() const { return from_; }
  QLineEdit* toBox() const { return to_; }
  QPushButton* searchButton() const { return search_; }
  QPushButton* cancelButton() const { return cancel_; }
  QLabel* stateLabel() const { return state_; }
  // The five text buttons show only their glyphs while the top row is too narrow for their captions.
  bool compactButtons() const { return compact_; }
  bool stateIsError() const { return stateError_; }
  bool checkPending() const;
  std::uint64_t lastSession() const { return lastSession_; }
  std::uint64_t pinnedSession() const { return pinnedSession_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The builder with one source from elsewhere, unbound, and a hint of what to do next.
  void searchOneSource(SearchSource source, std::u16string_view hint);
  void OnCreate();
  SearchService* service() const;
  void startCheck();
  void checkForm();
  void onScopeChosen();
  void onTimeChosen();
  void focusControl(FormControl control);
  std::uint64_t withinSession() const;
  FormContext formContext() const;
  PresetBinding* ensureBinding();
  int ask(const PresetQuestion& question);
  std::optional<SavedSearchName> askForName(const std::u16string& title, const std::u16string& name,
                                            const std::u16string& description);
  void startRequest(SearchRequest request, bool builder);
  SearchDraft draftOfForm() const;
  // Nothing in the editor worth asking about before it is replaced.
  bool editorEmpty() const;
  void returnToSimpleForm(const std::u16string& text);
  // Captions and glyphs of the top row's buttons for the mode and the room the row has.
  void applyButtonCaptions();
  // Places the In, Time and Between parts on one row, or Time and Between on rows of their own.
  void arrangeScopeRows();

  bool created_ = false;
  std::uint64_t lastSession_ = 0;
  std::uint64_t pinnedSession_ = 0;
  bool checkProblem_ = false;
  bool stateError_ = false;

  QLabel* findLabel_ = nullptr;
  QLineEdit* query_ = nullptr;
  QComboBox* mode_ = nullptr;
  QToolButton* matchCase_ = nullptr;
  QPushButton* search_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QLabel* inLabel_ = nullptr;
  QComboBox* scope_ = nullptr;
  QLineEdit* folder_ = nullptr;
  QToolButton* subfolders_ = nullptr;
  QLabel* timeLabel_ = nullptr;
  QComboBox* time_ = nullptr;
  QLineEdit* from_ = nullptr;
  QLabel* toLabel_ = nullptr;
  QLineEdit* to_ = nullptr;
  QLabel* state_ = nullptr;
  QLabel* intro_ = nullptr;
  QTimer* checkTimer_ = nullptr;
  QComboBox* preset_ = nullptr;
  QPushButton* save_ = nullptr;
  QPushButton* presetMenu_ = nullptr;
  QPushButton* reset_ = nullptr;
  std::unique_ptr<PresetBinding> binding_;
  std::vector<std::u16string> presetIds_;  // parallel to the Preset list; empty for "Unsaved search"
  bool fillingPresets_ = false;
  QPushButton* test_ = nullptr;
  QPushButton* builderButton_ = nullptr;
  CSearchBuilderPane* builder_ = nullptr;
  bool builderMode_ = false;
  bool fromElsewhere_ = false;
  bool compact_ = false;
  int captionsShown_ = 0;  // the mode and compactness the captions were last set for; 0 none yet
  QRgb captionsInk_ = 0;   // the colour the glyphs were drawn in
  std::array<QHBoxLayout*, 3> scopeRows_{};
  int scopePlacement_ = -1;  // bit 0: Time on the second row; bit 1: Between on the third
};

}  // namespace qv::app
