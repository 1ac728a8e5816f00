// Sequence searches in the Search Results view: the sequences load in pages, each listed as a header row
// followed by its members in step order while it is expanded; Enter, Right, Left and a click on the
// triangle show and hide the members.

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

#include "app/searchresults/CSearchResultsView.h"
#include "app/searchresults/ResultsTable.h"
#include "search/service/SearchService.h"
#include "ui/theme/Theme.h"

namespace qv::app {
namespace {

// Width in unscaled units of the strip at a header's left edge that counts as the triangle; the
// theme scales it before a click is compared with it.
constexpr int kTriangleWidth = 18;

}  // namespace

// Brings sequences_ up to the first `kept` sequences of the shown session. When some are already
// loaded only the missing ones are asked for, and a call that finds the count already right
// returns without touching the display.
void CSearchResultsView::loadSequences(SearchService& searches, std::uint64_t kept) {
  // A smaller `kept` than what is loaded means the loaded sequences no longer match the session,
  // so loading starts over. The flag is set after forgetRows, so it holds whatever that call
  // leaves in it.
  if (!sequenceMode_ || kept < sequences_.size()) {
    forgetRows();
    sequenceMode_ = true;
  }
  if (kept == sequences_.size()) return;
  const auto sourceFor = [this](std::int32_t index) -> const ResultSource& { return sourceOf(index); };
  while (sequences_.size() < kept) {
    const SequencePage page = searches.resultPage(shownSession_, sequences_.size(), kPageSize);
    // An empty page ends the loop even below `kept`; without this the same page would be asked for
    // endlessly.
    if (page.sequences.empty()) break;
    for (const SequencePageEntry& entry : page.sequences) {
      // Taken before the push, so it is the place this sequence is about to get. Members store it
      // from 0 while the title counts from 1: index 0 is "Sequence 1".
      const auto index = static_cast<std::uint32_t>(sequences_.size());
      std::vector<ResultRow> members;
      for (const ResultEntry& hit : entry.members) {
        ResultRow member = resultRowOf(hit, sourceOf(hit.source), false);
        member.isSequenceMember = true;
        member.sequenceIndex = index;
        member.stepIndex = hit.step;
        members.push_back(std::move(member));
      }
      sequences_.push_back(resultSequenceOf(entry, index + 1u, std::move(members), sourceFor));
    }
  }
  loadedCount_ = sequences_.size();
  rebuildDisplay(std::nullopt);
}

// Flattens sequences_ into the model's rows. The display gets copies, so a collapsed sequence
// keeps its members for the next rebuild. With two sequences of three members and the first
// collapsed, the headers are rows 0 and 1 and the members rows 2 to 4.
void CSearchResultsView::rebuildDisplay(std::optional<std::uint32_t> focusSequence) {
  std::vector<ResultRow> display;
  int focusRow = -1;
  for (std::uint32_t index = 0; index < sequences_.size(); ++index) {
    const ResultSequence& sequence = sequences_[index];
    if (focusSequence && *focusSequence == index) focusRow = static_cast<int>(display.size());
    ResultRow header;
    header.isSequenceHeader = true;
    header.sequenceIndex = index;
    header.lineNumber = kNoLine;
    header.resultIndex = index;
    display.push_back(std::move(header));
    if (sequence.expanded) display.insert(display.end(), sequence.members.begin(), sequence.members.end());
  }
  model_->replace(std::move(display));
  // Done after the replace, because focusRow counts rows of the new display.
  if (focusRow >= 0) {
    const QModelIndex at = model_->index(focusRow, 0);
    table_->selectionModel()->setCurrentIndex(
        at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table_->scrollTo(at);
  }
  table_->viewport()->update();
}

// A given `expanded` sets the state, a missing one flips it. The header is selected again
// afterwards, since the rebuild moves the rows below it.
void CSearchResultsView::toggleSequence(std::uint32_t sequence, std::optional<bool> expanded) {
  if (sequence >= sequences_.size()) return;
  bool& shown = sequences_[sequence].expanded;
  shown = expanded.value_or(!shown);
  rebuildDisplay(sequence);
}

bool CSearchResultsView::eventFilter(QObject* watched, QEvent* event) {
  if (!sequenceMode_ || table_ == nullptr) return QWidget::eventFilter(watched, event);
  if (watched == table_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    const ResultRow* row = model_->rowAt(table_->currentIndex().row());
    if (row == nullptr || key->modifiers() != Qt::NoModifier) return false;
    if (row->isSequenceHeader && (key->key() == Qt::Key_Right || key->key() == Qt::Key_Left)) {
      // The rebuild replaces the model's rows, so `row` must not be used after this call.
      toggleSequence(row->sequenceIndex, key->key() == Qt::Key_Right);
      return true;
    }
    if (row->isSequenceMember && key->key() == Qt::Key_Left) {
      // Left on a member only moves the selection up to its header; a second Left then collapses
      // the sequence.
      rebuildDisplay(row->sequenceIndex);
      return true;
    }
  } else if (watched == table_->viewport() && event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    const QModelIndex at = table_->indexAt(mouse->position().toPoint());
    const ResultRow* row = model_->rowAt(at.row());
    if (row != nullptr && row->isSequenceHeader && at.column() == 0 && mouse->button() == Qt::LeftButton &&
        mouse->position().x() < table_->visualRect(at).left() + ui::currentTheme().scale(kTriangleWidth)) {
      toggleSequence(row->sequenceIndex);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace qv::app
