/*
 * Runs a modal dialog that tests a regular expression against a pasted sample and shows the
 * status, the matches and, for a protection rule, a preview. Edits start a single-shot timer
 * through scheduleTest; when it fires, fillResults reads the widgets, runs the test into `last_`
 * and rebuilds the rows from it. A row's position is its index in `last_.matches`, which
 * showMatchInSample relies on to select the text. runRegexWorkbench opens the dialog and reads the
 * outcome, whichever way it was closed.
 */
#include "app/regexworkbench/CRegexWorkbenchDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextCursor>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <mutex>
#include <set>

#include "app/commands/CommandIds.h"
#include "app/regexworkbench/RegexTestRun.h"
#include "core/base/Format.h"
#include "ui/base/QtText.h"
#include "ui/base/RootOwnerCommand.h"
#include "ui/lists/ColumnFit.h"
#include "ui/theme/PrepareDialog.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

// The order has to follow the values of RegexTestTarget, as a position in the combo box is cast
// straight to the enum.
constexpr const char* kTargetTexts[kRegexTestTargetCount] = {
    "Search - a line",          "Search - the whole record", "Alert - a line",
    "Alert - the whole record", "AI Data Protection rule",   "Custom format (ECMAScript)",
};

// The last pattern and sample tested, for the rest of the process only; never written anywhere.
struct LastInputs {
  // Guards both texts, which the constructor reads and fillResults writes.
  std::mutex mutex;
  std::u16string pattern;
  std::u16string sample;
};

LastInputs& lastInputs() {
  // Made at the first call and shared by every dialog of the process, which is how a later one
  // finds the earlier texts.
  static LastInputs inputs;
  return inputs;
}

RegexTestTarget targetOf(int index) {
  // A combo box without a selection reports -1, which becomes the line search instead of an
  // invalid enum value.
  if (index < 0 || index >= kRegexTestTargetCount) return RegexTestTarget::searchLine;
  return static_cast<RegexTestTarget>(index);
}

QFont fixedFont(const QWidget& widget) {
  const ui::ThemeFont& mono = ui::currentTheme().monoFont;
  // The theme's own fixed-width font wins. Otherwise the widget's font keeps its size and only
  // changes its family.
  if (mono) return *mono;
  QFont font = widget.font();
  font.setStyleHint(QFont::Monospace);
  font.setFamily(QStringLiteral("monospace"));
  return font;
}

}  // namespace

// Builds the widgets, fills them from the request and only then connects the signals, so filling
// them starts no timer. The first test runs directly near the end, which has the results in place
// before the dialog is shown.
CRegexWorkbenchDlg::CRegexWorkbenchDlg(RegexWorkbenchRequest request, QWidget* parent)
    : QDialog(parent), request_(std::move(request)) {
  setWindowTitle(QStringLiteral("Regular Expression Tester"));
  setSizeGripEnabled(true);

  auto* layout = new QVBoxLayout(this);
  auto* top = new QGridLayout;
  auto* targetLabel = new QLabel(QStringLiteral("&Tested as:"), this);
  target_ = new QComboBox(this);
  for (const char* text : kTargetTexts) target_->addItem(QString::fromLatin1(text));
  targetLabel->setBuddy(target_);
  matchCase_ = new QCheckBox(QStringLiteral("Match &case"), this);
  auto* patternLabel = new QLabel(QStringLiteral("&Pattern:"), this);
  pattern_ = new QLineEdit(this);
  patternLabel->setBuddy(pattern_);
  replacementLabel_ = new QLabel(QStringLiteral("&Replacement:"), this);
  replacement_ = new QLineEdit(this);
  replacementLabel_->setBuddy(replacement_);
  top->addWidget(targetLabel, 0, 0);
  top->addWidget(target_, 0, 1);
  top->addWidget(matchCase_, 0, 2);
  top->addWidget(patternLabel, 1, 0);
  top->addWidget(pattern_, 1, 1, 1, 2);
  top->addWidget(replacementLabel_, 2, 0);
  top->addWidget(replacement_, 2, 1, 1, 2);
  top->setColumnStretch(1, 1);
  layout->addLayout(top);

  status_ = new QLabel(this);
  status_->setWordWrap(true);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(status_);

  auto* sampleLabel = new QLabel(
      QStringLiteral("&Sample text - paste any text; it stays on this computer, for this session only:"),
      this);
  sample_ = new QPlainTextEdit(this);
  sample_->setLineWrapMode(QPlainTextEdit::NoWrap);
  sampleLabel->setBuddy(sample_);
  layout->addWidget(sampleLabel);
  layout->addWidget(sample_, 1);

  auto* matchesLabel = new QLabel(QStringLiteral("&Matches - select one to see it in the sample:"), this);
  matches_ = new QTreeWidget(this);
  matches_->setColumnCount(4);
  matches_->setHeaderLabels(
      {QStringLiteral("#"), QStringLiteral("Where"), QStringLiteral("Match"), QStringLiteral("Groups")});
  matches_->setRootIsDecorated(false);
  matches_->setSelectionMode(QAbstractItemView::SingleSelection);
  matches_->setSelectionBehavior(QAbstractItemView::SelectRows);
  matches_->setUniformRowHeights(true);
  // The columns depend on the viewport's width, which also changes when a scroll bar comes or
  // goes, so the viewport is watched and not the tree.
  matches_->viewport()->installEventFilter(this);
  matches_->headerItem()->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
  matchesLabel->setBuddy(matches_);
  layout->addWidget(matchesLabel);
  layout->addWidget(matches_, 1);

  previewLabel_ = new QLabel(
      QStringLiteral("Preview - the sample as an AI client receives it (this rule with the built-in rules):"),
      this);
  preview_ = new QPlainTextEdit(this);
  preview_->setReadOnly(true);
  // The height is capped at about five lines of the dialog's font, leaving the growth to the
  // sample and the matches, which have the stretch.
  preview_->setMaximumHeight(fontMetrics().lineSpacing() * 5);
  layout->addWidget(previewLabel_);
  layout->addWidget(preview_);

  note_ = new QLabel(this);
  note_->setWordWrap(true);
  QPalette notePalette = note_->palette();
  notePalette.setColor(QPalette::WindowText, ui::currentTheme().textMuted);
  note_->setPalette(notePalette);
  layout->addWidget(note_);

  auto* buttons = new QHBoxLayout;
  // Help asks the main window for its "search" help page.
  help_ = new QPushButton(QStringLiteral("&Help"), this);
  // Qt makes the push buttons of a dialog auto-default. Help and Close give that up, so Enter in a
  // text field doesn't press them.
  help_->setAutoDefault(false);
  connect(help_, &QPushButton::clicked, this,
          [this] { ui::postCommandToRootOwner(this, cmd::kHelpSearchTopic); });
  buttons->addWidget(help_);
  buttons->addStretch();
  use_ = new QPushButton(QStringLiteral("&Use Expression"), this);
  close_ = new QPushButton(QStringLiteral("Close"), this);
  // Without `offerUse` the dialog is only for trying things out: the button is hidden and Enter
  // has no default action.
  use_->setVisible(request_.offerUse);
  use_->setDefault(request_.offerUse);
  close_->setAutoDefault(false);
  buttons->addWidget(use_);
  buttons->addWidget(close_);
  layout->addLayout(buttons);

  // Pattern, replacement, sample and preview share a fixed-width font, so spaces and columns line
  // up between them.
  const QFont mono = fixedFont(*this);
  for (QWidget* edit : {static_cast<QWidget*>(pattern_), static_cast<QWidget*>(replacement_),
                        static_cast<QWidget*>(sample_), static_cast<QWidget*>(preview_)})
    edit->setFont(mono);

  // The inputs the request leaves empty start from the last ones tested in this process.
  std::u16string pattern = request_.pattern;
  std::u16string sample = request_.sample;
  {
    LastInputs& last = lastInputs();
    const std::lock_guard lock(last.mutex);
    // When the caller can take the expression, an empty pattern stays empty, so an old test
    // doesn't slip into the caller's field. The sample is filled in either case.
    if (pattern.empty() && !request_.offerUse) pattern = last.pattern;
    if (sample.empty()) sample = last.sample;
  }
  // A target at or past the number of entries falls back to the first one.
  target_->setCurrentIndex(
      static_cast<int>(request_.target) < kRegexTestTargetCount ? static_cast<int>(request_.target) : 0);
  target_->setEnabled(!request_.lockTarget);
  matchCase_->setChecked(request_.matchCase);
  pattern_->setText(ui::toQString(pattern));
  replacement_->setText(ui::toQString(request_.replacement));
  sample_->setPlainText(ui::toQString(sample));

  retest_ = new QTimer(this);
  // Single-shot, so a pause in typing gives one test and not a repeating one.
  retest_->setSingleShot(true);
  retest_->setInterval(kRetestDelayMs);
  connect(retest_, &QTimer::timeout, this, [this] { fillResults(); });
  connect(target_, &QComboBox::currentIndexChanged, this, [this] { scheduleTest(); });
  connect(matchCase_, &QCheckBox::clicked, this, [this] { scheduleTest(); });
  // The text boxes report each change, including pastes and changes made by code, so these reach
  // the timer too.
  connect(pattern_, &QLineEdit::textChanged, this, [this] { scheduleTest(); });
  connect(replacement_, &QLineEdit::textChanged, this, [this] { scheduleTest(); });
  connect(sample_, &QPlainTextEdit::textChanged, this, [this] { scheduleTest(); });
  connect(matches_, &QTreeWidget::itemSelectionChanged, this, [this] { showMatchInSample(); });
  connect(use_, &QPushButton::clicked, this, [this] { useExpression(); });
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);

  resize(ui::currentTheme().scale(720), ui::currentTheme().scale(600));
  // It grows but never shrinks below the size it opens at.
  setMinimumSize(size());
  // Called directly, since no signal was connected while the fields were filled. It also sets
  // which widgets show for the chosen target.
  fillResults();
  // Looks at the request and not at the field: a pattern remembered from an earlier test still
  // leaves the focus on the pattern, ready to be replaced.
  if (!request_.pattern.empty()) {
    sample_->setFocus();
  } else {
    pattern_->setFocus();
  }
  ui::prepareDialog(this, true);
}

void CRegexWorkbenchDlg::scheduleTest() {
  // Starting a running timer begins its wait again, so quick typing is tested once, after the last
  // key.
  retest_->start();
}

void CRegexWorkbenchDlg::fillResults() {
  // A test already waiting is dropped, as this run reads the same fields and makes it needless.
  retest_->stop();
  RegexTest test;
  test.target = targetOf(target_->currentIndex());
  test.pattern = ui::fromQString(pattern_->text());
  test.matchCase = matchCase_->isChecked();
  test.sample = ui::fromQString(sample_->toPlainText());
  test.replacement = ui::fromQString(replacement_->text());
  {
    LastInputs& last = lastInputs();
    const std::lock_guard lock(last.mutex);
    // Stored before the test and whatever its outcome, so an invalid or empty pattern is
    // remembered as well.
    last.pattern = test.pattern;
    last.sample = test.sample;
  }
  // Only a protection rule has a replacement and a preview, so the four widgets for them are shown
  // and hidden together.
  const bool rule = test.target == RegexTestTarget::protectionRule;
  replacementLabel_->setVisible(rule);
  replacement_->setVisible(rule);
  previewLabel_->setVisible(rule);
  preview_->setVisible(rule);
  // Disabling the box keeps its tick, so the choice is back when another target is selected.
  matchCase_->setEnabled(test.target != RegexTestTarget::customFormat);
  note_->setText(ui::toQString(regexTargetNote(test.target)));

  // An empty expression would match at every position, so it isn't run. `last_` becomes an empty
  // result, which clears the rows and the preview below.
  last_ = test.pattern.empty() ? RegexTestResult{} : runTest(test);
  const std::u16string status = regexStatusText(test, last_);
  // The status text separates its lines with CR LF, while the label needs only the line feed.
  status_->setText(ui::toQString(status).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  const bool problem = regexStatusIsProblem(test, last_);
  QPalette palette = status_->palette();
  // The colour is set on every run, so the error colour goes away once the expression is right
  // again.
  palette.setColor(QPalette::WindowText, problem ? ui::currentTheme().error : ui::currentTheme().text);
  status_->setPalette(palette);
  status_->setToolTip(problem ? status_->text() : QString());
  preview_->setPlainText(last_.preview ? ui::toQString(*last_.preview) : QString());
  // An expression can be taken only if it isn't empty, compiles and breaks no rule of its own; a
  // pattern without matches in the sample still qualifies.
  use_->setEnabled(!test.pattern.empty() && last_.valid && last_.ruleProblem.empty());

  // Painting is held back while the rows are replaced, which avoids flicker and the cost of
  // drawing half-built lists.
  matches_->setUpdatesEnabled(false);
  matches_->clear();
  QList<QTreeWidgetItem*> rows;
  // Rows go in the order of `last_.matches` and must stay so, as a selected row is traced back by
  // its position. The shown number starts at 1, so row 0 reads "1".
  for (std::size_t i = 0; i < last_.matches.size(); ++i) {
    const RegexTestMatch& match = last_.matches[i];
    auto* row = new QTreeWidgetItem;
    row->setText(0, QString::number(i + 1));
    row->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
    row->setText(1, ui::toQString(regexMatchWhere(match)));
    row->setText(2, ui::toQString(regexDisplayText(match.text)));
    row->setText(3, ui::toQString(regexMatchGroups(match, rule)));
    rows.push_back(row);
  }
  // Added in one batch. The tree takes ownership of the rows and deletes them at the next clear.
  matches_->addTopLevelItems(rows);
  matches_->setUpdatesEnabled(true);
  // New texts may need other widths although the viewport kept its size, so no resize event would
  // bring this about.
  layoutMatchColumns();
}

bool CRegexWorkbenchDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && watched == matches_->viewport()) layoutMatchColumns();
  // The event is passed on and not consumed, so the tree still handles its own resize.
  return QDialog::eventFilter(watched, event);
}

void CRegexWorkbenchDlg::layoutMatchColumns() {
  // "Match" and "Groups" share what "#" and "Where" leave, "Match" the smaller half; a column too
  // narrow for its texts then takes what the others do not need.
  const int number = ui::currentTheme().scale(40);
  const int where = ui::currentTheme().scale(110);
  // Below the width of the two fixed columns the remainder would be negative, so it stops at 0.
  const int rest = std::max(0, matches_->viewport()->width() - number - where);
  // With 40 and 110 for the fixed columns, a viewport of 701 leaves 551: "Match" gets 275 and
  // "Groups" 276, so the odd pixel isn't lost.
  const std::array<int, 4> widths{number, where, rest / 2, rest - rest / 2};
  ui::fitColumnsWithin(*matches_, *matches_->header(), widths);
}

// Selects the chosen match in the sample and scrolls to it. Positions count UTF-16 units with one
// for each line break, in the tested text as in the document, so a match's offsets serve as cursor
// positions.
void CRegexWorkbenchDlg::showMatchInSample() {
  const QList<QTreeWidgetItem*> selected = matches_->selectedItems();
  // The selection is empty when it was cleared, and the sample then keeps its cursor.
  if (selected.isEmpty()) return;
  const int index = matches_->indexOfTopLevelItem(selected.front());
  if (index < 0 || static_cast<std::size_t>(index) >= last_.matches.size()) return;
  const RegexTestMatch& match = last_.matches[static_cast<std::size_t>(index)];
  QTextCursor cursor = sample_->textCursor();
  const int end =
      static_cast<int>(std::min<std::uint64_t>(match.sampleEnd, sample_->document()->characterCount()));
  // The start is held at or before the end, so the selection can't run backwards.
  cursor.setPosition(static_cast<int>(std::min<std::uint64_t>(match.sampleBegin, end)));
  // Keeping the anchor at the start selects the range. An empty match selects nothing and only
  // places the cursor.
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  sample_->setTextCursor(cursor);
  sample_->ensureCursorVisible();
}

void CRegexWorkbenchDlg::useExpression() {
  result_.pattern = ui::fromQString(pattern_->text());
  result_.matchCase = matchCase_->isChecked();
  result_.replacement = ui::fromQString(replacement_->text());
  // Follows the request, so `taken` can't be true for a caller that didn't offer to use the
  // expression.
  result_.taken = request_.offerUse;
  accept();
}

// Blocks until the dialog closes. The dialog lives on the stack, so its widgets can still be read
// after exec returns.
RegexWorkbenchResult runRegexWorkbench(QWidget* parent, const RegexWorkbenchRequest& request) {
  CRegexWorkbenchDlg dialog(request, parent);
  const bool used = dialog.exec() == QDialog::Accepted;
  // This is the dialog's own result, which hides QDialog's integer of the same name.
  RegexWorkbenchResult result = dialog.result();
  // After Close or Escape useExpression never ran, so the fields are read here. The caller gets
  // the last texts back with `taken` false and can tell them from an accepted expression.
  if (!used) {
    result.pattern = ui::fromQString(dialog.patternBox()->text());
    result.matchCase = dialog.matchCaseBox()->isChecked();
    result.replacement = ui::fromQString(dialog.replacementBox()->text());
    result.taken = false;
  }
  return result;
}

}  // namespace qv::app
