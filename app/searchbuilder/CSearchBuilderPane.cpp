// The builder's rows: which rows the draft makes, the controls of each, their placement, the focus
// after a rebuild, and the host's operations (the draft in and out, a problem's place, the theme).

#include "app/searchbuilder/CSearchBuilderPane.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/searchbuilder/BuilderTexts.h"
#include "app/searchbuilder/ConditionKinds.h"
#include "core/base/Format.h"
#include "search/drafts/DraftConversion.h"
#include "search/drafts/DraftEditing.h"
#include "search/drafts/DraftTime.h"
#include "ui/base/QtText.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

// Lengths before scaling: in this code each of them goes through Theme::scale on its way to a
// widget. A new one must do the same to keep the proportions of the pane.
constexpr int kPaneMargin = 8;
constexpr int kGap = 6;
constexpr int kRowGap = 4;
constexpr int kIndentPerDepth = 20;
constexpr int kHeaderLabelWidth = 70;
constexpr int kHeaderComboWidth = 180;
constexpr int kGroupComboWidth = 110;
constexpr int kSourceKindComboWidth = 150;
constexpr int kConditionKindComboWidth = 230;
constexpr int kControlHeight = 28;
constexpr int kEnsureVisibleSpare = 6;
constexpr int kSectionGap = 6;

// The add and remove glyphs also steer makeButton: kAddGlyph puts "+ " before a caption, and
// kRemoveGlyph picks the cross when there is no icon font. A button passed another code gets
// neither.
constexpr char16_t kAddGlyph = 0xE710;
constexpr char16_t kRemoveGlyph = 0xE711;

// Decides two things about a row's first label: full text colour instead of the muted one in
// applyTheme, and the minimum width that lines the headings up in createControls.
bool isHeader(RowKind kind) {
  switch (kind) {
    case RowKind::SourcesHeader:
    case RowKind::WhereHeader:
    case RowKind::FindHeader:
    case RowKind::Step:
    case RowKind::Delay:
    case RowKind::CorrelateHeader:
    case RowKind::KeyPart:
      return true;
    default:
      return false;
  }
}

// A heading of a part of the search sets itself off from the rows of the part before it.
bool opensSection(const std::vector<Row>& rows, std::size_t position) {
  // The first row has no row before it, so the lookup of position - 1 below needs this exit.
  if (position == 0) return false;
  switch (rows[position].kind) {
    case RowKind::WhereHeader:
    case RowKind::FindHeader:
    case RowKind::AddStep:
    case RowKind::CorrelateHeader:
      break;
    default:
      return false;
  }
  // A heading directly under the "Search in" row gets no extra gap. With no sources, FindHeader
  // follows SourcesHeader at once and stays close; with one source it follows that source's rows
  // and is set off.
  const RowKind before = rows[position - 1].kind;
  return before != RowKind::SourcesHeader && before != RowKind::WhereHeader;
}

// An index of -1 and an empty path mean that the row kind does not use them. Rows made here keep
// Row's default depth; addTreeRows sets it for tree rows.
Row rowOf(RowKind kind, int index = -1, DraftPath path = {}) {
  Row row;
  row.kind = kind;
  row.index = index;
  row.path = std::move(path);
  return row;
}

// Counts groups as well as conditions, but not the node it is called on: a root with one condition
// and a group of two gives 1 + (1 + 2) = 4.
std::uint32_t nodesBelow(const DraftCondition& group) {
  std::uint32_t count = 0;
  for (const DraftCondition& child : group.children) count += 1 + nodesBelow(child);
  return count;
}

}  // namespace

CSearchBuilderPane::CSearchBuilderPane(SearchBuilderHost host, QWidget* parent)
    : QScrollArea(parent), host_(std::move(host)) {
  setWidgetResizable(true);
  // The content is resized to the viewport's width and cannot be scrolled sideways, so a row has
  // to fit by letting its stretching controls shrink.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFrameShape(QFrame::NoFrame);
  content_ = new QWidget(this);
  rowsLayout_ = new QVBoxLayout(content_);
  const int margin = ui::currentTheme().scale(kPaneMargin);
  rowsLayout_->setContentsMargins(margin, margin, margin, margin);
  rowsLayout_->setSpacing(ui::currentTheme().scale(kRowGap));
  // This stretch keeps the rows at the top. It stays the last layout item because createControls
  // inserts each row at its own position, in front of it.
  rowsLayout_->addStretch(1);
  setWidget(content_);
  draft_.condition.kind = PredicateKind::all;
  estimateTimer_ = new QTimer(this);
  estimateTimer_->setSingleShot(true);
  estimateTimer_->setInterval(kEstimateDelayMs);
  connect(estimateTimer_, &QTimer::timeout, this, [this] { onEstimateTimer(); });
  // Must come last: it fills rowsLayout_ and ends in scheduleEstimate(), so the layout and the
  // timer have to exist by now.
  rebuild();
}

// A worker holds its own reference to the EstimateRun and can outlive the pane. Cancelling cuts
// the run's way back to this window before the members go.
CSearchBuilderPane::~CSearchBuilderPane() {
  estimateTimer_->stop();
  cancelEstimate();
}

// Rebuilds synchronously, so rows() matches the new draft on return. It does not call
// host_.changed itself: the draft came from outside and is no edit made in the pane.
void CSearchBuilderPane::setDraft(SearchDraft draft) {
  draft_ = std::move(draft);
  verticalScrollBar()->setValue(0);
  rebuild();
}

// Converts the draft as it stands, with today's local date as the second input. On a problem the
// message goes out first and the focus moves after it; the draft is left as it was. On success,
// directly connected slots run before the caller gets its result.
std::variant<SearchDefinition, DefinitionProblem> CSearchBuilderPane::runSearch() {
  std::variant<SearchDefinition, DefinitionProblem> outcome = definitionOf(draft_, localToday());
  if (const DefinitionProblem* problem = std::get_if<DefinitionProblem>(&outcome)) {
    showMessage(problem->message);
    focusProblem(*problem);
  } else {
    Q_EMIT searchRequested(std::get<SearchDefinition>(outcome));
  }
  return outcome;
}

// Index -1 and a null path match anything, but a pointer to an empty path matches only rows whose
// path is empty. Rows are searched in display order. The result points into rows_ and is dead
// after the next rebuild.
const Row* CSearchBuilderPane::findRow(RowKind kind, int index, const DraftPath* path) const {
  for (const Row& row : rows_) {
    if (row.kind != kind) continue;
    if (index != -1 && row.index != index) continue;
    if (path != nullptr && row.path != *path) continue;
    return &row;
  }
  return nullptr;
}

void CSearchBuilderPane::showMessage(const std::u16string& text) {
  if (host_.showMessage) host_.showMessage(text);
}

// Answers a position in `entries`, whether an installed chooser or the real menu is used, so
// callers can compare it with the list they built.
int CSearchBuilderPane::chooseMenu(QWidget* under, const std::vector<BuilderMenuEntry>& entries) {
  if (chooseFromMenu_) return chooseFromMenu_(under, entries);
  QMenu menu(this);
  std::vector<QAction*> actions;
  for (const BuilderMenuEntry& entry : entries) {
    // A separator takes a place in `actions` too, which keeps both lists in step: with {A,
    // separator, B}, choosing B gives 2.
    if (entry.separator) {
      actions.push_back(menu.addSeparator());
      continue;
    }
    QAction* action = menu.addAction(ui::toQString(entry.text));
    action->setEnabled(entry.enabled);
    // Only a checked entry is made checkable; setChecked has no effect on an action that is not.
    action->setCheckable(entry.checked);
    action->setChecked(entry.checked);
    actions.push_back(action);
  }
  const QPoint at = under != nullptr ? under->mapToGlobal(QPoint(0, under->height())) : QCursor::pos();
  // exec() runs its own event loop, so a posted rebuild can delete row controls while the menu is
  // open. `under` is therefore read before this call and not after it.
  QAction* chosen = menu.exec(at);
  // A dismissed menu gives a null action, which falls through to -1.
  for (std::size_t i = 0; i < actions.size(); ++i)
    if (actions[i] == chosen && chosen != nullptr) return static_cast<int>(i);
  return -1;
}

// --- Rows -------------------------------------------------------------------------------------------

void CSearchBuilderPane::addTreeRows(const DraftCondition& group, const DraftPath& prefix, int depthBase) {
  // Walks depth first, so a group's row comes right before the rows of its children. The passed
  // group gets no row here; its ALL or ANY is shown by the Where or Step row.
  for (std::size_t i = 0; i < group.children.size(); ++i) {
    const DraftCondition& child = group.children[i];
    DraftPath path = prefix;
    path.push_back(static_cast<std::uint16_t>(i));
    Row row;
    row.kind = child.isGroup() ? RowKind::Group : RowKind::Condition;
    row.path = path;
    // The base takes the step index out of the depth, so both trees indent alike: path {3} with
    // base 0 and path {2, 3} with base 1 each give depth 1, one indent.
    row.depth = static_cast<int>(path.size()) - depthBase;
    rows_.push_back(row);
    if (child.isGroup()) addTreeRows(child, path, depthBase);
  }
}

// Throws away every row widget and makes the rows anew from draft_. Since it deletes controls on
// the spot, it must not run inside a signal of one of them; handlers go through requestRebuild
// instead.
void CSearchBuilderPane::rebuild() {
  building_ = true;
  content_->setUpdatesEnabled(false);
  // Deleting the line widget takes its child controls, their connections and its layout item with
  // it. The pointers in `slots` dangle until the list is cleared on the next line.
  for (Row& row : rows_) delete row.line;
  rows_.clear();
  ++rebuilds_;

  rows_.push_back(rowOf(RowKind::SourcesHeader));
  for (std::size_t i = 0; i < draft_.sources.size(); ++i) {
    const SearchSource& source = draft_.sources[i];
    const int index = static_cast<int>(i);
    rows_.push_back(rowOf(RowKind::Source, index));
    const bool folder = source.kind == SourceKind::folder;
    // Mask fields make sense where a source holds several files or entries, so a folder and a
    // multi-entry archive get them, while the options row is for folders alone.
    if (folder || (source.kind == SourceKind::archive && isMultiEntryArchivePath(source.path)))
      rows_.push_back(rowOf(RowKind::Masks, index));
    if (folder) rows_.push_back(rowOf(RowKind::FolderOptions, index));
  }
  rows_.push_back(rowOf(RowKind::FindHeader));
  if (!draft_.isSequence) {
    rows_.push_back(rowOf(RowKind::WhereHeader));
    addTreeRows(draft_.condition, {}, 0);
    if (draft_.condition.children.empty()) rows_.push_back(rowOf(RowKind::Empty));
  } else {
    // Conditions common to all steps are shown as one summary row, and only when there are some.
    if (!draft_.everyStep.children.empty()) rows_.push_back(rowOf(RowKind::EveryStep));
    for (std::size_t i = 0; i < draft_.steps.size(); ++i) {
      const DraftPath stepPath{static_cast<std::uint16_t>(i)};
      // A delay belongs to the later of its two steps: the row between the first and second step
      // has path {1}. The first step has no delay row.
      if (i > 0) rows_.push_back(rowOf(RowKind::Delay, -1, stepPath));
      rows_.push_back(rowOf(RowKind::Step, -1, stepPath));
      addTreeRows(draft_.steps[i].condition, stepPath, 1);
      if (draft_.steps[i].condition.children.empty()) rows_.push_back(rowOf(RowKind::Empty, -1, stepPath));
    }
    rows_.push_back(rowOf(RowKind::AddStep));
    rows_.push_back(rowOf(RowKind::CorrelateHeader));
    for (std::size_t k = 0; k < draft_.correlation.size(); ++k) {
      const int index = static_cast<int>(k);
      rows_.push_back(rowOf(RowKind::KeyPart, index));
      // A KeyStep row needs two numbers: `index` is the key part and path[0] the mapping inside
      // it. A part with three mappings gives one KeyPart row and three KeyStep rows.
      for (std::size_t j = 0; j < draft_.correlation[k].mappings.size(); ++j)
        rows_.push_back(rowOf(RowKind::KeyStep, index, DraftPath{static_cast<std::uint16_t>(j)}));
    }
  }

  // Controls are made after the list is complete: createControls holds a reference into rows_,
  // which a later push_back could invalidate, and opensSection looks at the row before.
  for (std::size_t i = 0; i < rows_.size(); ++i) createControls(i);
  building_ = false;
  // Label colours are set per row, so this has to follow the creation of the labels.
  applyTheme();
  content_->setUpdatesEnabled(true);
  scheduleEstimate();
}

// For changes of the draft's shape; the caller has already edited draft_. Several calls before the
// event loop runs lead to one rebuild, and the last call's focus wins, even when it is empty.
// Until then rows_ still describes the old shape.
void CSearchBuilderPane::requestRebuild(std::optional<FocusRequest> focus) {
  pendingFocus_ = std::move(focus);
  if (!rebuildPosted_) {
    rebuildPosted_ = true;
    // Queued, so that the handler of a clicked button or combo returns before rebuild() deletes
    // that control. With the pane as context, Qt drops the call if the pane is gone.
    QMetaObject::invokeMethod(
        this,
        [this] {
          // Cleared before the rebuild, so a request made during it posts a new one and is not
          // swallowed.
          rebuildPosted_ = false;
          rebuild();
          if (pendingFocus_) {
            // Copied and reset before use, so a focus requested while applyFocus runs is not wiped
            // by the reset.
            const FocusRequest focus = *pendingFocus_;
            pendingFocus_.reset();
            applyFocus(focus);
          }
        },
        Qt::QueuedConnection);
  }
  // The host hears of the change at once, before the rows have caught up.
  notifyChanged();
}

void CSearchBuilderPane::notifyChanged() {
  if (host_.changed) host_.changed();
  scheduleEstimate();
}

void CSearchBuilderPane::applyFocus(const FocusRequest& focus) {
  // The path is passed even when empty, so the request must match it exactly.
  const Row* row = findRow(focus.kind, focus.index, &focus.path);
  // A change of the tree can leave a node of the other kind at the wanted path: if condition {1}
  // is removed, a group may move up to {1}. The focus then goes to that row.
  if (row == nullptr && (focus.kind == RowKind::Group || focus.kind == RowKind::Condition))
    row =
        findRow(focus.kind == RowKind::Group ? RowKind::Condition : RowKind::Group, focus.index, &focus.path);
  if (row == nullptr) return;
  QWidget* target = row->slots[static_cast<std::size_t>(focus.slot)];
  // When the wanted slot is empty or disabled, the next usable one in this order is tried. A Step
  // row asked for its first edit has none, so the combo with its source gets the focus. The first
  // button ends the list and is taken without a further test.
  for (const int slot :
       {kFirstEditSlot, kSecondComboSlot, kSecondEditSlot, kFirstComboSlot, kFirstButtonSlot}) {
    if (target != nullptr && target->isEnabled()) break;
    target = row->slots[static_cast<std::size_t>(slot)];
  }
  if (target == nullptr) return;
  target->setFocus(Qt::OtherFocusReason);
  ensureVisible(target);
}

void CSearchBuilderPane::focusFirstCondition() {
  // Any nested condition counts too, since rows are in display order. Without one, the focus goes
  // to the button that adds a condition: in the first step of a sequence, else in the Where row.
  if (const Row* condition = findRow(RowKind::Condition)) {
    applyFocus(FocusRequest{RowKind::Condition, -1, condition->path, kFirstEditSlot});
    return;
  }
  if (draft_.isSequence) {
    applyFocus(FocusRequest{RowKind::Step, -1, DraftPath{0}, kFirstButtonSlot});
  } else {
    applyFocus(FocusRequest{RowKind::WhereHeader, -1, {}, kFirstButtonSlot});
  }
}

// Goes from the most specific place to the most general, with -1 or an empty path meaning "not
// given". The order of the tests matters, as a problem can carry several of these at once.
void CSearchBuilderPane::focusProblem(const DefinitionProblem& problem) {
  if (problem.source != -1) {
    applyFocus(FocusRequest{RowKind::Source, problem.source, {}, kFirstEditSlot});
    return;
  }
  if (!draft_.isSequence) {
    if (problem.path.empty()) {
      // A problem without a place: with no sources the focus goes to the button that adds one,
      // otherwise to the button that adds a condition.
      if (draft_.sources.empty()) {
        applyFocus(FocusRequest{RowKind::SourcesHeader, -1, {}, kFirstButtonSlot});
      } else {
        applyFocus(FocusRequest{RowKind::WhereHeader, -1, {}, kFirstButtonSlot});
      }
      return;
    }
    // The node's kind selects the row kind. A path that leads nowhere counts as a condition, and
    // applyFocus does nothing if no row matches.
    const DraftCondition* node = conditionAt(draft_, problem.path);
    const RowKind kind = node != nullptr && node->isGroup() ? RowKind::Group : RowKind::Condition;
    applyFocus(FocusRequest{kind, -1, problem.path, kFirstEditSlot});
    return;
  }
  // Tested before the step, because for a key problem `step` names the mapping within the key
  // part; -1 stands for the first mapping.
  if (problem.key != -1) {
    const auto extractor = static_cast<std::uint16_t>(problem.step == -1 ? 0 : problem.step);
    applyFocus(FocusRequest{RowKind::KeyStep, problem.key, DraftPath{extractor}, kFirstEditSlot});
    return;
  }
  if (problem.step == -1) {
    applyFocus(FocusRequest{RowKind::Step, -1, DraftPath{0}, kFirstButtonSlot});
    return;
  }
  const DraftPath stepPath{static_cast<std::uint16_t>(problem.step)};
  if (problem.window) {
    applyFocus(FocusRequest{RowKind::Delay, -1, stepPath, kFirstEditSlot});
    return;
  }
  if (problem.path.empty()) {
    applyFocus(FocusRequest{RowKind::Step, -1, stepPath, kFirstButtonSlot});
    return;
  }
  // The problem's path starts inside the step, while rows and conditionAt expect the step index in
  // front: step 1 with path {0, 2} becomes {1, 0, 2}.
  DraftPath path = stepPath;
  path.insert(path.end(), problem.path.begin(), problem.path.end());
  const DraftCondition* node = conditionAt(draft_, path);
  const RowKind kind = node != nullptr && node->isGroup() ? RowKind::Group : RowKind::Condition;
  applyFocus(FocusRequest{kind, -1, path, kFirstEditSlot});
}

// Sets colours only. Sizes and the icon font are read from the theme when controls are created.
void CSearchBuilderPane::applyTheme() {
  const ui::Theme& theme = ui::currentTheme();
  QPalette palette = content_->palette();
  palette.setColor(QPalette::Window, theme.window);
  content_->setPalette(palette);
  // A plain child widget does not paint its palette's window colour without this.
  content_->setAutoFillBackground(true);
  for (const Row& row : rows_) {
    // The cast gives null for an empty slot, which skips rows without a label.
    if (auto* label = qobject_cast<QLabel*>(row.slots[kLabelSlot])) {
      QPalette labelPalette = label->palette();
      labelPalette.setColor(QPalette::WindowText, isHeader(row.kind) ? theme.text : theme.textMuted);
      label->setPalette(labelPalette);
    }
  }
  content_->update();
}

void CSearchBuilderPane::ensureVisible(QWidget* control) {
  if (control == nullptr) return;
  ensureWidgetVisible(control, 0, ui::currentTheme().scale(kEnsureVisibleSpare));
}

// --- Controls ---------------------------------------------------------------------------------------

QWidget* CSearchBuilderPane::makeLabel(Row& row, int slot, const std::u16string& text) {
  auto* label = new QLabel(ui::toQString(text), row.line);
  // Keeps Qt from reading markup in a text that contains angle brackets.
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  row.slots[static_cast<std::size_t>(slot)] = label;
  return label;
}

QWidget* CSearchBuilderPane::makeCombo(Row& row, std::size_t position, int slot,
                                       const std::vector<std::u16string>& items, int selected,
                                       bool editable) {
  auto* combo = new QComboBox(row.line);
  combo->setEditable(editable);
  // A typed path is the source's path, never a new entry of the list.
  if (editable) combo->setInsertPolicy(QComboBox::NoInsert);
  for (const std::u16string& item : items) combo->addItem(ui::toQString(item));
  combo->setCurrentIndex(selected);
  // Captures the position rather than the Row, which lives in a vector. The number stays right for
  // the control's lifetime, since a rebuild replaces the controls together with the list.
  // `activated` reports the user's choices, not setCurrentIndex.
  connect(combo, &QComboBox::activated, this,
          [this, position, slot] { onCommand(position, slot, Notice::selection); });
  // Picking an entry also changes the edit text, so an editable combo can send `typed` as well as
  // `selection` for one choice.
  if (editable)
    connect(combo, &QComboBox::editTextChanged, this,
            [this, position, slot] { onCommand(position, slot, Notice::typed); });
  row.slots[static_cast<std::size_t>(slot)] = combo;
  return combo;
}

QWidget* CSearchBuilderPane::makeEdit(Row& row, std::size_t position, int slot, const std::u16string& text,
                                      const std::u16string& cue) {
  auto* edit = new QLineEdit(ui::toQString(text), row.line);
  edit->setPlaceholderText(ui::toQString(cue));
  edit->setMinimumWidth(ui::currentTheme().scale(60));
  // Connected after the text is set, so creating the field sends no notice. textChanged also
  // reports changes made by code, not just typing.
  connect(edit, &QLineEdit::textChanged, this,
          [this, position, slot] { onCommand(position, slot, Notice::text); });
  row.slots[static_cast<std::size_t>(slot)] = edit;
  return edit;
}

QWidget* CSearchBuilderPane::makeButton(Row& row, std::size_t position, int slot, char16_t glyph,
                                        const std::u16string& caption, const std::u16string& tooltip,
                                        bool toggle, bool pressed) {
  auto* button = new QToolButton(row.line);
  const ui::Theme& theme = ui::currentTheme();
  // Without a caption the button shows the glyph if the theme has an icon font, else a cross for
  // removal and an ellipsis for the rest. With a caption the glyph itself is never drawn: "Source"
  // with kAddGlyph reads "+ Source".
  if (caption.empty() && theme.hasIconFont && theme.iconFontSmall) {
    button->setFont(*theme.iconFontSmall);
    button->setText(QString(QChar(glyph)));
  } else if (caption.empty()) {
    button->setText(glyph == kRemoveGlyph ? QStringLiteral("\u00D7") : QStringLiteral("\u2026"));
  } else {
    button->setText(ui::toQString((glyph == kAddGlyph ? u"+ " : u"") + caption));
  }
  button->setToolTip(ui::toQString(tooltip));
  // A lone symbol says nothing to a screen reader, so the tooltip is its name there.
  button->setAccessibleName(ui::toQString(caption.empty() ? tooltip : caption));
  button->setCheckable(toggle);
  button->setChecked(pressed);
  // Lets a click give the button focus, as Tab does.
  button->setFocusPolicy(Qt::StrongFocus);
  connect(button, &QToolButton::clicked, this,
          [this, position, slot] { onCommand(position, slot, Notice::clicked); });
  row.slots[static_cast<std::size_t>(slot)] = button;
  return button;
}

void CSearchBuilderPane::createControls(std::size_t position) {
  // This reference is held through the whole method, so nothing called from here may add to or
  // clear rows_.
  Row& row = rows_[position];
  row.line = new QWidget(content_);
  const ui::Theme& theme = ui::currentTheme();
  const std::size_t steps = draft_.steps.size();

  switch (row.kind) {
    case RowKind::SourcesHeader:
      makeLabel(row, kLabelSlot, u"Search in");
      makeButton(row, position, kFirstButtonSlot, kAddGlyph, u"Source",
                 u"Add a source: all open sources, one source, a folder or an earlier search's results");
      break;
    case RowKind::Source:
      createSourceControls(row, position);
      break;
    case RowKind::Masks: {
      const SearchSource& source = draft_.sources[static_cast<std::size_t>(row.index)];
      const bool folder = source.kind == SourceKind::folder;
      makeEdit(row, position, kSecondEditSlot, source.include,
               folder ? u"Include files: *.log; u_ex*.log (empty: every file)"
                      : u"Include entries: *.log; api/* (empty: every entry)");
      makeEdit(row, position, kThirdEditSlot, source.exclude,
               folder ? u"Exclude: *.bak; **/archive/**" : u"Exclude entries: *.bak; old/*");
      break;
    }
    case RowKind::FolderOptions: {
      const std::size_t index = static_cast<std::size_t>(row.index);
      const SearchSource& source = draft_.sources[index];
      // An estimate is shown only while the draft's scope key equals the one it was made for.
      // After a mask changes the keys differ, and a rebuild leaves the label empty until new texts
      // arrive.
      const bool current = builderScopeKey(draft_) == estimateKey_ && index < estimateTexts_.size();
      makeLabel(row, kLabelSlot, current ? estimateTexts_[index] : std::u16string());
      static_cast<QLabel*>(row.slots[kLabelSlot])->setWordWrap(true);
      makeButton(row, position, kFirstButtonSlot, 0xE8A5, u"Compressed log files",
                 u"Search the folder's compressed logs (.gz, .zst, .xz, .bz2, .lz4) as the logs they hold",
                 true, source.compressed);
      makeButton(
          row, position, kSecondButtonSlot, 0xE7B8, u"Archive contents",
          u"Also search the logs inside the folder's archives (ZIP, 7Z, RAR, TAR in any compression) - their "
          u"entries, read where they lie; archives inside archives are never searched.",
          true, source.archives);
      // Entry masks matter only when archives are searched. While disabled, the field is also
      // passed over by applyFocus.
      makeEdit(row, position, kSecondEditSlot, source.entryInclude,
               u"Entries in archives: *.log; W3SVC*/* (empty: the file masks)")
          ->setEnabled(source.archives);
      break;
    }
    case RowKind::WhereHeader:
      makeLabel(row, kLabelSlot, u"Where");
      makeCombo(row, position, kFirstComboSlot, {u"all of these are true", u"any of these is true"},
                draft_.condition.kind == PredicateKind::any ? 1 : 0);
      makeButton(row, position, kFirstButtonSlot, kAddGlyph, u"Condition",
                 u"Add a condition: text, a regular expression, a field condition, a time range or a source");
      makeButton(row, position, kSecondButtonSlot, kAddGlyph, u"Group",
                 u"Add a group: ALL or ANY of its own conditions");
      break;
    case RowKind::Group: {
      // A path that finds no node shows as "All of".
      const DraftCondition* group = conditionAt(draft_, row.path);
      makeCombo(row, position, kFirstComboSlot, {u"All of", u"Any of"},
                group != nullptr && group->kind == PredicateKind::any ? 1 : 0);
      makeButton(row, position, kFirstButtonSlot, kAddGlyph, u"Condition", u"Add a condition to this group");
      makeButton(row, position, kSecondButtonSlot, kAddGlyph, u"Group", u"Add a group inside this group");
      makeButton(row, position, kRemoveSlot, kRemoveGlyph, u"", u"Remove this group and its conditions");
      break;
    }
    case RowKind::Condition:
      createConditionControls(row, position);
      break;
    case RowKind::Empty:
      makeLabel(row, kLabelSlot,
                u"No conditions yet - add text, a field condition or a time range (Condition above).");
      break;
    case RowKind::FindHeader:
      makeLabel(row, kLabelSlot, u"Find");
      makeCombo(row, position, kFirstComboSlot,
                {u"records that match the conditions", u"a sequence: one thing, then another, in time"},
                draft_.isSequence ? 1 : 0);
      break;
    case RowKind::Step: {
      const DraftStep& step = draft_.steps[row.path[0]];
      makeLabel(row, kLabelSlot, format(u"Step {}", row.path[0] + 1));
      int selected = 0;
      // Fills `selected` as well as the list, so it needs a statement of its own ahead of
      // makeCombo: the order in which arguments are evaluated is not fixed.
      const std::vector<std::u16string> choices = stepSourceChoices(step, selected);
      // Made before the all/any combo because Qt's default tab order follows creation; that
      // matches kStepOrder below.
      makeCombo(row, position, kSecondComboSlot, choices, selected);
      makeCombo(row, position, kFirstComboSlot,
                {u"where all of these are true", u"where any of these is true"},
                step.condition.kind == PredicateKind::any ? 1 : 0);
      makeButton(row, position, kFirstButtonSlot, kAddGlyph, u"Condition",
                 u"Add a condition to this step: what its evidence item must satisfy");
      makeButton(row, position, kSecondButtonSlot, kAddGlyph, u"Group",
                 u"Add a group: ALL or ANY of its own conditions");
      // At the minimum number of steps the remove button is left out.
      if (steps > kMinSequenceSteps)
        makeButton(row, position, kRemoveSlot, kRemoveGlyph, u"", u"Remove this step");
      break;
    }
    case RowKind::Delay: {
      const DraftStep& step = draft_.steps[row.path[0]];
      // path[0] counts from 0 and names the later step, so it equals the 1-based number of the
      // step before: path {1} reads "after step 1" and leads to "Step 2".
      makeLabel(row, kLabelSlot, format(u"then, after step {}: earliest", row.path[0]));
      makeEdit(row, position, kFirstEditSlot, step.earliestText, u"0 s");
      makeLabel(row, kSecondLabelSlot, u"latest");
      makeEdit(row, position, kSecondEditSlot, step.latestText, u"30 s");
      break;
    }
    case RowKind::AddStep:
      makeButton(row, position, kFirstButtonSlot, kAddGlyph, u"Step",
                 format(u"Add a step: what happens next, and within which delay (at most {} steps)",
                        kMaxSequenceSteps));
      break;
    case RowKind::EveryStep:
      makeLabel(row, kLabelSlot,
                format(u"Every step's item must also satisfy {} condition(s) of the loaded search",
                       nodesBelow(draft_.everyStep)));
      makeButton(row, position, kRemoveSlot, kRemoveGlyph, u"",
                 u"Remove the conditions every step must also satisfy");
      break;
    case RowKind::CorrelateHeader:
      makeLabel(row, kLabelSlot, u"Correlate");
      // The mode has no field of its own: an empty correlation list is "by time only", and a key
      // exists as soon as there is one part.
      makeCombo(row, position, kFirstComboSlot,
                {u"by time only - no key (a temporal match)", u"by a key: the same value in every step"},
                draft_.correlation.empty() ? 0 : 1);
      if (!draft_.correlation.empty())
        makeButton(row, position, kFirstButtonSlot, kAddGlyph, u"Key part",
                   format(u"Add a key part: the key is all of its parts (at most {})", kMaxCorrelationParts));
      break;
    case RowKind::KeyPart: {
      const CorrelationPart& part = draft_.correlation[static_cast<std::size_t>(row.index)];
      makeLabel(row, kLabelSlot, format(u"Key {}", row.index + 1));
      makeEdit(row, position, kFirstEditSlot, part.name, u"name (requestId)");
      // The enum value is used as the item index, so the items must stay in the enum's numeric
      // order.
      makeCombo(row, position, kSecondComboSlot, {u"exactly", u"ignoring case", u"as numbers"},
                static_cast<int>(part.compare));
      // Pressed when the part has more than one mapping; a single mapping serves every step.
      makeButton(row, position, kToggleSlot, 0, u"Per step",
                 u"Per step: another field, the message or the line, with an extractor, for each step (off: "
                 u"the same "
                 u"for every step)",
                 true, part.mappings.size() > 1);
      makeButton(row, position, kRemoveSlot, kRemoveGlyph, u"", u"Remove this key part");
      break;
    }
    case RowKind::KeyStep:
      createKeyStepControls(row, position);
      break;
  }

  // Left to right: labels, combos and fields, then the buttons as placed from the right.
  static constexpr int kOrder[] = {kLabelSlot,       kFirstComboSlot,   kSecondComboSlot, kFirstEditSlot,
                                   kSecondLabelSlot, kSecondEditSlot,   kThirdEditSlot,   kFirstButtonSlot,
                                   kToggleSlot,      kSecondButtonSlot, kRemoveSlot};
  // A step names its source before its "where", so the two combos change places.
  static constexpr int kStepOrder[] = {kLabelSlot,       kSecondComboSlot,  kFirstComboSlot, kFirstEditSlot,
                                       kSecondLabelSlot, kSecondEditSlot,   kThirdEditSlot,  kFirstButtonSlot,
                                       kToggleSlot,      kSecondButtonSlot, kRemoveSlot};
  auto* layout = new QHBoxLayout(row.line);
  const bool nested = row.kind == RowKind::Group || row.kind == RowKind::Condition;
  // Indents tree rows by depth: a condition inside a top-level group has depth 2 and starts 40
  // units in, before scaling. The top margin sets off a new section.
  layout->setContentsMargins(nested ? theme.scale(kIndentPerDepth) * row.depth : 0,
                             opensSection(rows_, position) ? theme.scale(kSectionGap) : 0, 0, 0);
  layout->setSpacing(theme.scale(kGap));
  bool stretched = false;
  for (const int slot : row.kind == RowKind::Step ? kStepOrder : kOrder) {
    QWidget* control = row.slots[static_cast<std::size_t>(slot)];
    if (control == nullptr) continue;
    control->setMinimumHeight(theme.scale(kControlHeight));
    const bool field = qobject_cast<QLineEdit*>(control) != nullptr;
    if (slot == kLabelSlot && isHeader(row.kind)) control->setMinimumWidth(theme.scale(kHeaderLabelWidth));
    if (auto* combo = qobject_cast<QComboBox*>(control); combo != nullptr && !combo->isEditable()) {
      int width = kHeaderComboWidth;
      if (row.kind == RowKind::Group) width = kGroupComboWidth;
      if (row.kind == RowKind::Source && slot == kFirstComboSlot) width = kSourceKindComboWidth;
      if (row.kind == RowKind::Condition && slot == kFirstComboSlot) width = kConditionKindComboWidth;
      combo->setMinimumWidth(theme.scale(width));
    }
    // These controls share the spare width; the rest keep their natural size.
    const bool fills = field || (slot == kLabelSlot && row.kind == RowKind::FolderOptions) ||
                       (slot == kSecondComboSlot && row.kind == RowKind::Source);
    layout->addWidget(control, fills ? 1 : 0);
    stretched = stretched || fills;
    // The stretch goes right behind the combo, which pushes the "Key part" button to the right
    // edge. Marking the row as stretched prevents a second one at the end.
    if (slot == kFirstComboSlot && (row.kind == RowKind::FindHeader || row.kind == RowKind::CorrelateHeader))
      stretched = true, layout->addStretch(1);
  }
  // Without a filling control, the row's controls would spread out; a trailing stretch keeps them
  // left.
  if (!stretched) layout->addStretch(1);
  // Rows are created in ascending order, so a row's layout index equals its position in rows_.
  // After a rebuild has deleted the old lines only the stretch is left, and row 0 goes in before
  // it.
  rowsLayout_->insertWidget(static_cast<int>(position), row.line);
  // A widget added to a parent that is already visible stays hidden until it is shown.
  row.line->show();
}

}  // namespace qv::app
