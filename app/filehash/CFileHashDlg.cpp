/*
 * Shows the hash service's batches as one flat list and lets the user copy, export, cancel or
 * clear them. The dialog keeps no hashing state of its own: a timer and the buttons call reload,
 * which copies every result into rows_, rewrites the list and the summary, and then sets the
 * buttons. List item i always stands for rows_[i], and the copy and export actions rely on that
 * match.
 */
#include "app/filehash/CFileHashDlg.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"
#include "evidence/filehash/FileHashExport.h"
#include "evidence/filehash/FileHashService.h"
#include "ui/base/QtText.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/lists/ColumnFit.h"
#include "ui/theme/PrepareDialog.h"

namespace qv::app {

namespace {

constexpr int kHashRefreshMs = 250;
// File, SHA-256 and Size; Status takes the rest.
constexpr int kColumnPercents[] = {18, 57, 9, 16};

// A copy of one result with the batch id and index that identify it. The row number cannot serve
// for that, because it shifts when an earlier batch is removed.
struct HashRow {
  std::uint64_t batch = 0;
  std::size_t index = 0;  // in its batch
  FileHashResult result;
};

// Every state but these two counts as running, so a batch that has not started yet can still be
// cancelled.
bool batchRuns(const FileHashService::Batch& batch) {
  return batch.state != FileHashService::BatchState::finished &&
         batch.state != FileHashService::BatchState::cancelled;
}

// True for any final outcome, not just success: a changed file counts as done although it has no
// fingerprint.
bool beyondHashing(FileHashStatus status) {
  return status != FileHashStatus::pending && status != FileHashStatus::hashing;
}

std::u16string sizeCell(const FileHashResult& r) {
  if (r.status == FileHashStatus::completed) return formatByteSize(r.sizeBefore);
  // Progress needs a known size; a file being hashed with an expected size of 0 falls through to
  // the lines below.
  if (r.status == FileHashStatus::hashing && r.expectedSize != 0)
    return formatByteSize(r.bytesHashed) + u" of " + formatByteSize(r.expectedSize);
  // An identity that differs from the default one means the file was identified, so a measured
  // size is shown instead of the expected one.
  if (r.identityBefore != FileIdentity{}) return formatByteSize(r.sizeAfter);
  return r.expectedSize != 0 ? formatByteSize(r.expectedSize) : std::u16string();
}

std::u16string statusCell(const FileHashResult& r) {
  std::u16string status(fileHashStatusText(r.status));
  // A change takes precedence over an error message; only one of them follows the status.
  if (r.status == FileHashStatus::changed)
    status += u": " + r.changeText();
  else if (!r.errorMessage.empty())
    status += u": " + r.errorMessage;
  return status;
}

class CFileHashDlg : public QDialog {
 public:
  CFileHashDlg(QWidget* owner, const FileHashResultsContext& context) : QDialog(owner), context_(context) {
    setObjectName(QStringLiteral("fileHashDialog"));
    setWindowTitle(QStringLiteral("File SHA-256"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(
        QStringLiteral(
            "The SHA-256 of each file's bytes on disk - a .gz as the .gz, an archive as the archive. "
            "A file that changes while it is read (a live log) gets no fingerprint. Nothing is "
            "written; closing this window stops nothing."),
        this);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    auto* middle = new QHBoxLayout;
    list_ = new QTreeWidget(this);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setHeaderLabels({QStringLiteral("File"), QStringLiteral("SHA-256"), QStringLiteral("Size"),
                            QStringLiteral("Status")});
    list_->headerItem()->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    QObject::connect(list_, &QTreeWidget::itemSelectionChanged, this, [this] { updateButtons(); });
    middle->addWidget(list_, 1);
    auto* buttons = new QVBoxLayout;
    const auto button = [&](const char* text, const char* name, auto action) {
      auto* b = new QPushButton(QString::fromUtf8(text), this);
      b->setObjectName(QString::fromLatin1(name));
      // Otherwise a focused button would become the default, and Enter would press it instead of
      // Close.
      b->setAutoDefault(false);
      QObject::connect(b, &QPushButton::clicked, this, action);
      buttons->addWidget(b);
      return b;
    };
    copySha_ = button("Copy &SHA-256", "copySha", [this] { copySha(); });
    copyPathSha_ = button("Copy &Path and SHA-256", "copyPathSha", [this] { copyPathsAndShas(); });
    copyTable_ = button("Copy &Table", "copyTable", [this] { copyTable(); });
    export_ = button("&Export...", "export", [this] {
      // These are copies, so a refresh that rebuilds rows_ during the export does not alter them.
      const std::vector<FileHashResult> results = chosenResults();
      if (!results.empty() && context_.exportResults) context_.exportResults(this, results);
    });
    cancel_ = button("Ca&ncel Hashing", "cancelHashing", [this] {
      for (const auto& batch : context_.service->batches())
        if (batchRuns(batch)) context_.service->cancelBatch(batch.id);
      // Shows the effect at once instead of at the next timer tick; false keeps the user's
      // selection.
      reload(false);
    });
    // Removes whole batches only: the finished files of a batch that still runs stay in the list.
    clear_ = button("C&lear Finished", "clearFinished", [this] {
      for (const auto& batch : context_.service->batches())
        if (!batchRuns(batch)) context_.service->removeBatch(batch.id);
      reload(false);
    });
    buttons->addStretch(1);
    middle->addLayout(buttons);
    layout->addLayout(middle, 1);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("summary"));
    layout->addWidget(summary_);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(960, 420);
    // Must follow the creation of the list, the buttons and the summary, since reload writes to
    // all of them.
    reload(true);
    // Refreshed while hashing runs and once more after it stopped.
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      // Cancel Hashing reloads by itself and may already turn hashing_ off; hashedBefore_ still
      // holds the last tick's value and brings one more refresh.
      if (hashing_ || hashedBefore_) reload(false);
      hashedBefore_ = hashing_;
    });
    timer_.start(kHashRefreshMs);
    ui::prepareDialog(this, true);
  }

 private:
  // Rebuilds everything from the service. On the first call the selection comes from the batch the
  // dialog was opened for, later from what was selected before.
  void reload(bool first) {
    std::vector<std::pair<std::uint64_t, std::size_t>> selected;
    for (QTreeWidgetItem* item : list_->selectedItems()) {
      // Read before rows_ is cleared, while its indexes still match the list items.
      const HashRow& row = rows_[static_cast<std::size_t>(list_->indexOfTopLevelItem(item))];
      selected.emplace_back(row.batch, row.index);
    }
    rows_.clear();
    hashing_ = false;
    std::uint64_t totalBytes = 0, doneBytes = 0;
    std::size_t done = 0, completed = 0;
    for (const FileHashService::Batch& batch : context_.service->batches()) {
      if (batchRuns(batch)) {
        hashing_ = true;
        // The byte totals cover running batches only, whereas done and completed count the files
        // of all batches.
        totalBytes += batch.totalBytes;
        doneBytes += batch.doneBytes;
      }
      for (std::size_t i = 0; i < batch.results.size(); ++i) {
        const FileHashResult& result = batch.results[i];
        rows_.push_back({batch.id, i, result});
        if (beyondHashing(result.status)) ++done;
        if (result.status == FileHashStatus::completed) ++completed;
      }
    }
    {
      // Without the blocker each clear or setSelected could run updateButtons in the middle of the
      // rebuild; it is called once at the end instead.
      const QSignalBlocker block(list_);
      list_->setUpdatesEnabled(false);
      // Items are reused while the count is unchanged, because clearing at every refresh would
      // lose the scroll position and the current row.
      if (static_cast<std::size_t>(list_->topLevelItemCount()) != rows_.size()) {
        list_->clear();
        for (std::size_t i = 0; i < rows_.size(); ++i) new QTreeWidgetItem(list_);
      }
      for (std::size_t i = 0; i < rows_.size(); ++i) {
        const HashRow& row = rows_[i];
        const FileHashResult& r = row.result;
        QTreeWidgetItem* item = list_->topLevelItem(static_cast<int>(i));
        item->setText(0, ui::toQString(fileNameOf(r.path)));
        item->setText(1, r.status == FileHashStatus::completed ? ui::toQString(r.sha256Hex()) : QString());
        item->setText(2, ui::toQString(sizeCell(r)));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(3, ui::toQString(statusCell(r)));
        item->setToolTip(0, ui::toQString(r.path));
        // Later calls match by batch and index, so a result stays selected even if it has moved to
        // another row.
        const bool keep = first ? row.batch == context_.batchId
                                : std::find(selected.begin(), selected.end(),
                                            std::pair(row.batch, row.index)) != selected.end();
        item->setSelected(keep);
      }
      list_->setUpdatesEnabled(true);
    }
    // Fitted when files come or go or a fingerprint arrives, not at every refresh, so that a column the
    // user widened stays.
    if (std::pair(rows_.size(), completed) != fittedFor_) {
      fittedFor_ = {rows_.size(), completed};
      ui::fitColumnsByShares(*list_, kColumnPercents);
    }
    std::u16string summary;
    if (hashing_) {
      summary =
          format(u"Hashing - {} of {} files done", formatThousands(done), formatThousands(rows_.size()));
      // While no total size is known the summary gives the file counts alone.
      if (totalBytes != 0)
        summary += format(u", {} of {}", formatByteSize(doneBytes), formatByteSize(totalBytes));
    } else if (!rows_.empty()) {
      summary =
          format(u"{} files - {} fingerprints", formatThousands(rows_.size()), formatThousands(completed));
    } else {
      summary = u"No SHA-256 results - select files in the File Explorer and choose Calculate SHA-256.";
    }
    summary_->setText(ui::toQString(summary));
    // Needed here because the list's own selection signal was blocked above.
    updateButtons();
  }

  // Walks the items from top to bottom, so copies and exports follow the list's order, not the
  // order of clicking.
  std::vector<std::size_t> selectedRows() const {
    std::vector<std::size_t> chosen;
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
      if (list_->topLevelItem(i)->isSelected()) chosen.push_back(static_cast<std::size_t>(i));
    return chosen;
  }

  void updateButtons() {
    const std::vector<std::size_t> chosen = selectedRows();
    const auto completedRow = [this](std::size_t i) {
      return rows_[i].result.status == FileHashStatus::completed;
    };
    copySha_->setEnabled(chosen.size() == 1 && completedRow(chosen.front()));
    // One completed row is enough, since copyPathsAndShas skips the others.
    copyPathSha_->setEnabled(std::any_of(chosen.begin(), chosen.end(), completedRow));
    copyTable_->setEnabled(!rows_.empty());
    export_->setEnabled(!rows_.empty());
    cancel_->setEnabled(hashing_);
    clear_->setEnabled(std::any_of(rows_.begin(), rows_.end(),
                                   [](const HashRow& row) { return beyondHashing(row.result.status); }));
  }

  // The selected rows, or every row when none is selected.
  std::vector<FileHashResult> chosenResults() const {
    std::vector<std::size_t> chosen = selectedRows();
    if (chosen.empty())
      for (std::size_t i = 0; i < rows_.size(); ++i) chosen.push_back(i);
    std::vector<FileHashResult> results;
    for (const std::size_t i : chosen) results.push_back(rows_[i].result);
    return results;
  }

  void copySha() {
    const std::vector<std::size_t> chosen = selectedRows();
    // Repeats the condition that enables the button, so no selection, several rows or an
    // unfinished file copies nothing.
    if (chosen.size() != 1 || rows_[chosen.front()].result.status != FileHashStatus::completed) return;
    ui::copyTextToClipboard(rows_[chosen.front()].result.sha256Hex(), u"the SHA-256", false, false);
  }

  void copyPathsAndShas() {
    std::u16string text;
    std::size_t count = 0;
    for (const std::size_t i : selectedRows()) {
      const FileHashResult& result = rows_[i].result;
      if (result.status != FileHashStatus::completed) continue;
      // One line per completed file: path, two spaces, fingerprint. Three selected rows with one
      // still pending give two lines and a count of 2.
      text += result.path + u"  " + result.sha256Hex() + u"\r\n";
      ++count;
    }
    if (count == 0) return;
    ui::copyTextToClipboard(
        text, count == 1 ? std::u16string(u"the path and SHA-256") : format(u"{} paths and SHA-256s", count),
        false, false);
  }

  void copyTable() {
    // With no selection this is the whole table, including files that have no fingerprint.
    const std::vector<FileHashResult> results = chosenResults();
    if (results.empty()) return;
    ui::copyTextToClipboard(
        hashResultsTableText(results),
        format(u"a table of {} SHA-256 result{}", results.size(), results.size() == 1 ? u"" : u"s"), false,
        false);
  }

  // Holds a pointer to the service, which must outlive the dialog.
  FileHashResultsContext context_;
  QTreeWidget* list_ = nullptr;
  QLabel* summary_ = nullptr;
  QPushButton* copySha_ = nullptr;
  QPushButton* copyPathSha_ = nullptr;
  QPushButton* copyTable_ = nullptr;
  QPushButton* export_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* clear_ = nullptr;
  std::vector<HashRow> rows_;
  bool hashing_ = false;
  bool hashedBefore_ = false;
  // No list has this row count, so the first reload fits the columns even when there are no rows.
  std::pair<std::size_t, std::size_t> fittedFor_{static_cast<std::size_t>(-1), 0};
  QTimer timer_;
};

}  // namespace

void showFileHashDialog(QWidget* owner, const FileHashResultsContext& context) {
  // The dialog uses the service without checking it, so a null one is turned away here.
  if (context.service == nullptr) return;
  CFileHashDlg dialog(owner, context);
  // Blocks until the dialog is closed. Its destruction ends the refresh timer but cancels no
  // batch.
  dialog.exec();
}

}  // namespace qv::app
