#include "app/filehash/CFileHashDlg.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

#include "core/base/Format.h"
#include "core/text/SizeText.h"
#include "evidence/filehash/FileHashExport.h"
#include "evidence/filehash/FileHashService.h"
#include "ui/base/QtText.h"
#include "ui/clipboard/ClipboardCopy.h"
#include "ui/lists/ColumnFit.h"

namespace qv::app {

namespace {

constexpr int kHashRefreshMs = 200;

struct HashRow {
  std::uint64_t batch = 0;
  FileHashResult result;
};

class CFileHashDlg : public QDialog {
 public:
  CFileHashDlg(QWidget* owner, const FileHashResultsContext& context) : QDialog(owner), context_(context) {
    setObjectName(QStringLiteral("fileHashDialog"));
    setWindowTitle(QStringLiteral("File SHA-256"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(
        QStringLiteral("SHA-256 of the files as they are stored on disk. A file that changed while it was "
                       "read gets no fingerprint."),
        this);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    auto* middle = new QHBoxLayout;
    list_ = new QTreeWidget(this);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setHeaderLabels({QStringLiteral("File"), QStringLiteral("SHA-256"), QStringLiteral("Size"),
                            QStringLiteral("Status")});
    middle->addWidget(list_, 1);
    auto* buttons = new QVBoxLayout;
    const auto button = [&](const char* text, const char* name, auto action) {
      auto* b = new QPushButton(QString::fromUtf8(text), this);
      b->setObjectName(QString::fromLatin1(name));
      b->setAutoDefault(false);
      QObject::connect(b, &QPushButton::clicked, this, action);
      buttons->addWidget(b);
      return b;
    };
    button("Copy &SHA-256", "copySha", [this] { copy(false, false); });
    button("Copy &Path and SHA-256", "copyPathSha", [this] { copy(true, false); });
    button("Copy &Table", "copyTable", [this] { copy(false, true); });
    button("&Export...", "export", [this] {
      if (context_.exportResults) context_.exportResults(this, chosenResults());
    });
    cancel_ = button("Ca&ncel Hashing", "cancelHashing", [this] {
      for (const auto& batch : context_.service->batches()) context_.service->cancelBatch(batch.id);
      reload();
    });
    button("C&lear Finished", "clearFinished", [this] {
      for (const auto& batch : context_.service->batches()) context_.service->removeBatch(batch.id);
      reload();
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
    reload();
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
      if (rows_[static_cast<std::size_t>(i)].batch == context_.batchId)
        list_->topLevelItem(i)->setSelected(true);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { reload(); });
    timer_.start(kHashRefreshMs);
  }

 private:
  void reload() {
    std::vector<std::uint64_t> selectedBatches;
    std::vector<std::u16string> selectedPaths;
    for (QTreeWidgetItem* item : list_->selectedItems()) {
      const auto& row = rows_[static_cast<std::size_t>(list_->indexOfTopLevelItem(item))];
      selectedBatches.push_back(row.batch);
      selectedPaths.push_back(row.result.path);
    }
    rows_.clear();
    std::size_t running = 0, completed = 0;
    for (const FileHashService::Batch& batch : context_.service->batches()) {
      if (batch.state == FileHashService::BatchState::waiting ||
          batch.state == FileHashService::BatchState::running)
        ++running;
      for (const FileHashResult& result : batch.results) {
        rows_.push_back({batch.id, result});
        if (result.status == FileHashStatus::completed) ++completed;
      }
    }
    const QSignalBlocker block(list_);
    list_->clear();
    for (const HashRow& row : rows_) {
      const FileHashResult& r = row.result;
      std::u16string status(fileHashStatusText(r.status));
      if (r.status == FileHashStatus::hashing && r.sizeBefore != 0)
        status += format(u" {}%", r.bytesHashed * 100 / r.sizeBefore);
      if (const std::u16string detail = r.status == FileHashStatus::changed ? r.changeText() : r.errorMessage;
          !detail.empty())
        status += u": " + detail;
      const std::uint64_t size = r.status == FileHashStatus::completed ? r.sizeBefore
                                 : r.sizeAfter != 0                    ? r.sizeAfter
                                                                       : r.expectedSize;
      auto* item =
          new QTreeWidgetItem(list_, {ui::toQString(fileNameOf(r.path)), ui::toQString(r.sha256Hex()),
                                      ui::toQString(formatByteSize(size)), ui::toQString(status)});
      item->setToolTip(0, ui::toQString(r.path));
      for (std::size_t i = 0; i < selectedBatches.size(); ++i)
        if (selectedBatches[i] == row.batch && selectedPaths[i] == r.path) item->setSelected(true);
    }
    cancel_->setEnabled(running != 0);
    // Fitted when files come or go or a fingerprint arrives, not at every refresh, so that a column the
    // user widened stays.
    if (std::pair(rows_.size(), completed) != fittedFor_) {
      fittedFor_ = {rows_.size(), completed};
      ui::fitColumnsToRoom(*list_);
    }
    summary_->setText(
        ui::toQString(format(u"{} file{}, {} fingerprint{}{}", rows_.size(), rows_.size() == 1 ? u"" : u"s",
                             completed, completed == 1 ? u"" : u"s", running != 0 ? u" - hashing..." : u"")));
  }

  // The selected rows, or every row when none is selected.
  std::vector<FileHashResult> chosenResults() const {
    std::vector<FileHashResult> results;
    for (int i = 0; i < list_->topLevelItemCount(); ++i)
      if (list_->selectedItems().isEmpty() || list_->topLevelItem(i)->isSelected())
        results.push_back(rows_[static_cast<std::size_t>(i)].result);
    return results;
  }

  void copy(bool withPath, bool table) {
    const std::vector<FileHashResult> results = chosenResults();
    std::u16string text;
    if (table) {
      text = hashResultsTableText(results);
    } else {
      for (const FileHashResult& result : results) {
        if (result.status != FileHashStatus::completed) continue;
        text += result.sha256Hex() + (withPath ? u" *" + result.path : u"") + u"\n";
      }
    }
    if (!text.empty()) ui::copyTextToClipboard(text, u"SHA-256", false, false);
  }

  FileHashResultsContext context_;
  QTreeWidget* list_ = nullptr;
  QLabel* summary_ = nullptr;
  QPushButton* cancel_ = nullptr;
  std::vector<HashRow> rows_;
  std::pair<std::size_t, std::size_t> fittedFor_{static_cast<std::size_t>(-1), 0};
  QTimer timer_;
};

}  // namespace

void showFileHashDialog(QWidget* owner, const FileHashResultsContext& context) {
  if (context.service == nullptr) return;
  CFileHashDlg dialog(owner, context);
  dialog.exec();
}

}  // namespace qv::app
