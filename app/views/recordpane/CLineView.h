/*
 * Shows the line or record at the host's caret in one pane that holds a source surface, a text
 * surface, a summary and a field list under a header of texts and buttons. Data is pulled: a
 * reload asks the host callbacks for the target, reads the line or record only where the layout
 * and view need it, then lays out, rebuilds the content and updates header and marks. Menus are
 * plain item lists; the id picked from one comes back to a single command function that copies,
 * marks, exports or switches view. Layout, view and splitter ratio are written to the shared
 * settings. Child widgets exist only after creation, so code that touches them depends on that
 * step.
 */
#pragma once
// The Record pane: the whole record at the caret of the active file view, as its exact source, as text,
// as a list or tree of fields, as pretty JSON or as a summary. A tool view of the bottom panel ("line");
// it follows the caret through its host's callbacks and does no work while hidden.

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/views/linesurface/CLineSurface.h"
#include "app/views/recordpane/LineViewHost.h"
#include "app/views/recordpane/PaneMenu.h"
#include "app/views/recordpane/RecordPaneHeader.h"
#include "app/views/recordpane/RecordViews.h"
#include "app/views/render/PreparedTexts.h"
#include "core/settings/Settings.h"
#include "ui/toolview/IToolView.h"

class QLineEdit;

namespace qv {
struct RenderContext;
}

namespace qv::app {

class CLineSurface;
class CSummaryView;
class FieldListModel;
class FieldListView;

// Command ids of the pane's menus.
enum PaneCommand : int {
  // A view command is this base plus the number of its RecordViewKind. runCommand accepts 100 to
  // 107 for views, so a kind numbered 8 or more would not be recognised.
  kCmdViewBase = 100,
  // The three layout ids have to follow the order of PaneLayout, because runCommand casts the
  // distance from this id: 152 becomes layout 2.
  kCmdLayoutSource = 150,
  kCmdLayoutRecord = 151,
  kCmdLayoutSplit = 152,
  kCmdCopyValue = 200,
  kCmdCopyName = 201,
  kCmdCopyTag = 202,
  kCmdCopyMeaning = 203,
  kCmdCopyNameValue = 204,
  // Takes six ids in a row, 205 to 210, one for each FieldAction from 0 to 5. The next command
  // therefore starts at 211; an id put inside this range would be read as an action.
  kCmdFieldActionBase = 205,
  kCmdShowInSource = 211,
  kCmdCopySelectedFields = 212,
  kCmdCopyFieldsTsv = 213,
  kCmdCopyFieldsJson = 214,
  kCmdCopySource = 215,
  kCmdCopyDisplayed = 216,
  kCmdCopyPretty = 217,
  kCmdCopySummary = 218,
  kCmdCopyLabelValue = 219,
  kCmdExportFields = 220,
  kCmdCopyMessageSelection = 221,
  kCmdCopyMessage = 222,
  kCmdToggleFullMessage = 223,
};

class CLineView : public IToolView, public QWidget {
 public:
  // What the pane asks of its host. The header and menu code tests a callback before calling it,
  // so one left empty makes its command do nothing.
  struct Callbacks {
    // Asked again at each reload instead of being cached. reloadPane goes on only if the target is
    // present and belongs to the document already shown.
    std::function<RecordPaneTarget()> currentTarget;
    std::function<void(std::uint64_t)> setCaret;
    std::function<void(ByteRange)> selectRange;
    std::function<void()> showInViewer;
    std::function<void()> activated;
    std::function<void(const std::u16string& text, const std::u16string& what)> copyText;
    // For a field of the list, `field` is its key; for a summary item it is the item's field name,
    // which is empty if the item has none.
    std::function<void(FieldAction, const std::u16string& field, const std::u16string& value)> fieldAction;
    // Whether the host carries the action out; an action it cannot is grayed. Empty: all can.
    std::function<bool(FieldAction)> fieldActionAvailable;
    // Called after the pane has written to the shared settings. A splitter drag changes the ratio
    // on each move but calls this once, at the release.
    std::function<void()> settingsChanged;
    // Takes the two ends as document positions: the text span of the caret line or the span of the
    // record.
    std::function<void(std::uint64_t, std::uint64_t)> selectBetween;
    std::function<void(std::uint64_t)> extendSelection;
    std::function<void(std::uint64_t)> selectWordAt;
    std::function<void()> copyInViewer;
    std::function<void(bool record)> exportScope;
    std::function<CurrentPosition()> currentPosition;
    std::function<std::shared_ptr<const CurrentRecord>()> currentRecord;
    std::function<void(QPoint)> showFormatMenu;
  };

  // The largest 64-bit value, used as a marker and not as a position. reloadPane puts it into
  // lastCaret_, so the caret remembered before the reload no longer counts.
  static constexpr std::uint64_t kNoCaret = ~0ULL;

  // Both arguments are held as references, so the render context and the settings have to outlive
  // the pane.
  CLineView(RenderContext& renderContext, Settings& settings);
  ~CLineView() override;

  // IToolView.
  std::u16string_view toolKey() const override { return u"line"; }
  std::u16string title() const override { return u"Record"; }
  std::u16string description() const override;
  std::u16string badge() const override { return {}; }
  QWidget* createWindow(QWidget* parent) override;
  // Null until the pane has been created. The cast is needed because the interface hands out a
  // mutable widget from a const method.
  QWidget* window() const override { return created_ ? const_cast<CLineView*>(this) : nullptr; }
  std::vector<HeaderAction> headerActions() const override;
  void runHeaderAction(std::int32_t id) override;
  void applyTheme() override;
  void focus() override;
  void setActive(bool active) override;
  bool copy() override;
  bool selectAll() override;

  // Operations the host calls.
  void setCallbacks(Callbacks callbacks) { callbacks_ = std::move(callbacks); }
  // Replaces two of the callbacks and leaves the others alone. setCallbacks overwrites the whole
  // set, so it has to come first or these two are lost.
  void setFieldActions(std::function<void(FieldAction, const std::u16string&, const std::u16string&)> run,
                       std::function<bool(FieldAction)> available) {
    callbacks_.fieldAction = std::move(run);
    callbacks_.fieldActionAvailable = std::move(available);
  }
  // Null is allowed: the export item is then grayed and exportFields returns at once.
  void setExportService(IExportService* service) { exportService_ = service; }
  void refresh();
  void showEventRecord(const EventRecordDetails& details);
  void setFormatButton(const std::u16string& label, const std::u16string& tooltip, bool enabled);
  void resetToAuto();
  void clear(const std::u16string& message);

  // Menus (each gives its items; the pane shows them through the menu runner and runs the choice).
  PaneMenu copyMenuItems() const;
  PaneMenu fieldMenuItems(int row) const;
  PaneMenu messageMenuItems(const SummaryItem* item) const;
  // Grays the find and alert items whose action the host cannot carry out.
  void grayUnavailableFieldActions(PaneMenu& menu) const;
  PaneMenu surfaceMenuItems(bool fromTextSurface) const;
  PaneMenu layoutMenuItems() const;
  PaneMenu viewMenuItems() const;
  void copyMenu(QPoint screen);
  void fieldMenu(int row, QPoint screen);
  void messageMenu(const SummaryItem* item, QPoint screen);
  void surfaceMenu(QPoint screen, bool fromTextSurface);
  void layoutMenu();
  void viewMenu();
  // Runs a command of the id space shared by the menus; `row` is the Fields list row, `item` the
  // summary item the menu was opened on.
  void runCommand(int id, int row = -1, const SummaryItem* item = nullptr, bool fromSummary = false);
  void setView(RecordViewKind kind);
  void setPaneLayout(PaneLayout layout);
  void copySelection();
  void selectAllInPane();
  std::u16string fieldsAsText(bool selectedOnly) const;
  std::u16string fieldsAsJson() const;
  void exportFields();

  // The Fields list.
  void rebuildColumns();
  void fitOpenColumns();
  void applyFilter();
  void setFilterText(const std::u16string& text);
  void selectFieldAt(std::uint64_t position);
  void markField(int row);

  // Display offsets of byte positions and back.
  std::optional<std::uint32_t> displayOffsetOf(std::uint64_t position) const;
  std::optional<std::uint64_t> bytePositionOf(std::uint32_t offset) const;

  // State read by the host and by tests.
  std::function<int(const PaneMenu&, QPoint)> menuRunner;
  bool isActive() const { return active_; }
  RecordViewKind chosenView() const { return chosenView_; }
  RecordViewKind effectiveView() const { return effectiveView_; }
  PaneLayout paneLayout() const { return layout_; }
  const RecordViewLayout& recordLayout() const { return recordLayout_; }
  const std::u16string& headerTitle() const { return headerTitle_; }
  const std::u16string& noteText() const { return noteText_; }
  const std::u16string& statusText() const { return statusText_; }
  const std::u16string& problemText() const { return problemText_; }
  const PaneGeometry& geometryOfPane() const { return geometry_; }
  const std::vector<std::uint64_t>& fieldRows() const { return fieldRows_; }
  const std::u16string& prettyText() const { return prettyText_; }
  bool eventMode() const { return eventMode_; }
  // This accessor and the four after it dereference pointers that start as null, so they may be
  // called only once the child widgets have been made.
  CLineSurface& sourceSurface() const { return *sourceSurface_; }
  CLineSurface& textSurface() const { return *textSurface_; }
  CSummaryView& summaryView() const { return *summaryView_; }
  FieldListView& fieldList() const { return *fieldList_; }
  QLineEdit& filterEdit() const { return *filterEdit_; }
  std::vector<int> selectedFieldRows() const;
  std::u16string formatButtonText() const;
  std::u16string layoutButtonText() const;
  std::u16string viewButtonText() const;
  std::uint8_t headerFocus() const { return headerFocus_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  bool event(QEvent* event) override;

 private:
  void OnCreate();
  void layoutPane();
  // Repaints the header alone, and only when a text changed.
  void setHeaderTexts(std::u16string title, std::u16string note, std::u16string status);
  void applyFormat(FormatKind kind, const RecordViewLayout& layout, std::u16string_view formatKey);
  void setRecord(std::shared_ptr<const CurrentRecord> record);
  void chooseAutomaticView();
  void rebuildContent();
  void updateHeaderTexts();
  void updateMarks(const TabView* view);
  void reloadPane();
  void forgetShown();
  bool lineNeeded() const;
  bool recordNeeded() const;
  bool fieldsShown() const;
  bool recordReadWhole() const;
  bool sourceAvailable() const;
  // Decides what the source commands work on: the record for a multi-line layout, otherwise the
  // caret's line.
  bool workingOnRecord() const { return recordLayout_.multiLine; }
  std::u16string sourceText() const;
  std::u16string formatKeyOfShown() const;
  std::u16string currentRecordText() const;
  void readLine(const RecordPaneTarget& target);
  void copy(const std::u16string& text, const std::u16string& what) const;
  // Returns the chosen id, or 0 when nothing was chosen or no menuRunner is set. Since 0 means no
  // command, no menu item may use it as its id.
  int runMenu(const PaneMenu& menu, QPoint screen);
  const RecordField* fieldOfRow(int row) const;
  void headerFocusTo(bool last);
  void returnFocusToContent();
  std::vector<int> headerButtons() const;
  void openHeaderButton(int button);
  QPoint belowLeft(const QRect& button) const;
  void bindSurface(CLineSurface& surface, bool fromTextSurface);
  // A surface's offset as a document position; none from the text surface unless it shows Text.
  std::optional<std::uint64_t> surfacePosition(std::uint64_t offset, bool fromTextSurface) const;
  void showOnSurface(CLineSurface& surface, std::u16string text, std::u16string placeholder,
                     std::vector<SurfaceSpan> runs, bool selectable);
  void showSummary(const std::u16string& placeholder);
  void markSummaryItem(const SummaryItem& item);

  RenderContext& renderContext_;
  Settings& settings_;
  Callbacks callbacks_;
  IExportService* exportService_ = nullptr;
  // layoutPane, copy and selectAll return early while this is false, because the child pointers
  // below are still null.
  bool created_ = false;

  CLineSurface* sourceSurface_ = nullptr;
  CLineSurface* textSurface_ = nullptr;
  CSummaryView* summaryView_ = nullptr;
  FieldListView* fieldList_ = nullptr;
  FieldListModel* fieldModel_ = nullptr;
  QLineEdit* filterEdit_ = nullptr;

  bool active_ = false;
  FormatKind formatKind_ = kFormatText;
  RecordViewLayout recordLayout_;
  // The user's choice, which may be Auto. effectiveView_ is the view it resolves to, and is what
  // placement, painting and menus look at; setView changes both together.
  RecordViewKind chosenView_ = RecordViewKind::Auto;
  RecordViewKind effectiveView_ = RecordViewKind::Text;
  std::shared_ptr<const FormatContext> formatContext_;
  WholeLine caretLine_;
  // caretLine_ counts as read only while this is true. reloadPane reads the line when it is needed
  // and this is false.
  bool lineLoaded_ = false;
  // Shared and const, so a pending export can hold the same record after the pane has moved on to
  // another.
  std::shared_ptr<const CurrentRecord> record_;
  bool eventMode_ = false;
  std::shared_ptr<const RecordSummary> eventSummary_;
  // Tells that the text and span in record_ may be used; recordParsed_ does the same for its
  // parsed fields. A record can be read without being parsed, so the two are tested separately.
  bool recordOk_ = false;
  bool recordParsed_ = false;
  std::u16string prettyText_;
  bool prettyOk_ = false;
  RecordSummary summary_;
  bool summaryOk_ = false;
  std::u16string problemText_;
  // Identifies what is on screen. A reload ignores a target of another document, and the header
  // takes a caret position only from the view whose id is shownView_.
  std::uint32_t shownDocument_ = 0;
  std::uint32_t shownView_ = 0;
  std::uint64_t shownGeneration_ = 0;
  std::uint64_t shownRecordId_ = 0;  // event mode: the event's record id
  std::uint64_t shownDataEnd_ = 0;
  std::uint64_t lastCaret_ = kNoCaret;
  std::uint32_t tabWidth_ = 4;
  std::vector<std::uint32_t> displayMap_;
  // Picks the span that Select All takes through the host: the caret line when true, the record
  // when false.
  bool lineMode_ = true;
  // One entry for each row of the list, in list order. List row n stands for entry n, and the
  // entry, not the row number, goes to the export functions with the parsed record.
  std::vector<std::uint64_t> fieldRows_;
  std::u16string filterText_;
  bool suppressFieldSync_ = false;
  std::u16string headerTitle_ = u"Record";
  std::u16string noteText_;
  std::u16string statusText_;
  std::u16string formatDisplayName_;
  std::u16string formatLabel_;
  std::u16string formatTooltip_;
  bool formatEnabled_ = false;
  // Can name a button that is no longer shown; keyPressEvent then carries on from the first one
  // that is.
  std::uint8_t headerFocus_ = 0;  // 0 Format, 1 Layout, 2 View
  // The content widget that had the focus before the header took it. The QPointer turns null if
  // that widget is destroyed.
  QPointer<QWidget> focusReturn_;
  // The result of the last layoutPane. Painting, hit tests and menu positions all read it, so a
  // changed label or layout needs a new layoutPane before they agree. An empty rectangle stands
  // for a part that is not shown.
  PaneGeometry geometry_;
  PreparedTexts headerTexts_;  // the header's texts as painted
  PaneLayout layout_ = PaneLayout::Record;
  // True from a press on the splitter to the release of the left button; the pane holds the mouse
  // grab for that time.
  bool splitterDragging_ = false;
};

}  // namespace qv::app
