#pragma once
// The builder of the advanced search: a scrolling pane that edits one search draft as rows of native
// controls - where to search, the condition tree, or the steps of a sequence with their delays and a
// correlation key. A change of the draft's shape rebuilds every row (once per burst of input); a change
// of a value only writes it into the draft. The host hands it a draft, reads it back, and reaches it
// through the callbacks of SearchBuilderHost.

#include <QScrollArea>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/searchbuilder/BuilderRow.h"
#include "app/searchbuilder/SearchBuilderHost.h"
#include "search/definition/DefinitionProblem.h"
#include "search/definition/SearchDefinition.h"
#include "search/drafts/SearchDraft.h"

class QTimer;

namespace qv {
class CustomFormatStore;
}
class QVBoxLayout;

namespace qv::app {

// One entry of a popup menu the pane opens.
struct BuilderMenuEntry {
  std::u16string text;
  bool enabled = true;
  bool checked = false;
  bool separator = false;
};

class CSearchBuilderPane : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int kEstimateDelayMs = 600;

  // What a running estimate shares with its worker; the worker keeps its own reference.
  struct EstimateRun {
    std::atomic<bool> cancel{false};
    std::mutex mutex;
    CSearchBuilderPane* window = nullptr;  // cleared on cancellation
    bool done = false;
    std::vector<std::u16string> texts;
  };

  // Opens a popup under `under` and answers the chosen entry, -1 for none.
  using MenuChooser = std::function<int(QWidget* under, const std::vector<BuilderMenuEntry>& entries)>;
  // A file dialog: title, filter, starting path; nothing when cancelled.
  using FileChooser = std::function<std::optional<std::u16string>(
      const std::u16string& title, const std::u16string& filter, const std::u16string& initial)>;
  // A one-line prompt: title, text, longest answer; nothing when cancelled.
  using Prompt = std::function<std::optional<std::u16string>(const std::u16string& title,
                                                             const std::u16string& text, int maxLength)>;

  CSearchBuilderPane(SearchBuilderHost host, QWidget* parent);
  ~CSearchBuilderPane() override;

  // Takes the draft, scrolls to the top and rebuilds at once.
  void setDraft(SearchDraft draft);
  const SearchDraft& draft() const { return draft_; }

  // The draft as a search definition, or the first problem. On a problem the message goes to the host's
  // showMessage and the focus to the place to fix; on success `searchRequested` is emitted.
  std::variant<SearchDefinition, DefinitionProblem> runSearch();

  void focusFirstCondition();
  void focusProblem(const DefinitionProblem& problem);
  void applyTheme();
  void ensureVisible(QWidget* control);

  void setMenuChooser(MenuChooser chooser) { chooseFromMenu_ = std::move(chooser); }
  void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
  void setPrompt(Prompt prompt) { prompt_ = std::move(prompt); }

  // What the rows show, for the host's keyboard handling and for checks.
  const std::vector<Row>& rows() const { return rows_; }
  // The first row of the kind (and index and path when given); null when none.
  const Row* findRow(RowKind kind, int index = -1, const DraftPath* path = nullptr) const;
  std::size_t rebuildCount() const { return rebuilds_; }
  const std::vector<std::u16string>& estimateTexts() const { return estimateTexts_; }
  std::size_t estimatesStarted() const { return estimatesStarted_; }

 Q_SIGNALS:
  void searchRequested(const qv::SearchDefinition& definition);

 private:
  enum class Notice : std::uint8_t { selection, typed, text, clicked };

  // Rows.
  void rebuild();
  void requestRebuild(std::optional<FocusRequest> focus);
  void notifyChanged();
  void applyFocus(const FocusRequest& focus);
  void addTreeRows(const DraftCondition& group, const DraftPath& prefix, int depthBase);
  void createControls(std::size_t position);
  void createSourceControls(Row& row, std::size_t position);
  void createConditionControls(Row& row, std::size_t position);
  void createKeyStepControls(Row& row, std::size_t position);
  QWidget* makeLabel(Row& row, int slot, const std::u16string& text);
  QWidget* makeCombo(Row& row, std::size_t position, int slot, const std::vector<std::u16string>& items,
                     int selected, bool editable = false);
  QWidget* makeEdit(Row& row, std::size_t position, int slot, const std::u16string& text,
                    const std::u16string& cue);
  QWidget* makeButton(Row& row, std::size_t position, int slot, char16_t glyph, const std::u16string& caption,
                      const std::u16string& tooltip, bool toggle = false, bool pressed = false);
  void showMessage(const std::u16string& text);
  int chooseMenu(QWidget* under, const std::vector<BuilderMenuEntry>& entries);

  // Commands.
  void onCommand(std::size_t position, int slot, Notice notice);
  void firstComboChanged(Row& row, int selected);
  void secondComboChanged(Row& row, int selected);
  void editChanged(Row& row, int slot, const std::u16string& text);
  void toggleClicked(Row& row);
  void firstButtonClicked(Row& row);
  void secondButtonClicked(Row& row);
  void removeClicked(Row& row);
  void addConditionFromMenu(Row& row);
  void addGroupTo(Row& row);
  void showNormalizationMenu(Row& row);
  void testPattern(Row& row);
  DraftPath groupPathOf(const Row& row) const;
  FieldExtraction* extractorOf(const Row& row);
  CorrelationPart* keyPartOf(const Row& row);

  // Sources.
  void showAddSourceMenu(QWidget* under);
  void setSourceKind(Row& row, SourceKind kind);
  void chooseSourcePath(Row& row);
  void fillSourceChoices(Row& row);
  void sourceChoiceChanged(Row& row, Notice notice);
  void sourcePathEdited(Row& row, const std::u16string& text);
  void showFormatMenu(Row& row);
  void makeFormatButton(Row& row, std::size_t position, const std::u16string& tooltip);
  const CustomFormatStore* customFormats() const;
  std::vector<std::u16string> stepSourceChoices(const DraftStep& step, int& selected) const;

  // Estimate.
  void scheduleEstimate();
  void onEstimateTimer();
  void cancelEstimate();
  void onEstimateDone();
  static void runEstimate(const std::shared_ptr<EstimateRun>& run,
                          std::vector<std::pair<std::size_t, SearchSource>> sources, std::size_t count);

  SearchBuilderHost host_;
  SearchDraft draft_;
  QWidget* content_ = nullptr;
  QVBoxLayout* rowsLayout_ = nullptr;
  std::vector<Row> rows_;
  bool building_ = false;
  bool rebuildPosted_ = false;
  std::optional<FocusRequest> pendingFocus_;
  std::size_t rebuilds_ = 0;

  QTimer* estimateTimer_ = nullptr;
  std::shared_ptr<EstimateRun> estimate_;
  std::u16string estimateKey_;
  std::vector<std::u16string> estimateTexts_;
  std::size_t estimatesStarted_ = 0;

  MenuChooser chooseFromMenu_;
  FileChooser chooseFile_;
  Prompt prompt_;
};

}  // namespace qv::app
