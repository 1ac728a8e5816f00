/*
 * Runs the studio window from first opening to closing, and carries each draft edit to a fresh
 * preview. An edit restarts a short timer; when it fires, a normalized copy of the draft and the
 * current sample go to the preview worker, whose ready callback posts an event that brings the
 * result back on the window thread. Buttons meet in one switch of command numbers. Closing only
 * ends the session: the object and its widgets stay, and the next open() makes a new worker for
 * them. Tasks reach the window through small mutex-guarded blocks whose window pointer is cleared
 * when it stops listening.
 */
#include "app/formatstudio/CFormatStudio.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "app/formatstudio/FormatPreviewWorker.h"
#include "app/views/linesurface/CLineSurface.h"
#include "app/views/summary/CSummaryView.h"
#include "core/base/Format.h"
#include "core/forensic/ForensicSession.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/MessageDlg.h"
#include "ui/theme/ControlTheme.h"
#include "ui/theme/PrepareDialog.h"
#include "ui/theme/TextRole.h"
#include "ui/theme/Theme.h"

namespace qv::app {

namespace {

// Used twice: as the label's minimum width and in arrangeToolbar()'s sum of the width one row
// needs.
constexpr int kStatusLineMinimumWidth = 120;

// Arguments that tell onTimer() which of the two QTimer objects fired; they are not Qt timer ids.
constexpr int kTimerPreview = 1;
constexpr int kTimerUpdating = 2;
constexpr std::u16string_view kStudioTitle = u"Custom Format Studio";

// Changes in a Forensic Mode session last for the session only; the title says so.
std::u16string_view sessionOnlySuffix() {
  return forensicSession().active ? u" (Session Only)" : u"";
}
// Pixels at 96 DPI: the window's margin, the strip a splitter takes and the gap after the left column.
constexpr int kStudioMargin = 8;
// These widths are both built into the layouts by createControls() and subtracted in
// layoutColumns(), so the two places must agree. The margin also stands there as the root layout's
// literal 8.
constexpr int kSplitterWidth = 6;
constexpr int kColumnGap = 6;
constexpr int kMinDefinitionWidth = 320;
constexpr int kMinRightArea = 520;
constexpr int kMinSourceWidth = 160;
constexpr int kMinRecordWidth = 220;

// The text is read as UTF-8, which the arrows in some captions need; an ampersand marks the access
// key.
QPushButton* makeButton(QWidget* parent, const char* text) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setAutoDefault(false);
  return button;
}

// Widths pair with columns by position; a column beyond the end of `widths` keeps Qt's default
// width.
QTreeWidget* makeList(QWidget* parent, const QStringList& columns, const std::vector<int>& widths) {
  auto* list = new QTreeWidget(parent);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setColumnCount(static_cast<int>(columns.size()));
  list->setHeaderLabels(columns);
  list->header()->setSortIndicatorShown(false);
  for (std::size_t i = 0; i < widths.size(); ++i) list->setColumnWidth(static_cast<int>(i), widths[i]);
  return list;
}

// A transparent strip: the window paints its divider line and takes its mouse presses.
QWidget* makeSplitterStrip(QWidget* parent) {
  auto* strip = new QWidget(parent);
  // A plain QWidget ignores mouse presses, so Qt passes them up through the parents to the studio
  // with the position mapped into its coordinates.
  strip->setFixedWidth(kSplitterWidth);
  strip->setCursor(Qt::SplitHCursor);
  return strip;
}

QLabel* caption(QWidget* parent, const char* text) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  ui::setTextRole(label, ui::TextRole::Muted);
  return label;
}

// Keeps samples_ from being empty after construction and after open(), so that index 0 is valid
// there.
FormatSample placeholderSample() {
  return FormatSample{};
}

}  // namespace

// Makes no child widgets; the first open() does. The render context is held by reference and the
// executor by plain pointer, so both must outlive the studio.
CFormatStudio::CFormatStudio(const RenderContext& renderContext, TaskExecutor* executor,
                             FormatStudioCallbacks callbacks)
    : QWidget(nullptr, Qt::Window),
      renderContext_(renderContext),
      executor_(executor),
      callbacks_(std::move(callbacks)),
      mailbox_(std::make_shared<Mailbox>()) {
  mailbox_->target = this;
  samples_.push_back(placeholderSample());
  setObjectName(QStringLiteral("Varnek.FormatStudio"));
  setMinimumSize(900, 560);
}

CFormatStudio::~CFormatStudio() {
  {
    // The ready callback posts while it holds this mutex, so once the pointer is cleared here no
    // later post can name the dying window. Qt itself drops events still queued for a destroyed
    // object.
    const std::lock_guard lock(mailbox_->mutex);
    mailbox_->target = nullptr;
  }
  if (testAll_) {
    const std::lock_guard lock(testAll_->mutex);
    testAll_->window = nullptr;
  }
  if (previewWorker_) previewWorker_->detach();
  previewWorker_.reset();
}

void CFormatStudio::OnCreate() {
  // A new worker for every window: a build of an earlier window is dropped with its worker.
  previewWorker_ = std::make_unique<FormatPreviewWorker>(executor_, [mailbox = mailbox_] {
    // The callback owns a share of the mailbox instead of capturing the window, so it may run
    // after the window is gone. Holding the lock across the post keeps the target alive between
    // the test and its use.
    const std::lock_guard lock(mailbox->mutex);
    if (mailbox->target != nullptr)
      QCoreApplication::postEvent(mailbox->target, new QEvent(static_cast<QEvent::Type>(kPreviewReadyEvent)));
  });
  // With no preview held, previewSettled() stays false until the new worker's first result is
  // taken, whatever number its request gets.
  preview_.reset();
  previewRequest_ = 0;
  updatingShown_ = false;
  // Widgets are made once per object; a reopened studio uses them again.
  if (!controlsCreated_) createControls();
  // Laid out when the window gets its size.
  definitionWidth_ = 480;
  windowCreated_ = true;
}

void CFormatStudio::createControls() {
  // Must be set before the applyTheme() call at the end, which returns at once without it.
  controlsCreated_ = true;
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(8, 8, 8, 8);
  root->setSpacing(6);

  // Both rows start empty; arrangeToolbar() places the buttons, now and whenever the width calls
  // for another arrangement.
  auto* toolbar = new QHBoxLayout;
  toolbarRows_[0] = toolbar;
  toolbarRows_[1] = new QHBoxLayout;
  saveButton_ = makeButton(this, "&Save");
  revertButton_ = makeButton(this, "&Revert");
  closeButton_ = makeButton(this, "Close");
  useForButton_ = makeButton(this, "&Use For \u25BE");
  useLineButton_ = makeButton(this, "Use Current &Line");
  useRecordButton_ = makeButton(this, "Use Current Re&cord");
  useSelectionButton_ = makeButton(this, "Use Se&lection");
  pasteButton_ = makeButton(this, "&Paste Sample");
  loadSampleButton_ = makeButton(this, "Load Sa&mple...");
  moreButton_ = makeButton(this, "M&ore \u25BE");
  // The numbers are the cases of onCommand(). A button added here also needs a place in
  // arrangeToolbar()'s list, or no layout will hold it.
  const std::pair<QPushButton*, int> commands[] = {
      {saveButton_, 100},       {revertButton_, 101},    {closeButton_, 102},        {useForButton_, 110},
      {useLineButton_, 103},    {useRecordButton_, 104}, {useSelectionButton_, 105}, {pasteButton_, 106},
      {loadSampleButton_, 107}, {moreButton_, 108}};
  for (const auto& [button, id] : commands) {
    // The number is copied into the lambda because the table is gone by the time of a click.
    connect(button, &QPushButton::clicked, this, [this, id = id] { onCommand(id); });
  }
  statusLine_ = new QLabel(this);
  // Names and patterns shown in a status may contain angle brackets, which must not be read as
  // markup.
  statusLine_->setTextFormat(Qt::PlainText);
  // The status line takes what the buttons leave and cuts its text with an ellipsis: it never
  // squeezes a button.
  statusLine_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  // On a screen narrower than the toolbar the line still shows the start of its text.
  statusLine_->setMinimumWidth(kStatusLineMinimumWidth);
  statusLine_->installEventFilter(this);
  root->addLayout(toolbar);
  root->addLayout(toolbarRows_[1]);
  arrangeToolbar();

  auto* columns = new QHBoxLayout;
  columns->setSpacing(0);
  root->addLayout(columns, 1);

  auto* left = new QWidget(this);
  definitionColumn_ = left;
  columns->addWidget(left);
  definitionSplitter_ = makeSplitterStrip(this);
  columns->addWidget(definitionSplitter_);
  columns->addSpacing(kColumnGap);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(caption(left, "DEFINITION"));
  definitionTree_ = new QTreeWidget(left);
  definitionTree_->setHeaderHidden(true);
  definitionTree_->setSelectionMode(QAbstractItemView::SingleSelection);
  leftLayout->addWidget(definitionTree_, 2);
  auto* treeButtons = new QHBoxLayout;
  addFieldButton_ = makeButton(left, "Add &Field");
  addTypeButton_ = makeButton(left, "Add Record &Type");
  cloneTypeButton_ = makeButton(left, "Clo&ne Type");
  removeButton_ = makeButton(left, "Remo&ve");
  const std::pair<QPushButton*, int> treeCommands[] = {
      {addFieldButton_, 121}, {addTypeButton_, 122}, {cloneTypeButton_, 123}, {removeButton_, 124}};
  for (const auto& [button, id] : treeCommands) {
    treeButtons->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, id = id] { onCommand(id); });
  }
  leftLayout->addLayout(treeButtons);
  editorPage_ = new QWidget(left);
  editorLayout_ = new QGridLayout(editorPage_);
  editorLayout_->setContentsMargins(0, 0, 0, 0);
  editorLayout_->setColumnStretch(1, 1);
  leftLayout->addWidget(editorPage_, 3);
  editorHint_ = new QLabel(QStringLiteral("Select a part of the definition above to edit it."), left);
  editorHint_->setWordWrap(true);
  ui::setTextRole(editorHint_, ui::TextRole::Muted);
  leftLayout->addWidget(editorHint_);
  connect(definitionTree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    // While rebuilding_ is set, a change of the current item is not taken as a choice: selection_
    // and the editor page stay as they are. Null comes when the tree has no current item left.
    if (rebuilding_ || item == nullptr) return;
    const std::uint32_t packed = item->data(0, Qt::UserRole).toUInt();
    // The kind sits in the low 8 bits, then the type and field indexes in 12 bits each, stored
    // plus one so that 0 means none (-1). For example 0x300208 gives kind 8, type index 2 - 1 = 1
    // and field index 3 - 1 = 2.
    selection_ = DefinitionNode{static_cast<std::uint8_t>(packed & 0xFF),
                                static_cast<std::int32_t>((packed >> 8) & 0xFFF) - 1,
                                static_cast<std::int32_t>((packed >> 20) & 0xFFF) - 1};
    buildEditor();
  });

  auto* right = new QWidget(this);
  columns->addWidget(right, 1);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addWidget(caption(right, "PIPELINE"));
  pipelineList_ =
      makeList(right, {QString(), QStringLiteral("Step"), QStringLiteral("Result")}, {28, 150, 600});
  rightLayout->addWidget(pipelineList_, 2);
  auto* middle = new QHBoxLayout;
  middle->setSpacing(0);
  auto* source = new QWidget(right);
  sourcePane_ = source;
  middle->addWidget(source);
  sourceSplitter_ = makeSplitterStrip(right);
  middle->addWidget(sourceSplitter_);
  auto* sourceLayout = new QVBoxLayout(source);
  sourceLayout->setContentsMargins(0, 0, 0, 0);
  sourceLayout->addWidget(caption(source, "SOURCE"));
  sourceView_ = makeLineSurface(renderContext_, source);
  sourceView_->setWrap(true);
  sourceView_->setPlaceholder(u"No sample - Use Current Line / Record / Selection, Paste or Load one.");
  sourceView_->caretPlaced = [this](std::uint64_t offset) { selectFieldAt(offset); };
  sourceLayout->addWidget(sourceView_, 1);
  auto* record = new QWidget(right);
  middle->addWidget(record, 1);
  auto* recordLayout = new QVBoxLayout(record);
  recordLayout->setContentsMargins(0, 0, 0, 0);
  auto* recordHeader = new QHBoxLayout;
  recordHeader->addWidget(caption(record, "RECORD"));
  summaryRadio_ = new QRadioButton(QStringLiteral("S&ummary"), record);
  fieldsRadio_ = new QRadioButton(QStringLiteral("F&ields"), record);
  auto* group = new QButtonGroup(record);
  group->addButton(summaryRadio_);
  group->addButton(fieldsRadio_);
  recordHeader->addWidget(summaryRadio_);
  recordHeader->addWidget(fieldsRadio_);
  recordHeader->addStretch(1);
  recordLayout->addLayout(recordHeader);
  summaryView_ = new CSummaryView(renderContext_, record);
  summaryView_->onShowInSource = [this](const SummaryItem& item) { highlightSummaryItem(item); };
  summaryView_->onCopy = [this](std::u16string text, std::u16string description) {
    // Any of the callbacks may be unset, so each is tested before its call.
    if (callbacks_.copyText) callbacks_.copyText(text, description);
  };
  fieldsList_ = makeList(record,
                         {QStringLiteral("Field"), QStringLiteral("Value"), QStringLiteral("Origin"),
                          QStringLiteral("Role"), QStringLiteral("Type"), QStringLiteral("State")},
                         {120, 220, 100, 80, 80, 200});
  recordLayout->addWidget(summaryView_, 1);
  recordLayout->addWidget(fieldsList_, 1);
  // clicked() comes from the user only, so the setChecked() calls in showSummary() do not lead
  // back into the command.
  connect(summaryRadio_, &QRadioButton::clicked, this, [this] { onCommand(143); });
  connect(fieldsRadio_, &QRadioButton::clicked, this, [this] { onCommand(144); });
  rightLayout->addLayout(middle, 3);
  rightLayout->addWidget(caption(right, "DIAGNOSTICS"));
  diagnosticsList_ =
      makeList(right, {QStringLiteral("Severity"), QStringLiteral("Location"), QStringLiteral("Message")},
               {80, 220, 700});
  diagnosticsList_->setMaximumHeight(140);
  rightLayout->addWidget(diagnosticsList_, 1);
  // Pipeline and diagnostics rows keep their location text in column 0's user data. Both clicks
  // and activation are connected, for mouse and keyboard, so one double-click can call
  // goToLocation() more than once.
  const auto toLocation = [this](QTreeWidgetItem* item) {
    if (item != nullptr) goToLocation(ui::fromQString(item->data(0, Qt::UserRole).toString()));
  };
  connect(diagnosticsList_, &QTreeWidget::itemActivated, this, toLocation);
  connect(diagnosticsList_, &QTreeWidget::itemClicked, this, toLocation);
  connect(pipelineList_, &QTreeWidget::itemClicked, this, toLocation);
  connect(pipelineList_, &QTreeWidget::itemActivated, this, toLocation);
  // The opposite direction of caretPlaced: a click in SOURCE picks a field, and a field made
  // current here marks its text in SOURCE.
  connect(fieldsList_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item != nullptr) highlightField(fieldsList_->indexOfTopLevelItem(item));
  });

  // Single-shot, and started again by each edit, so a burst of typing ends in one preview.
  timer1_ = new QTimer(this);
  timer1_->setSingleShot(true);
  connect(timer1_, &QTimer::timeout, this, [this] { onTimer(kTimerPreview); });
  timer2_ = new QTimer(this);
  timer2_->setSingleShot(true);
  connect(timer2_, &QTimer::timeout, this, [this] { onTimer(kTimerUpdating); });

  applyTheme();
  showSummary(true);
}

void CFormatStudio::applyTheme() {
  if (!controlsCreated_) return;
  ui::prepareDialog(this, false);
  const ui::Theme& theme = ui::currentTheme();
  ui::applyControlTheme(theme, definitionTree_, ui::ControlKind::TreeView);
  for (QTreeWidget* list : {pipelineList_, fieldsList_, diagnosticsList_})
    ui::applyControlTheme(theme, list, ui::ControlKind::ListView);
  sourceView_->releaseTargets();
  sourceView_->viewport()->update();
  summaryView_->applyTheme();
  // The rows' state colours are the old theme's.
  colourListRows();
  // Repaints the divider lines, which paintEvent() draws in the theme's border colour.
  update();
}

bool CFormatStudio::open(QWidget* owner, FormatDefinition definition, bool installed, FormatSample sample) {
  // The question is skipped while the window is closed: closeEvent() has asked already, and a
  // draft discarded there still has dirty_ set.
  if (windowCreated_ && dirty_ && !confirmDiscard()) return false;
  draft_ = std::move(definition);
  saved_ = draft_;
  installed_ = installed;
  dirty_ = false;
  samples_.clear();
  if (installed_ && callbacks_.loadSamples) samples_ = callbacks_.loadSamples(draft_.id);
  // Samples are compared by text alone, so one already stored under another name is not added
  // again. A new one goes to the front, where it is the current sample.
  if (!sample.text.empty() && std::none_of(samples_.begin(), samples_.end(),
                                           [&](const FormatSample& s) { return s.text == sample.text; }))
    samples_.insert(samples_.begin(), std::move(sample));
  if (samples_.empty()) samples_.push_back(placeholderSample());
  currentSample_ = 0;
  testResults_.reset();
  preview_.reset();
  if (!windowCreated_) {
    OnCreate();
    setWindowTitle(ui::toQString(format(u"{}{}", kStudioTitle, sessionOnlySuffix())));
    resize(1400, 860);
    // The studio is centred over its owner, which needs the size set just before.
    if (owner != nullptr) {
      setWindowIcon(owner->windowIcon());
      move(owner->geometry().center() - QPoint(width() / 2, height() / 2));
    }
  }
  selection_ = DefinitionNode{};
  rebuildTree(selection_);
  updateTitle();
  // Called for its relabelling and its preview timer. It also marks the draft as changed, which a
  // newly opened one is not, so the flag is cleared and the title written again.
  markDraftChanged(true);
  dirty_ = false;
  updateTitle();
  showNormal();
  raise();
  activateWindow();
  return true;
}

void CFormatStudio::updateTitle() {
  if (!windowCreated_) return;
  // Falls back from the name to the id to a fixed text; an edited draft named "App log" gives "●
  // App log - Custom Format Studio". The literal makes the whole expression a temporary string,
  // whose life the reference extends to the end of the function.
  const std::u16string& shown = !draft_.name.empty() ? draft_.name
                                : !draft_.id.empty() ? draft_.id
                                                     : u"new format";
  setWindowTitle(ui::toQString(
      format(u"{}{} - {}{}", dirty_ ? u"\u25CF " : u"", shown, kStudioTitle, sessionOnlySuffix())));
}

// True means the caller may go on and replace or close the draft.
bool CFormatStudio::confirmDiscard() {
  if (!dirty_) return true;
  ui::MessageDlgOptions options;
  options.title = std::u16string(kStudioTitle);
  options.heading = format(u"Save the changes to \"{}\"?", draft_.name.empty() ? draft_.id : draft_.name);
  options.text = u"Unsaved changes are lost. The saved version stays in use until you save.";
  options.icon = 2;
  options.buttons = {{1001, u"&Save"}, {1002, u"&Discard"}};
  options.defaultButton = 1001;
  const int answer = ui::showMessageDlg(this, options).button;
  // save() returns nothing, so success is read from dirty_: a save that failed or was called off
  // leaves it set, and the caller stops.
  if (answer == 1001) {
    save();
    return !dirty_;
  }
  // Any answer but Discard keeps the draft and the window. Discard leaves dirty_ set; the caller
  // replaces the draft or closes.
  return answer == 1002;
}

void CFormatStudio::setStatus(const std::u16string& text, bool isError) {
  // The full text is kept, since the label holds only the part that fits. Before the controls
  // exist it is merely remembered.
  statusText_ = text;
  statusRole_ = isError ? 1 : 0;
  if (statusLine_ == nullptr) return;
  showStatusText();
  // Outcomes in the muted colour, failures in the error colour.
  ui::setTextRole(statusLine_, isError ? ui::TextRole::Error : ui::TextRole::Muted);
}

void CFormatStudio::showStatusText() {
  // Cuts from the full text, not from the label's, so a widened line shows more again.
  const QString text = ui::toQString(statusText_);
  statusLine_->setText(statusLine_->fontMetrics().elidedText(text, Qt::ElideRight, statusLine_->width()));
}

bool CFormatStudio::eventFilter(QObject* watched, QEvent* e) {
  // The label's horizontal policy ignores its text, so setting a shorter text here does not change
  // its width and start another resize.
  if (watched == statusLine_ && (e->type() == QEvent::Resize || e->type() == QEvent::FontChange))
    showStatusText();
  return QWidget::eventFilter(watched, e);
}

// Needs the controls: unlike applyTheme(), it does not test for them.
void CFormatStudio::showSummary(bool summary) {
  showSummary_ = summary;
  summaryRadio_->setChecked(summary);
  fieldsRadio_->setChecked(!summary);
  summaryView_->setVisible(summary);
  fieldsList_->setVisible(!summary);
}

bool CFormatStudio::event(QEvent* e) {
  // Posted events are delivered on the window's own thread, so the handlers may touch widgets. The
  // numbers lie above QEvent::User (1000), the range Qt leaves to applications.
  if (e->type() == static_cast<QEvent::Type>(kPreviewReadyEvent)) {
    onPreviewReady();
    return true;
  }
  if (e->type() == static_cast<QEvent::Type>(kTestResultsReadyEvent)) {
    onTestResultsReady();
    return true;
  }
  return QWidget::event(e);
}

void CFormatStudio::closeEvent(QCloseEvent* e) {
  if (!confirmDiscard()) {
    e->ignore();
    return;
  }
  // Ends the session but does not delete the object; an accepted close only hides the widget, so
  // open() can show it again.
  onDestroy();
  e->accept();
}

void CFormatStudio::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (!controlsCreated_) return;
  arrangeToolbar();
  layoutColumns();
}

void CFormatStudio::arrangeToolbar() {
  QPushButton* const all[] = {saveButton_,       revertButton_,    closeButton_,        useForButton_,
                              useLineButton_,    useRecordButton_, useSelectionButton_, pasteButton_,
                              loadSampleButton_, moreButton_};
  const int spacing = std::max(0, toolbarRows_[0]->spacing());
  // Margins, status line and the 14-pixel gap after Use For come to 16 + 120 + 14 = 150. With ten
  // buttons 90 wide and a spacing of 6 the row needs 150 + 960 = 1110: one row at a width of 1400,
  // two at 900.
  int needed = 2 * kStudioMargin + kStatusLineMinimumWidth + 14;
  for (QPushButton* button : all) needed += button->sizeHint().width() + spacing;
  const bool wrap = width() < needed;
  // Nothing moves while the arrangement stays the same. The count test lets the first call
  // through, when the rows are still empty and toolbarWrapped_ already says false.
  if (wrap == toolbarWrapped_ && toolbarRows_[0]->count() > 0) return;
  toolbarWrapped_ = wrap;
  // Deleting a layout item frees the item and not its button, which belongs to the window and is
  // added again below.
  for (QHBoxLayout* row : toolbarRows_) {
    while (QLayoutItem* item = row->takeAt(0)) delete item;
  }
  // Wrapped, the file-bound commands and the status line keep the first row; the sample commands
  // take the second.
  for (QPushButton* button : all) {
    const bool sampleButton =
        button != saveButton_ && button != revertButton_ && button != closeButton_ && button != useForButton_;
    toolbarRows_[wrap && sampleButton ? 1 : 0]->addWidget(button);
    if (button == useForButton_ && !wrap) toolbarRows_[0]->addSpacing(14);
  }
  toolbarRows_[0]->addWidget(statusLine_, 1);
  if (wrap) toolbarRows_[1]->addStretch(1);
}

void CFormatStudio::layoutColumns() {
  const int clientWidth = width();
  // The inner max keeps the upper bound from falling under the lower one, which std::clamp
  // requires. At the minimum width of 900 the bound is 900 - 520 = 380, so a stored 480 becomes
  // 380 and stays so when the window grows again.
  definitionWidth_ = std::clamp(definitionWidth_, kMinDefinitionWidth,
                                std::max(kMinDefinitionWidth, clientWidth - kMinRightArea));
  // definitionWidth_ is measured from the window's left edge and so includes the margin. At a
  // width of 1400 and the initial 480, the column gets 472, the right area 1400 - 8 - 492 = 900,
  // SOURCE 450 and RECORD the remaining 444 after the 6-pixel strip.
  definitionColumn_->setFixedWidth(definitionWidth_ - kStudioMargin);
  const int rightArea =
      std::max(0, clientWidth - kStudioMargin - (definitionWidth_ + kSplitterWidth + kColumnGap));
  // Zero occurs only before the first layout; later layouts, also after reopening, start from the
  // width last used.
  if (sourceWidth_ == 0) sourceWidth_ = rightArea / 2;
  sourceWidth_ =
      std::clamp(sourceWidth_, kMinSourceWidth, std::max(kMinSourceWidth, rightArea - kMinRecordWidth));
  sourcePane_->setFixedWidth(sourceWidth_);
  // A drag shows the new widths at once, not after the queued layout request.
  if (layout() != nullptr) layout()->activate();
  update();
}

QRect CFormatStudio::splitterRect(int which) const {
  const QWidget* strip = which == 1 ? definitionSplitter_ : sourceSplitter_;
  // Before the controls exist the empty rectangle contains no point, so no drag can begin.
  if (strip == nullptr) return {};
  return QRect(strip->mapTo(this, QPoint(0, 0)), strip->size());
}

void CFormatStudio::paintEvent(QPaintEvent* e) {
  QWidget::paintEvent(e);
  if (!controlsCreated_) return;
  QPainter painter(this);
  painter.setPen(ui::currentTheme().border);
  for (const int which : {1, 2}) {
    const QRect strip = splitterRect(which);
    const int x = strip.left() + strip.width() / 2;
    painter.drawLine(x, strip.top(), x, strip.bottom());
  }
}

void CFormatStudio::mousePressEvent(QMouseEvent* e) {
  const QPoint point = e->position().toPoint();
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  // 1 and 2 name the strips as in splitterRect(); 0 means no drag, and the move and release
  // handlers then pass their events on.
  dragging_ = splitterRect(1).contains(point) ? 1 : splitterRect(2).contains(point) ? 2 : 0;
  // Accepted, the press keeps the pointer's moves coming here until the button is released.
  if (dragging_ == 0) return QWidget::mousePressEvent(e);
  e->accept();
}

void CFormatStudio::mouseMoveEvent(QMouseEvent* e) {
  if (dragging_ == 0) return QWidget::mouseMoveEvent(e);
  const int x = e->position().toPoint().x();
  if (dragging_ == 1) {
    definitionWidth_ = x;
  } else {
    // At least 1, because layoutColumns() takes 0 as a request for half the area. With the pane
    // starting at 492, a pointer at 700 asks for 208; a smaller wish than 160 is raised by the
    // clamp.
    sourceWidth_ = std::max(1, x - sourceView_->mapTo(this, QPoint(0, 0)).x());
  }
  layoutColumns();
  e->accept();
}

void CFormatStudio::mouseReleaseEvent(QMouseEvent* e) {
  if (dragging_ == 0) return QWidget::mouseReleaseEvent(e);
  dragging_ = 0;
  e->accept();
}

void CFormatStudio::onDestroy() {
  // Makes a second call harmless, and guarantees that the timers below exist.
  if (!windowCreated_) return;
  // Cleared first, so that a ready event still in the queue is ignored by onPreviewReady().
  windowCreated_ = false;
  if (previewWorker_) previewWorker_->detach();
  if (testAll_) {
    const std::lock_guard lock(testAll_->mutex);
    testAll_->window = nullptr;
  }
  // A pending preview timer would otherwise submit work for a closed window.
  timer1_->stop();
  timer2_->stop();
  // Called last, when windowOpen() already answers false.
  if (callbacks_.onClosed) callbacks_.onClosed();
}

// Takes the numbers of the buttons and of the menus; an unknown number does nothing.
void CFormatStudio::onCommand(int id) {
  switch (id) {
    case 2:
    case 102:
      close();
      return;
    case 100:
      return save();
    case 101:
      return revert();
    case 103:
    case 104:
    case 105: {
      const auto& source = id == 103   ? callbacks_.sampleFromLine
                           : id == 104 ? callbacks_.sampleFromRecord
                                       : callbacks_.sampleFromSelection;
      const std::u16string words = id == 103   ? u"the current line"
                                   : id == 104 ? u"the current record"
                                               : u"the selection";
      // An unset callback and one that has no sample to give both arrive as an empty optional.
      return useSample(source ? source() : std::nullopt, words);
    }
    case 106:
      return pasteSample();
    case 107:
      return loadSample();
    case 108:
      return moreMenu();
    case 121:
      return addField();
    case 122:
    case 123:
      return addRecordType(id == 123);
    case 124:
      return removeSelected();
    case 110:
      return useForMenu();
    case 143:
    case 144:
      return showSummary(id == 143);
    case 160:
      return addSample(callbacks_.sampleFromLine ? callbacks_.sampleFromLine() : std::nullopt,
                       u"the current line");
    case 161:
      return addSample(callbacks_.sampleFromRecord ? callbacks_.sampleFromRecord() : std::nullopt,
                       u"the current record");
    case 162: {
      if (currentSample_ >= samples_.size()) return;
      // A copy, not a reference: addSample() appends to this same vector, which may move its
      // elements.
      FormatSample copy = samples_[currentSample_];
      copy.name += u" (copy)";
      return addSample(std::move(copy), u"a copy");
    }
    case 163:
      return removeSample();
    case 164:
      return testAllSamples();
    case 210:
    case 211:
    case 212:
      // 210, 211 and 212 become the values 0, 1 and 2 of Association, so the numbers must follow
      // the order of its enumerators.
      return applyAssociation(static_cast<FormatStudioCallbacks::Association>(id - 210));
    case 213:
      return toggleFavorite();
    default:
      // The number carries the editor row's index: 305 means row 5. It is not compared with the
      // number of rows here.
      if (id >= 300 && id <= 399) runWorkbench(static_cast<std::size_t>(id - 300));
      return;
  }
}

void CFormatStudio::onTimer(int timer) {
  if (timer == kTimerPreview) {
    timer1_->stop();
    if (!previewWorker_) return;
    // The worker gets its own copies of sample and draft, so the user can go on editing while it
    // builds.
    FormatSample sample = currentSample_ < samples_.size() ? samples_[currentSample_] : FormatSample{};
    previewRequest_ = previewWorker_->submit(normalizedDefinition(draft_), std::move(sample));
    // The notice waits for slow builds only: after an edit at 0 ms the build is asked for at 200
    // and "Updating..." can appear at 500; a result before that stops the timer.
    timer2_->start(kUpdatingDelayMs);
    return;
  }
  timer2_->stop();
  if (!preview_ || preview_->generation != previewRequest_) {
    updatingShown_ = true;
    setStatus(u"Updating...", false);
  }
}

bool CFormatStudio::previewSettled() const {
  // The running timer must be tested too: just after an edit the shown preview still matches the
  // last request, though the new one has not been made.
  return (timer1_ == nullptr || !timer1_->isActive()) && preview_ && preview_->generation == previewRequest_;
}

void CFormatStudio::onPreviewReady() {
  // The event may have been queued before the window closed; the result may also have been taken
  // already, hence the null test below.
  if (!previewWorker_ || !windowCreated_) return;
  std::shared_ptr<const FormatPreview> taken = previewWorker_->takeResult();
  if (!taken) return;
  preview_ = std::move(taken);
  timer2_->stop();
  updatingShown_ = false;
  showPreview();
}

void CFormatStudio::markDraftChanged(bool relabel) {
  // Set without comparing with saved_, so an edit undone by hand still counts as a change.
  dirty_ = true;
  if (relabel) relabelTree();
  updateTitle();
  // Restarting puts the preview off: edits at 0, 150 and 300 ms lead to one request at 500. Before
  // the first open there is no timer.
  if (timer1_ != nullptr) timer1_->start(kPreviewDelayMs);
}

FormatDefinition CFormatStudio::normalizedDefinition(FormatDefinition definition) {
  for (RecordTypeDefinition& type : definition.recordTypes) {
    // A match counts as empty only when it has neither pattern nor predicate; one with just a
    // predicate is kept. The argument is a copy, so the draft's own empty sections stay for the
    // editor.
    if (type.match && type.match->pattern.empty() && type.match->predicate.empty()) type.match.reset();
    if (type.extract && type.extract->pattern.empty()) type.extract.reset();
  }
  // Runs after the sections are dropped, so the locations describe the definition that is handed
  // on.
  definition.renumberPaths();
  return definition;
}

}  // namespace qv::app
