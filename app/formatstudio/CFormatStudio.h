#pragma once
// The Custom Format Studio: one top-level window in which the user edits a draft custom format profile
// and sees at once what the viewer's own parser makes of a sample. Files keep using the saved profile
// until the draft is saved. The preview is built on the frame's background executor and handed back by
// a posted event; the window never waits for it.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/formatstudio/FormatStudioCallbacks.h"
#include "formats/preview/FormatPreview.h"
#include "formats/profile/FormatDefinition.h"
#include "formats/samples/FormatSample.h"
#include "formats/samples/SampleTests.h"

class QButtonGroup;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace qv {
class FormatPreviewWorker;
struct RenderContext;
class TaskExecutor;
}  // namespace qv

namespace qv::app {

class CLineSurface;
class CSummaryView;

// "Tab", "Space", "Comma (,)", "Semicolon (;)", "Pipe (|)", or the character between apostrophes.
std::u16string delimiterCaption(char16_t delimiter);

class CFormatStudio : public QWidget {
 public:
  enum class NodeKind : std::uint8_t {
    General = 0,
    Detection = 1,
    Framing = 2,
    CommonPattern = 3,
    CommonFields = 4,
    CommonField = 5,
    RecordTypes = 6,
    RecordType = 7,
    TypeField = 8,
    Semantics = 9,
    Summary = 10,
    Sample = 11,
  };
  struct DefinitionNode {
    std::uint8_t kind = 0;
    std::int32_t typeIndex = -1;
    std::int32_t fieldIndex = -1;
    friend bool operator==(const DefinitionNode&, const DefinitionNode&) = default;
  };
  enum class RowKind : std::uint8_t {
    Text = 0,
    Number = 1,
    Choice = 2,
    Check = 3,
    Pattern = 4,
    Condition = 5,
    ReadOnly = 6,
    SampleGrid = 7,
    SampleButtons = 8
  };
  struct EditorRow {
    std::uint8_t id = 0;
    RowKind kind = RowKind::Text;
    QLabel* label = nullptr;
    QWidget* control = nullptr;
    QLabel* checkText = nullptr;
    QPushButton* testButton = nullptr;
    QWidget* cell = nullptr;  // holds the control and its "Test..." button
    std::u16string hint;
    std::vector<QPushButton*> buttons;
  };
  // A Test All run, shared with the task that computes it: the window that wants the result (null once
  // nobody listens) and the result, both under the mutex.
  struct TestAll {
    std::mutex mutex;
    QObject* window = nullptr;
    std::optional<SampleTestRun> result;
  };

  // The preview worker's ready event and the mailbox through which worker threads reach the window.
  static constexpr int kPreviewReadyEvent = 1000 + 70;
  static constexpr int kTestResultsReadyEvent = 1000 + 71;
  static constexpr std::size_t kMaxSamples = 200;
  // The pause after an edit before a preview is asked for, and before "Updating..." is shown.
  static constexpr int kPreviewDelayMs = 200;
  static constexpr int kUpdatingDelayMs = 300;

  CFormatStudio(const RenderContext& renderContext, TaskExecutor* executor, FormatStudioCallbacks callbacks);
  ~CFormatStudio() override;

  // Shows the studio with a new draft; false when the user kept the unsaved draft.
  bool open(QWidget* owner, FormatDefinition definition, bool installed, FormatSample sample);
  void updateTitle();
  bool confirmDiscard();
  void setStatus(const std::u16string& text, bool isError);
  void showSummary(bool summary);

  // Save, Revert and the More menu's commands.
  void save();
  // Whether the user lets a save drop fields that enabled alert rules test (no rule: yes).
  bool confirmRemovedAlertFields();
  void saveAsCopy();
  void revert();
  // Reads a definition file into the draft (not installed); a file with errors is refused.
  void importDefinition(const std::u16string& path);
  // Writes the normalized draft (and its samples when asked) to the file.
  void exportDefinition(const std::u16string& path, bool withSamples);
  void copyJson();
  void addField();

  // The Sample node's commands: a sample appended (at most 200), the current one removed or another
  // made current, and every sample tested off the window thread.
  void addSample(std::optional<FormatSample> sample, const std::u16string& what);
  void useSample(std::optional<FormatSample> sample, const std::u16string& what);
  void removeSample();
  void selectSample(std::size_t index);
  void testAllSamples();
  // Uses the start of a file (at most 64 KiB and 20 lines) as the current sample.
  void useSampleFile(const std::u16string& path);
  // The Use For menu's commands 210-213.
  void applyAssociation(FormatStudioCallbacks::Association association);
  void toggleFavorite();

  // The window exists (it was opened and not closed since).
  bool windowOpen() const { return windowCreated_; }
  bool dirty() const { return dirty_; }
  const FormatDefinition& draft() const { return draft_; }
  const std::vector<FormatSample>& samples() const { return samples_; }
  std::size_t currentSample() const { return currentSample_; }
  const std::shared_ptr<const FormatPreview>& preview() const { return preview_; }
  // No edit waits for its preview and the last preview asked for is shown.
  bool previewSettled() const;
  const std::optional<SampleTestRun>& testResults() const { return testResults_; }
  QTreeWidget* sampleGrid() const { return sampleGrid_; }
  QPushButton* useForButton() const { return useForButton_; }
  bool installed() const { return installed_; }
  const std::u16string& statusText() const { return statusText_; }
  bool statusIsError() const { return statusRole_ == 1; }
  const DefinitionNode& selection() const { return selection_; }
  const std::vector<EditorRow>& rows() const { return rows_; }
  QTreeWidget* definitionTree() const { return definitionTree_; }
  QTreeWidget* pipelineList() const { return pipelineList_; }
  QTreeWidget* fieldsList() const { return fieldsList_; }
  QTreeWidget* diagnosticsList() const { return diagnosticsList_; }
  CLineSurface* sourceView() const { return sourceView_; }
  CSummaryView* summaryView() const { return summaryView_; }
  const std::vector<std::uint32_t>& sourceOffsets() const { return sourceOffsets_; }
  int definitionWidth() const { return definitionWidth_; }
  int sourceWidth() const { return sourceWidth_; }
  // The two splitter strips in the window's coordinates: right of the DEFINITION column, right of SOURCE.
  QRect splitterRect(int which) const;
  QPushButton* saveButton() const { return saveButton_; }
  QLabel* statusLine() const { return statusLine_; }

  // Colours the panes anew after the main window switched its theme.
  void applyTheme();
  // A click in SOURCE at a display offset selects the field that captured the text there.
  void selectFieldAt(std::uint64_t offset);
  // Marks the captured text of the Fields list's row in SOURCE; a row without one clears the mark.
  void highlightField(int row);
  void highlightSummaryItem(const SummaryItem& item);

  // Selects a node of the tree (which rebuilds the editor page) and focuses the row `focusRow` of it.
  void selectNode(DefinitionNode node, int focusRow = -1);
  // Stores the sample in place of the current one; the draft is not changed.
  void replaceCurrentSample(FormatSample sample);

  // The copy of a draft handed to the preview, to Save and to Export: empty match and extract sections
  // dropped and the diagnostics' locations assigned afresh.
  static FormatDefinition normalizedDefinition(FormatDefinition definition);

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The status text, cut with an ellipsis to the status line's width.
  void showStatusText();
  struct Mailbox {
    std::mutex mutex;
    QObject* target = nullptr;
  };

  void OnCreate();
  void onDestroy();
  void createControls();
  void onCommand(int id);
  void moreMenu();
  void useForMenu();
  void onTestResultsReady();
  void showTestResults();
  void runWorkbench(std::size_t rowIndex);
  void onTimer(int timer);
  void onPreviewReady();

  // The tree and the editor page.
  void rebuildTree(std::optional<DefinitionNode> wanted);
  void relabelTree();
  std::u16string nodeLabel(const DefinitionNode& node) const;
  void buildEditor();
  void addRow(std::uint8_t id, RowKind kind, std::u16string label, std::u16string value,
              std::u16string hint = {}, std::vector<std::u16string> choices = {});
  void applyRow(const EditorRow& row);
  void fieldCheckText(const EditorRow& row);
  // "aa7c9141 · 9 fields", with " (changed since saved)" when the saved version's digest differs.
  std::u16string fieldSchemaText() const;
  FieldDefinition* selectedField();
  RecordTypeDefinition* selectedType();
  void markDraftChanged(bool relabel);
  void addRecordType(bool clone);
  void removeSelected();

  // The preview panes.
  void showPreview();
  void colourListRows();
  void highlightSource(std::uint32_t from, std::uint32_t to);
  // Applies the two splitter widths, clamped to what the window's width leaves.
  void layoutColumns();
  // One toolbar row where the window is wide enough, else the sample buttons on a second row, so that
  // no button is cut.
  void arrangeToolbar();
  void goToLocation(const std::u16string& location);
  void pasteSample();
  void loadSample();

  const RenderContext& renderContext_;
  TaskExecutor* executor_;
  FormatStudioCallbacks callbacks_;
  std::shared_ptr<Mailbox> mailbox_;
  std::unique_ptr<FormatPreviewWorker> previewWorker_;
  FormatDefinition draft_;
  FormatDefinition saved_;
  bool installed_ = false;
  bool dirty_ = false;
  bool windowCreated_ = false;
  bool controlsCreated_ = false;
  std::vector<FormatSample> samples_;
  std::size_t currentSample_ = 0;
  std::optional<SampleTestRun> testResults_;
  std::shared_ptr<TestAll> testAll_;
  std::shared_ptr<const FormatPreview> preview_;
  std::uint64_t previewRequest_ = 0;
  bool updatingShown_ = false;
  std::vector<std::uint32_t> sourceOffsets_;
  int definitionWidth_ = 480;
  int sourceWidth_ = 0;  // 0: half of the right area at the next layout
  int dragging_ = 0;     // 1 the DEFINITION column's splitter, 2 the SOURCE pane's
  std::vector<EditorRow> rows_;
  DefinitionNode selection_;
  bool rebuilding_ = false;
  bool showSummary_ = true;
  std::u16string statusText_;
  std::uint8_t statusRole_ = 0;

  QPushButton* saveButton_ = nullptr;
  QPushButton* revertButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  QPushButton* useForButton_ = nullptr;
  QPushButton* useLineButton_ = nullptr;
  QPushButton* useRecordButton_ = nullptr;
  QPushButton* useSelectionButton_ = nullptr;
  QPushButton* pasteButton_ = nullptr;
  QPushButton* loadSampleButton_ = nullptr;
  QPushButton* moreButton_ = nullptr;
  QLabel* statusLine_ = nullptr;
  QHBoxLayout* toolbarRows_[2] = {};
  bool toolbarWrapped_ = false;
  QTreeWidget* definitionTree_ = nullptr;
  QPushButton* addFieldButton_ = nullptr;
  QPushButton* addTypeButton_ = nullptr;
  QPushButton* cloneTypeButton_ = nullptr;
  QPushButton* removeButton_ = nullptr;
  QWidget* editorPage_ = nullptr;
  QGridLayout* editorLayout_ = nullptr;
  QLabel* editorHint_ = nullptr;
  QTreeWidget* pipelineList_ = nullptr;
  QTreeWidget* fieldsList_ = nullptr;
  QTreeWidget* diagnosticsList_ = nullptr;
  QTreeWidget* sampleGrid_ = nullptr;
  QRadioButton* summaryRadio_ = nullptr;
  QRadioButton* fieldsRadio_ = nullptr;
  CLineSurface* sourceView_ = nullptr;
  QWidget* definitionColumn_ = nullptr;
  QWidget* sourcePane_ = nullptr;
  QWidget* definitionSplitter_ = nullptr;
  QWidget* sourceSplitter_ = nullptr;
  CSummaryView* summaryView_ = nullptr;
  QTimer* timer1_ = nullptr;
  QTimer* timer2_ = nullptr;
};

}  // namespace qv::app
